// Report logos: the logo picture files of the per-user data folder, their
// lookup (".bmp" before ".emf"), drawing a logo into a box with its aspect
// ratio kept, and converting another picture to a 24-bit bitmap. The view's
// logo operations pass their data folder to these.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/Dc.h"
#include "framework/Geometry.h"
#include "framework/String.h"

class CDib;

// Logo file formats.
enum { kLogoFormatBmp = 0, kLogoFormatEmf = 1 };
// Logo positions.
enum { kLogoHeader = 0, kLogoFooterLeft = 1, kLogoFooterCenter = 2, kLogoFooterRight = 3 };

// "ReportLogo-Header" for position 0 and any position other than 1 to 3.
CString GetReportLogoName(int nPosition);
// Data folder + name + extension when that file exists, else an empty text.
CString GetReportLogoPath(const CString& strDataFolder, int nFormat, int nPosition);
// The ".bmp" path when it exists, else the ".emf" path when it exists, else empty.
CString GetReportLogoFile(const CString& strDataFolder, int nPosition);

// Size of a w x h image fitted into the box's top-left corner with its
// aspect ratio kept (negative height: below the top edge in MM_TWIPS).
CSize FitBmpLogo(CSize image, const CRect& rcBox);
// Size of a metafile of frame fw x fh fitted into the box (positive height).
CSize FitEmfLogo(CSize frame, const CRect& rcBox);

// Each returns the drawn size; nothing drawn gives (0, 0), except an
// unreadable ".bmp", which gives (box width, 0) so that the letterhead still
// moves right of the logo box. A problem worth telling the user (an
// unreadable bitmap) is put in *pProblem when given, for the caller to show
// once per job: these run inside paints and show nothing themselves.
CSize DrawReportLogo(CDC* pDC, const CRect& rcBox, const CString& strDataFolder, int nPosition,
                     CString* pProblem = nullptr);
CSize DrawBmpLogo(CDC* pDC, const CRect& rcBox, const CString& strPath, CString* pProblem = nullptr);
CSize DrawEmfLogo(CDC* pDC, const CRect& rcBox, const CString& strPath);

// Bounds of a picture the program takes in. A logo prints at most a few
// centimetres wide: anything near these is a damaged header, not a logo.
// Larger files are not read at all.
constexpr ULONGLONG kMaxPictureFileBytes = 256ull * 1024 * 1024;
// Width and height each at most this many pixels ...
constexpr int kMaxPictureSide = 20000;
// ... and at most this many pixels in all.
constexpr ULONGLONG kMaxPicturePixels = 50ull * 1000 * 1000;

// The whole of a file no larger than kMaxPictureFileBytes; false when it
// cannot be read or is larger.
bool ReadPictureFile(const CString& strPath, std::vector<BYTE>& bytes);

// The width and height that the header of a BMP, JPEG, TIFF, PNG or GIF
// picture states, without decoding it; false when the bytes are none of
// these or their header cannot be read.
bool ReadPictureSize(const BYTE* pBytes, size_t nBytes, CSize& size);

// Walks the records of an enhanced metafile in memory before anything
// plays it: a header record of the right signature whose byte count lies
// within the data, every record at least 8 bytes, a multiple of 4 and
// within that count, the last one the end-of-file record, object handles
// within the header's table, a frame that is not empty, and every bitmap a
// record carries (blits, device-independent bits, pattern and mono brushes)
// as sound as a bitmap file must be: header, colour table and image within
// the record, a size within the bounds below, whole run-length data. The
// reason of a refusal goes into *pReason when given.
bool CheckMetafile(const BYTE* pBytes, size_t nBytes, CString* pReason = nullptr);
// The metafile of a file that CheckMetafile accepts, built from the bytes
// that were checked; nullptr otherwise. The caller deletes it.
HENHMETAFILE LoadCheckedMetafile(const CString& strPath);

// Loads a picture through GDI+ into a 24-bit bottom-up bitmap (pDib, or one
// of the call's own when nullptr); with bSave writes it beside the source as
// ".bmp". false, and no file written, when the picture cannot be loaded or
// allocated, its header states no size or one beyond the bounds above, or
// the file cannot be written. GDI+ decodes a copy in memory, so the source
// file is closed again when the call returns (it can be deleted at once).
// When the bitmap cannot be written, *pWriteError (when given) receives the
// system's error code; it is 0 for every other outcome.
bool ConvertImageToDib(const CString& strPath, CDib* pDib, bool bSave, DWORD* pWriteError = nullptr);
