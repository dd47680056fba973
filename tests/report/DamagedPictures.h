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
};

// Starts GDI+ for its own JPEG encoding.
std::vector<DamagedPicture> DamagedPictures();
