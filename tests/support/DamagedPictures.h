// A table of pictures a technician may offer as the report logo, sound and
// damaged: bitmaps of every bit depth, run-length encoded, cut short, with
// sizes beyond the file or none; metafiles with records of size 0, too
// large or not a multiple of 4 and with an empty frame; JPEG and TIFF files
// that are garbage or claim enormous sizes. Made byte by byte here (the
// JPEG with the platform's encoder), needing nothing but Win32 and GDI+, so
// that the unit tests and the walkthroughs share them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct DamagedPicture {
    // What the program does with it as a new logo.
    enum Outcome {
        kImported,   // becomes the logo
        kRefused,    // refused with "could not be used"; the old logo stays
        kEither,     // the platform's decoder decides; either way nothing breaks
    };
    std::wstring name;   // file name with its extension
    std::string bytes;
    Outcome outcome;
    // Imported bitmaps: the bit count the installed logo has (palette and
    // run-length bitmaps become 24-bit ones); 0 for the others.
    int nInstalledBits = 0;
    // Metafiles: one of its records draws a bitmap (a blit or device-
    // independent bits, not a brush).
    bool bDrawsBitmap = false;
};

// Starts GDI+ for its own JPEG encoding. Holds a few rows of the table
// below.
std::vector<DamagedPicture> DamagedPictures();

// Metafiles whose records carry bitmaps (every kind of blit, device-
// independent bits, pattern and mono brushes): sound ones of every kind,
// palette and run-length ones among them, and each of them damaged in its
// bitmap (header, colour table, sizes beyond the record, claimed sizes no
// logo has, run-length data that run past their rows, their image or their
// data). Each name says the record type it tests.
std::vector<DamagedPicture> MetafileBitmapPictures();
