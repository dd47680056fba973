/*
 * Builds test tables of named picture files (bitmaps, enhanced metafiles, JPEG and TIFF), each
 * paired with the import outcome expected for it. Most entries are sound bytes with one field
 * overwritten or the data cut short. Bitmap writes BMP headers and pixels by hand, Metafile and
 * Jpeg ask GDI and GDI+ for real encodings, and Tiff writes a one-directory little-endian file.
 * For metafiles that carry bitmaps, Dib splits a BMP into header-plus-table and bits, Record lays
 * those after a record's fixed struct and fills its offset and size fields, and MetafileOf wraps
 * the records between a header and an end record. DamagedPictures calls MetafileBitmapPictures and
 * copies four of its entries by name.
 */
#include "tests/support/DamagedPictures.h"

#include <objbase.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// GDI+ wants min and max, which the Windows headers' macros would give.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace {

// Copies the raw bytes of value (native order, little-endian on Windows) to offset at. When the
// value would not fit wholly inside bytes nothing is written, so an edit aimed past the end of a
// cut file leaves it unchanged.
template <typename T>
void Set(std::string& bytes, size_t at, T value)
{
    if (at + sizeof value <= bytes.size())
        std::memcpy(&bytes[at], &value, sizeof value);
}

// Reads a T from offset at. When fewer than sizeof(T) bytes remain it returns a value-initialised
// zero, so reads from a short buffer never touch memory past the end.
template <typename T>
T Get(const std::string& bytes, size_t at)
{
    T value{};
    if (at + sizeof value <= bytes.size())
        std::memcpy(&value, &bytes[at], sizeof value);
    return value;
}

// A bitmap file: 14-byte file header, 40-byte info header, colour table of
// 2^bits entries for up to 8 bits, then the bits given (or a pattern when
// none are given). A negative height is a top-down bitmap.
std::string Bitmap(int w, int h, int nBits, DWORD nCompression = BI_RGB, const std::string& given = {})
{
    // Only depths up to 8 get a colour table: 1 bit gives 2 entries, 4 gives 16 and 8 gives 256.
    // Depths 16, 24 and 32 get none.
    const int nEntries = nBits <= 8 ? 1 << nBits : 0;
    const size_t nInfo = 40 + 4 * static_cast<size_t>(nEntries);
    // Rows are padded to whole DWORDs. For w = 9 at 24 bits, 216 bits round up to 7 DWORDs, so
    // each row is 28 bytes; a negative width counts as 0.
    const size_t nRow = ((static_cast<size_t>(nBits) * static_cast<size_t>(std::max(w, 0)) + 31) / 32) * 4;
    // The row count is the absolute height, so a top-down height of -4 still gives 4 rows.
    const size_t nRows = static_cast<size_t>(h < 0 ? -h : h);
    std::string bits = given;
    // A pattern is made only for uncompressed bitmaps given no bits. Run-length bitmaps always use
    // the bytes passed in, and cases that must not allocate a huge image pass a few bytes of their
    // own.
    if (bits.empty() && nCompression == BI_RGB) {
        bits.assign(nRow * nRows, '\0');
        for (size_t y = 0; y < nRows; ++y)
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                // For example, the pixel at x = 2, y = 1 gets v = (14 + 3) & 0xFF = 17.
                const unsigned v = static_cast<unsigned>((x * 7 + y * 3) & 0xFF);
                const size_t nBit = x * static_cast<size_t>(nBits);
                char* pRow = &bits[y * nRow];
                // Below 8 bits, each pixel is v modulo the table size, ORed into its byte with the
                // leftmost pixel in the high bits. At 4 bits, x = 1 has nBit = 4, so the shift is
                // 8 - 4 - 4 = 0 and the pixel lands in the low nibble. From 8 bits up, byte k of
                // the pixel is v times k + 1.
                if (nBits < 8)
                    pRow[nBit / 8] = static_cast<char>(pRow[nBit / 8] |
                                                       ((v % nEntries) << (8 - nBits - nBit % 8)));
                else
                    for (int k = 0; k < nBits / 8; ++k)
                        pRow[nBit / 8 + k] = static_cast<char>(v * (k + 1));
            }
    }
    // Holds the 14-byte file header, the 40-byte info header and the colour table. The bits are
    // appended only at the return, so this size is also the bits offset written at 10.
    std::string b(14 + nInfo, '\0');
    // Stored little-endian, this gives the signature bytes 'B' then 'M'.
    Set<WORD>(b, 0, 0x4D42);
    // The file size counts headers, table and bits together.
    Set<DWORD>(b, 2, static_cast<DWORD>(b.size() + bits.size()));
    Set<DWORD>(b, 10, static_cast<DWORD>(14 + nInfo));
    Set<DWORD>(b, 14, 40);
    Set<LONG>(b, 18, w);
    Set<LONG>(b, 22, h);
    Set<WORD>(b, 26, 1);
    Set<WORD>(b, 28, static_cast<WORD>(nBits));
    Set<DWORD>(b, 30, nCompression);
    // The image-size field stays 0 for uncompressed data and holds the length of the run-length
    // data otherwise; the rle-size-beyond case later overwrites it.
    Set<DWORD>(b, 34, nCompression == BI_RGB ? 0 : static_cast<DWORD>(bits.size()));
    for (int i = 0; i < nEntries; ++i) {
        // Distinct colours; entry 0 black.
        const BYTE rgb[4] = {BYTE(i * 53), BYTE(i * 91), BYTE(i * 37), 0};
        // Entry i starts at 54 + 4i, right after both headers. BYTE() wraps the products, so entry
        // 5 has 265 wrap to 9 in its first byte.
        std::memcpy(&b[54 + 4 * static_cast<size_t>(i)], rgb, 4);
    }
    return b + bits;
}

// The bytes of a small metafile: a frame of w x h (0.01 mm) filled with a
// brush, so that it has a brush record that names a handle.
std::string Metafile(int w, int h)
{
    // The frame is in units of 0.01 mm, so 4000 x 2000 is 40 mm by 20 mm.
    const RECT rcFrame{0, 0, w, h};
    // The screen DC serves only as reference while the metafile DC is created, so it is released
    // at once.
    HDC hRef = ::GetDC(nullptr);
    HDC hMeta = ::CreateEnhMetaFileW(hRef, nullptr, &rcFrame, nullptr);
    ::ReleaseDC(nullptr, hRef);
    // If GDI cannot create the metafile, the result is empty and the sound.emf entry holds no
    // bytes.
    if (hMeta == nullptr)
        return {};
    ::SetMapMode(hMeta, MM_HIMETRIC);
    HBRUSH hBrush = ::CreateSolidBrush(RGB(30, 60, 200));
    // Under MM_HIMETRIC y grows upward, so the fill rectangle runs from 0 down to -h to cover the
    // frame.
    const RECT rcFill{0, 0, w, -h};
    ::FillRect(hMeta, &rcFill, hBrush);
    ::DeleteObject(hBrush);
    HENHMETAFILE hDone = ::CloseEnhMetaFile(hMeta);
    // With a null buffer GetEnhMetaFileBits returns the size needed. The string is sized to that,
    // and the second call fills it.
    std::string bytes(::GetEnhMetaFileBits(hDone, 0, nullptr), '\0');
    ::GetEnhMetaFileBits(hDone, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    ::DeleteEnhMetaFile(hDone);
    return bytes;
}

// Offset of the first record of a type after the header; 0 when none.
size_t FindRecord(const std::string& emf, DWORD nType)
{
    // Offset 4 of the header record is its own size, so the walk starts at the record after the
    // header.
    size_t at = Get<DWORD>(emf, 4);
    while (at + 8 <= emf.size()) {
        const DWORD nSize = Get<DWORD>(emf, at + 4);
        if (Get<DWORD>(emf, at) == nType)
            return at;
        // A size below 8 could not move the walk forward, so it ends the search. A size that jumps
        // past the end ends it through the loop test.
        if (nSize < 8)
            break;
        at += nSize;
    }
    // 0 can never be a match because the header sits at 0 and the walk starts past it.
    return 0;
}

// Encodes a w x h gradient as a JPEG in memory through GDI+, starting GDI+ before and shutting it
// down after. An empty string means startup or encoding produced nothing.
std::string Jpeg(int w, int h)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR nToken = 0;
    if (Gdiplus::GdiplusStartup(&nToken, &input, nullptr) != Gdiplus::Ok)
        return {};
    std::string bytes;
    {
        // This inner scope destroys the GDI+ bitmap before GdiplusShutdown runs at 153, because no
        // GDI+ object may outlive shutdown.
        Gdiplus::Bitmap source(w, h, PixelFormat24bppRGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.SetPixel(x, y, Gdiplus::Color(BYTE(30 * x), BYTE(50 * y), 90));
        UINT nCount = 0, nSize = 0;
        // The encoder list is sized first and then fetched into a byte buffer of that size, since
        // the ImageCodecInfo array is followed by its strings.
        Gdiplus::GetImageEncodersSize(&nCount, &nSize);
        std::vector<BYTE> buffer(nSize);
        auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(nCount, nSize, pCodecs);
        // If no encoder reports the MIME type image/jpeg, clsid stays GUID_NULL.
        CLSID clsid = GUID_NULL;
        for (UINT i = 0; i < nCount; ++i)
            if (std::wstring(pCodecs[i].MimeType) == L"image/jpeg")
                clsid = pCodecs[i].Clsid;
        IStream* pStream = nullptr;
        if (SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &pStream))) {
            if (source.Save(pStream, &clsid, nullptr) == Gdiplus::Ok) {
                HGLOBAL hMemory = nullptr;
                ::GetHGlobalFromStream(pStream, &hMemory);
                STATSTG stat{};
                // The byte count comes from the stream size rather than the global block, which
                // may be larger.
                pStream->Stat(&stat, STATFLAG_NONAME);
                const char* p = static_cast<const char*>(::GlobalLock(hMemory));
                bytes.assign(p, static_cast<size_t>(stat.cbSize.QuadPart));
                ::GlobalUnlock(hMemory);
            }
            pStream->Release();
        }
    }
    Gdiplus::GdiplusShutdown(nToken);
    return bytes;
}

// Offset of the JPEG's frame header marker (FF C0 or FF C2); 0 when none.
size_t FindFrameHeader(const std::string& jpeg)
{
    // Starts after the two-byte start-of-image marker. Each segment is FF, a marker byte, then a
    // big-endian length that counts itself but not the marker, hence the step of 2 + length;
    // lengths 00 10, for instance, move 18 bytes. The walk stops at a byte other than FF or when
    // fewer than 4 bytes remain.
    size_t i = 2;
    while (i + 4 <= jpeg.size() && static_cast<BYTE>(jpeg[i]) == 0xFF) {
        const BYTE marker = static_cast<BYTE>(jpeg[i + 1]);
        if (marker == 0xC0 || marker == 0xC2)
            return i;
        i += 2 + (static_cast<size_t>(static_cast<BYTE>(jpeg[i + 2])) << 8 | static_cast<BYTE>(jpeg[i + 3]));
    }
    return 0;
}

// Returns a copy of the JPEG whose frame header claims the given size, or an empty string when no
// frame header is found. The frame header holds marker (2), length (2) and precision (1) bytes,
// then height and width big-endian, which puts height at +5 and width at +7.
std::string JpegOfSize(const std::string& jpeg, WORD w, WORD h)
{
    std::string b = jpeg;
    const size_t at = FindFrameHeader(b);
    if (at == 0)
        return {};
    b[at + 5] = static_cast<char>(h >> 8), b[at + 6] = static_cast<char>(h & 0xFF);
    b[at + 7] = static_cast<char>(w >> 8), b[at + 8] = static_cast<char>(w & 0xFF);
    return b;
}

// An uncompressed RGB TIFF of w x h with the header claiming the given size.
std::string Tiff(int w, int h, DWORD nClaimedW, DWORD nClaimedH)
{
    // The directory starts at 8: a 2-byte count, nine 12-byte entries and a 4-byte next-directory
    // offset left 0, so there is one directory. The three bits-per-sample values follow at 8 + 2 +
    // 108 + 4 = 122, and pixel data starts 8 bytes later at 130.
    const int nEntries = 9;
    const size_t nIfd = 8, nBpsAt = nIfd + 2 + 12 * nEntries + 4, nDataAt = nBpsAt + 8;
    // The data is sized from the real w and h, not the claimed ones, so 5 x 3 gives 45 bytes
    // whatever the directory says.
    const size_t nData = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    std::string b(nDataAt + nData, '\0');
    // 'II' declares little-endian order, which matches how Set stores values, and 42 is the TIFF
    // magic number.
    b[0] = 'I', b[1] = 'I';
    Set<WORD>(b, 2, 42);
    Set<DWORD>(b, 4, static_cast<DWORD>(nIfd));
    Set<WORD>(b, nIfd, nEntries);
    size_t at = nIfd + 2;
    auto entry = [&](WORD tag, WORD type, DWORD count, DWORD value) {
        Set<WORD>(b, at, tag), Set<WORD>(b, at + 2, type), Set<DWORD>(b, at + 4, count);
        // A single SHORT sits in the first two bytes of the value field. Any other value,
        // including the offset to the three bits-per-sample SHORTs, fills all four bytes.
        if (type == 3 && count == 1)
            Set<WORD>(b, at + 8, static_cast<WORD>(value));
        else
            Set<DWORD>(b, at + 8, value);
        at += 12;
    };
    // Tags go in ascending order: width, height, bits per sample, no compression, RGB, strip
    // offset, three samples per pixel, rows per strip and strip byte count. Rows per strip repeats
    // the claimed height, so the one strip spans the whole claimed image.
    entry(256, 4, 1, nClaimedW);
    entry(257, 4, 1, nClaimedH);
    entry(258, 3, 3, static_cast<DWORD>(nBpsAt));
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, static_cast<DWORD>(nDataAt));
    entry(277, 3, 1, 3);
    entry(278, 4, 1, nClaimedH);
    entry(279, 4, 1, static_cast<DWORD>(nData));
    for (int i = 0; i < 3; ++i)
        Set<WORD>(b, nBpsAt + 2 * static_cast<size_t>(i), 8);
    // Fills the data with a byte pattern that wraps every 256 products.
    for (size_t i = 0; i < nData; ++i)
        b[nDataAt + i] = static_cast<char>(i * 13);
    return b;
}

// A bitmap as a metafile record carries it: header with colour table, then bits.
struct RecordBitmap {
    // bmi is the info header with any colour table; bits is the pixel or run-length data.
    std::string bmi, bits;
};

// Builds a full BMP and cuts it at its own bits offset. A 24-bit image gives 40 bytes of bmi; an
// 8-bit one gives 40 + 1024.
RecordBitmap Dib(int w, int h, int nBits, DWORD nCompression = BI_RGB, const std::string& given = {})
{
    const std::string file = Bitmap(w, h, nBits, nCompression, given);
    const size_t nOff = Get<DWORD>(file, 10);
    return {file.substr(14, nOff - 14), file.substr(nOff)};
}

// The offsets of a record's four fields that place one of its bitmaps.
struct BitmapFields {
    // Byte offsets, within the record struct, of the bitmap's header offset and size and its bits
    // offset and size.
    size_t offBmi, cbBmi, offBits, cbBits;
};
// Token pasting picks the fields by suffix. Src gives offBmiSrc and its siblings, while an empty
// suffix gives offBmi, cbBmi, offBits and cbBits as the brush records name them.
#define PICTURE_FIELDS(T, S) \
    BitmapFields { offsetof(T, offBmi##S), offsetof(T, cbBmi##S), offsetof(T, offBits##S), offsetof(T, cbBits##S) }

// A record: its fixed part as given, then each bitmap (header, bits), each
// part padded to 4 bytes, with the fields pointing at them.
template <typename T>
std::string Record(const T& fixed, DWORD nType, const std::vector<std::pair<BitmapFields, RecordBitmap>>& bitmaps)
{
    std::string b(sizeof fixed, '\0');
    std::memcpy(&b[0], &fixed, sizeof fixed);
    // The type and size are written over whatever the fixed struct held, so callers leave iType
    // and nSize unset.
    Set<DWORD>(b, 0, nType);
    // Rounds the record up to a multiple of 4, so 82 bytes become 84.
    auto pad = [&b] { b.resize((b.size() + 3) / 4 * 4, '\0'); };
    for (const auto& [fields, bitmap] : bitmaps) {
        // Offsets count from the start of the record, since b begins with the record itself.
        Set<DWORD>(b, fields.offBmi, static_cast<DWORD>(b.size()));
        Set<DWORD>(b, fields.cbBmi, static_cast<DWORD>(bitmap.bmi.size()));
        b += bitmap.bmi;
        pad();
        Set<DWORD>(b, fields.offBits, static_cast<DWORD>(b.size()));
        Set<DWORD>(b, fields.cbBits, static_cast<DWORD>(bitmap.bits.size()));
        b += bitmap.bits;
        pad();
    }
    // The size is written last so it covers every appended part and its padding.
    Set<DWORD>(b, 4, static_cast<DWORD>(b.size()));
    return b;
}

// A small record of a type and its DWORD fields.
std::string Simple(DWORD nType, const std::vector<DWORD>& fields)
{
    // 8 bytes of type and size, then one DWORD per field. The end record built with three fields
    // is 20 bytes.
    std::string b(8 + 4 * fields.size(), '\0');
    Set<DWORD>(b, 0, nType);
    Set<DWORD>(b, 4, static_cast<DWORD>(b.size()));
    for (size_t i = 0; i < fields.size(); ++i)
        Set<DWORD>(b, 8 + 4 * i, fields[i]);
    return b;
}

// The picture: 40 x 20 pixels of a reference device of 0.25 mm pixels.
constexpr int kPictureW = 40, kPictureH = 20;
// Bounds are inclusive, so right and bottom are the size minus one.
constexpr RECTL kPictureBounds{0, 0, kPictureW - 1, kPictureH - 1};

// A metafile of the records given, between a header and an end record.
std::string MetafileOf(const std::vector<std::string>& records)
{
    ENHMETAHEADER h{};
    h.iType = EMR_HEADER;
    h.nSize = sizeof h;
    h.rclBounds = kPictureBounds;
    // The frame is in 0.01 mm: 40 pixels of 0.25 mm are 10 mm, which is 1000 units, and 40 * 25
    // gives that.
    h.rclFrame = RECTL{0, 0, kPictureW * 25, kPictureH * 25};
    h.dSignature = ENHMETA_SIGNATURE;
    h.nVersion = 0x10000;
    // The record count includes the header and the end record.
    h.nRecords = static_cast<DWORD>(records.size() + 2);
    // Leaves room for handle index 1, which BrushFill uses; index 0 is reserved.
    h.nHandles = 2;
    // 1000 device pixels over 250 mm give the 0.25 mm pixels the picture assumes. The micrometre
    // size restates the millimetres.
    h.szlDevice = SIZEL{1000, 1000};
    h.szlMillimeters = SIZEL{250, 250};
    h.szlMicrometers = SIZEL{250000, 250000};
    std::string body;
    for (const std::string& record : records)
        body += record;
    // The end record lists no palette entries, puts their offset at 16, and repeats its own size
    // of 20 as the last field.
    const std::string end = Simple(EMR_EOF, {0, 16, 20});
    h.nBytes = static_cast<DWORD>(sizeof h + body.size() + end.size());
    std::string b(sizeof h, '\0');
    std::memcpy(&b[0], &h, sizeof h);
    return b + body + end;
}

// The source size defaults to the whole picture. The run-length cases pass height 2 to match their
// 40 x 2 bitmaps, which then stretch to the 40 x 20 destination.
std::string StretchDiBits(const RecordBitmap& bitmap, LONG cxSrc = kPictureW, LONG cySrc = kPictureH)
{
    EMRSTRETCHDIBITS r{};
    r.rclBounds = kPictureBounds;
    r.cxSrc = cxSrc, r.cySrc = cySrc;
    r.iUsageSrc = DIB_RGB_COLORS;
    r.dwRop = SRCCOPY;
    r.cxDest = kPictureW, r.cyDest = kPictureH;
    return Record(r, EMR_STRETCHDIBITS, {{PICTURE_FIELDS(EMRSTRETCHDIBITS, Src), bitmap}});
}

// nScans says how many scan lines the bits hold. iStartScan stays 0 unless a caller patches it, as
// the halves case does.
std::string SetDiBitsToDevice(const RecordBitmap& bitmap, DWORD nScans)
{
    EMRSETDIBITSTODEVICE r{};
    r.rclBounds = kPictureBounds;
    r.cxSrc = kPictureW, r.cySrc = kPictureH;
    r.iUsageSrc = DIB_RGB_COLORS;
    r.cScans = nScans;
    return Record(r, EMR_SETDIBITSTODEVICE, {{PICTURE_FIELDS(EMRSETDIBITSTODEVICE, Src), bitmap}});
}

// The blits that copy a source the size of the picture.
template <typename T>
std::string Blit(DWORD nType, const RecordBitmap& bitmap, DWORD dwRop)
{
    // Shared by the blit records, which all carry the destination size, an identity source
    // transform and one source bitmap. Callers put an AlphaBlend blend function or a
    // TransparentBlt colour in dwRop, since those records keep them in that field.
    T r{};
    r.rclBounds = kPictureBounds;
    r.cxDest = kPictureW, r.cyDest = kPictureH;
    r.dwRop = dwRop;
    r.xformSrc.eM11 = 1, r.xformSrc.eM22 = 1;
    r.iUsageSrc = DIB_RGB_COLORS;
    // EMRBITBLT has no source size fields, so if constexpr keeps this assignment from being
    // compiled for it.
    if constexpr (!std::is_same_v<T, EMRBITBLT>)
        r.cxSrc = kPictureW, r.cySrc = kPictureH;
    return Record(r, nType, {{PICTURE_FIELDS(T, Src), bitmap}});
}

std::string MaskBlt(const RecordBitmap& source, const RecordBitmap& mask)
{
    EMRMASKBLT r{};
    r.rclBounds = kPictureBounds;
    r.cxDest = kPictureW, r.cyDest = kPictureH;
    r.dwRop = MAKEROP4(SRCCOPY, 0x00AA0029);   // the source where the mask is set, else the page
    r.xformSrc.eM11 = 1, r.xformSrc.eM22 = 1;
    r.iUsageSrc = DIB_RGB_COLORS, r.iUsageMask = DIB_RGB_COLORS;
    // The source bitmap is laid out first and the mask second, in the order of this list.
    return Record(r, EMR_MASKBLT,
                  {{PICTURE_FIELDS(EMRMASKBLT, Src), source}, {PICTURE_FIELDS(EMRMASKBLT, Mask), mask}});
}

std::string PlgBlt(const RecordBitmap& source)
{
    EMRPLGBLT r{};
    r.rclBounds = kPictureBounds;
    // The three points are the destination's upper-left, upper-right and lower-left corners, here
    // an upright 40 x 20 rectangle.
    r.aptlDest[0] = POINTL{0, 0}, r.aptlDest[1] = POINTL{kPictureW, 0}, r.aptlDest[2] = POINTL{0, kPictureH};
    r.cxSrc = kPictureW, r.cySrc = kPictureH;
    r.xformSrc.eM11 = 1, r.xformSrc.eM22 = 1;
    r.iUsageSrc = DIB_RGB_COLORS;
    return Record(r, EMR_PLGBLT, {{PICTURE_FIELDS(EMRPLGBLT, Src), source}});
}

// A brush made from a bitmap, filling the picture.
std::string BrushFill(DWORD nType, const RecordBitmap& bitmap, DWORD nUsage = DIB_RGB_COLORS)
{
    // The fixed part is always an EMRCREATEDIBPATTERNBRUSHPT. For mono brushes only the field
    // offsets come from EMRCREATEMONOBRUSH.
    EMRCREATEDIBPATTERNBRUSHPT r{};
    r.ihBrush = 1;
    r.iUsage = nUsage;
    const std::string create = nType == EMR_CREATEMONOBRUSH
                                   ? Record(r, nType, {{PICTURE_FIELDS(EMRCREATEMONOBRUSH, ), bitmap}})
                                   : Record(r, nType, {{PICTURE_FIELDS(EMRCREATEDIBPATTERNBRUSHPT, ), bitmap}});
    // Creates the brush in handle 1, selects it, fills 0,0 to 40,20, then selects the stock white
    // brush (the high bit marks a stock object) so handle 1 is no longer selected when it is
    // deleted.
    return create + Simple(EMR_SELECTOBJECT, {1}) +
           Simple(EMR_RECTANGLE, {0, 0, static_cast<DWORD>(kPictureW), static_cast<DWORD>(kPictureH)}) +
           Simple(EMR_SELECTOBJECT, {0x80000000u | WHITE_BRUSH}) + Simple(EMR_DELETEOBJECT, {1});
}

// Where the first record after the header keeps the header of its (first) bitmap.
size_t FirstBitmapHeader(const std::string& emf)
{
    // Finds the first record through the header size and reads that record's header offset, which
    // is relative to the record. Any type not listed is read as a brush record through offBmi.
    const size_t nRecord = Get<DWORD>(emf, 4);
    size_t nField = 0;
    switch (Get<DWORD>(emf, nRecord)) {
    case EMR_STRETCHDIBITS: nField = offsetof(EMRSTRETCHDIBITS, offBmiSrc); break;
    case EMR_SETDIBITSTODEVICE: nField = offsetof(EMRSETDIBITSTODEVICE, offBmiSrc); break;
    case EMR_BITBLT: nField = offsetof(EMRBITBLT, offBmiSrc); break;
    case EMR_STRETCHBLT: nField = offsetof(EMRSTRETCHBLT, offBmiSrc); break;
    case EMR_ALPHABLEND: nField = offsetof(EMRALPHABLEND, offBmiSrc); break;
    case EMR_TRANSPARENTBLT: nField = offsetof(EMRTRANSPARENTBLT, offBmiSrc); break;
    case EMR_MASKBLT: nField = offsetof(EMRMASKBLT, offBmiSrc); break;
    case EMR_PLGBLT: nField = offsetof(EMRPLGBLT, offBmiSrc); break;
    default: nField = offsetof(EMRCREATEDIBPATTERNBRUSHPT, offBmi); break;
    }
    return nRecord + Get<DWORD>(emf, nRecord + nField);
}

// The metafile with a field of the first bitmap's header changed.
template <typename T>
std::string WithBitmapField(std::string emf, size_t nField, T value)
{
    // Field offsets in the info header are 0 for size, 4 for width, 8 for height, 12 for planes,
    // 14 for bit count, 16 for compression, 20 for image size and 32 for colours used.
    Set<T>(emf, FirstBitmapHeader(emf) + nField, value);
    return emf;
}

// The metafile with a field of the first record after the header changed.
template <typename T>
std::string WithRecordField(std::string emf, size_t nField, T value)
{
    // nField is a byte offset within the record, usually taken with offsetof on its struct.
    Set<T>(emf, Get<DWORD>(emf, 4) + nField, value);
    return emf;
}

}  // namespace

std::vector<DamagedPicture> DamagedPictures()
{
    using P = DamagedPicture;
    // Each entry is brace-initialised from a name, the bytes, the expected outcome and, for some,
    // a fourth value.
    std::vector<P> table;

    // Bitmaps: every bit depth, top-down, run-length encoded.
    for (int nBits : {1, 4, 8, 16, 24, 32})
        table.push_back({L"depth-" + std::to_wstring(nBits) + L".bmp", Bitmap(9, 5, nBits), P::kImported,
                         nBits <= 8 ? 24 : nBits});
    table.push_back({L"top-down-24.bmp", Bitmap(6, -4, 24), P::kImported, 24});
    table.push_back({L"top-down-8.bmp", Bitmap(6, -4, 8), P::kImported, 24});
    // 4 x 2: a run of 4, end of line, 4 pixels as they are, end of bitmap.
    table.push_back({L"rle8.bmp",
                     Bitmap(4, 2, 8, BI_RLE8, std::string("\x04\x05\x00\x00\x00\x04\x01\x02\x03\x04\x00\x01", 12)),
                     P::kImported, 24});
    table.push_back({L"rle4.bmp", Bitmap(4, 2, 4, BI_RLE4, std::string("\x04\x12\x00\x00\x00\x04\x12\x34\x00\x01", 10)),
                     P::kImported, 24});
    // Runs past the row and the image, a move far beyond it and a literal
    // run longer than the data: decoded as far as they go.
    table.push_back({L"rle8-wild-runs.bmp",
                     Bitmap(4, 2, 8, BI_RLE8, std::string("\xFF\x07\x00\x02\xFF\xFF\x03\x01\x00\xFF\x05", 11)),
                     P::kImported, 24});
    table.push_back({L"rle4-wild-runs.bmp",
                     Bitmap(4, 2, 4, BI_RLE4, std::string("\xFF\x21\x00\x00\x00\xFE\x12", 7)), P::kImported, 24});
    {
        // A 20 x 20 24-bit file has 54 bytes of headers and 1200 of bits, so cutting at 80 leaves
        // only 26 bytes of bits while the file header still claims the full size.
        std::string cut = Bitmap(20, 20, 24);
        cut.resize(80);
        table.push_back({L"truncated.bmp", cut, P::kRefused});
        std::string cutBits = Bitmap(20, 20, 8);
        cutBits.resize(cutBits.size() - 30);
        table.push_back({L"truncated-8.bmp", cutBits, P::kRefused});
        // Thirty bytes end inside the info header.
        table.push_back({L"header-only.bmp", Bitmap(20, 20, 24).substr(0, 30), P::kRefused});
    }
    {
        std::string b = Bitmap(8, 8, 24);
        Set<DWORD>(b, 10, 5000);   // bits beyond the file
        table.push_back({L"offset-beyond.bmp", b, P::kRefused});
        b = Bitmap(8, 8, 24);
        Set<DWORD>(b, 14, 4000);   // info header beyond the bits
        table.push_back({L"header-size-beyond.bmp", b, P::kRefused});
        // Four bytes of run-length data; offset 34 is the info header's image-size field.
        b = Bitmap(4, 2, 8, BI_RLE8, std::string("\x04\x05\x00\x01", 4));
        Set<DWORD>(b, 34, 100000);   // run-length data beyond the file
        table.push_back({L"rle-size-beyond.bmp", b, P::kRefused});
        b = Bitmap(8, 8, 8);
        Set<DWORD>(b, 46, 100000);   // colour table beyond the bits
        table.push_back({L"colours-beyond.bmp", b, P::kRefused});
    }
    // The bits are given as 64 bytes so that no pattern of 100000 x 100000 pixels is ever built.
    table.push_back({L"huge-claimed.bmp", Bitmap(100000, 100000, 24, BI_RGB, std::string(64, '\x10')), P::kRefused});
    table.push_back({L"huge-negative.bmp", Bitmap(70000, -70000, 8, BI_RGB, std::string(64, '\x10')), P::kRefused});
    // Whole, but wider than any logo can be.
    table.push_back({L"too-wide.bmp", Bitmap(20001, 1, 24), P::kRefused});
    // The given 16 bytes are the only bits, since a zero dimension gives no rows or row bytes to
    // fill.
    table.push_back({L"zero-width.bmp", Bitmap(0, 5, 24, BI_RGB, std::string(16, '\0')), P::kRefused});
    table.push_back({L"zero-height.bmp", Bitmap(5, 0, 24, BI_RGB, std::string(16, '\0')), P::kRefused});
    table.push_back({L"not-a-bitmap.bmp", "GIF89a-this is not a bitmap at all", P::kRefused});
    table.push_back({L"empty.bmp", "", P::kRefused});

    // Metafiles.
    const std::string emf = Metafile(4000, 2000);
    table.push_back({L"sound.emf", emf, P::kImported});
    {
        // The second record's size lives at its offset + 4; each case below edits a fresh copy of
        // emf.
        const size_t nSecond = Get<DWORD>(emf, 4);   // the record after the header
        std::string b = emf;
        Set<DWORD>(b, nSecond + 4, 0);
        table.push_back({L"zero-size-record.emf", b, P::kRefused});
        b = emf;
        Set<DWORD>(b, nSecond + 4, 0x7FFFFFF0);
        table.push_back({L"oversized-record.emf", b, P::kRefused});
        b = emf;
        // Adding 2 leaves the size no longer a multiple of 4.
        Set<DWORD>(b, nSecond + 4, Get<DWORD>(emf, nSecond + 4) + 2);
        table.push_back({L"misaligned-record.emf", b, P::kRefused});
        b = emf;
        // The header's frame rectangle starts at 24, so left is at 24 and right at 32.
        Set<LONG>(b, 32, Get<LONG>(b, 24));   // frame right = left
        table.push_back({L"empty-frame.emf", b, P::kRefused});
        b = emf;
        Set<DWORD>(b, 48, static_cast<DWORD>(emf.size() + 4096));   // header's byte count beyond the file
        table.push_back({L"bytes-beyond.emf", b, P::kRefused});
        // Drops the last 20 bytes, the size of an end record with no palette entries.
        table.push_back({L"no-end-record.emf", emf.substr(0, emf.size() - 20), P::kRefused});
        b = emf;
        // The brush handle sits 8 bytes into the create-brush record. The entry is added only when
        // GDI recorded such a record.
        const size_t nBrush = FindRecord(emf, EMR_CREATEBRUSHINDIRECT);
        if (nBrush != 0) {
            Set<DWORD>(b, nBrush + 8, 5000);   // a handle far beyond the table
            table.push_back({L"handle-beyond.emf", b, P::kRefused});
        }
        table.push_back({L"garbage.emf", "not a metafile, just some bytes that go on for a while.....", P::kRefused});
    }
    // Metafiles that carry bitmaps: sound, palette, and damaged in their
    // header or their run-length data.
    for (const DamagedPicture& picture : MetafileBitmapPictures())
        if (picture.name == L"stretchdibits-24.emf" || picture.name == L"stretchdibits-rle8.emf" ||
            picture.name == L"stretchdibits-huge-claimed.emf" || picture.name == L"rle8-wild-runs.emf")
            table.push_back(picture);

    // JPEG.
    const std::string jpeg = Jpeg(12, 8);
    table.push_back({L"sound.jpg", jpeg, P::kImported, 24});
    table.push_back({L"huge.jpg", JpegOfSize(jpeg, 65500, 65500), P::kRefused});
    table.push_back({L"zero-size.jpg", JpegOfSize(jpeg, 0, 8), P::kRefused});
    // An explicit length keeps the string from depending on where a terminating zero falls.
    table.push_back({L"garbage.jpg", std::string("\xFF\xD8\xFF garbage, not a picture at all", 32), P::kRefused});
    table.push_back({L"header-only.jpg", jpeg.substr(0, 40), P::kRefused});
    // Either outcome is accepted for the truncated JPEG.
    table.push_back({L"truncated.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), P::kEither, 24});

    // TIFF.
    table.push_back({L"sound.tif", Tiff(5, 3, 5, 3), P::kImported, 24});
    table.push_back({L"huge.tif", Tiff(5, 3, 100000, 100000), P::kRefused});
    // 4000000000 fits the unsigned LONG-typed tag field only as a DWORD, hence the unsigned
    // literal.
    table.push_back({L"huge-width.tif", Tiff(5, 3, 4000000000u, 1), P::kRefused});
    table.push_back({L"zero-size.tif", Tiff(5, 3, 0, 3), P::kRefused});
    {
        std::string b = Tiff(5, 3, 5, 3);
        Set<DWORD>(b, 4, 100000);   // directory beyond the file
        table.push_back({L"directory-beyond.tif", b, P::kRefused});
    }
    // The explicit length of 25 keeps the bytes after the embedded zero.
    table.push_back({L"garbage.tif", std::string("II*\0 this is no directory", 25), P::kRefused});
    return table;
}

std::vector<DamagedPicture> MetafileBitmapPictures()
{
    using P = DamagedPicture;
    std::vector<P> table;
    // Appends .emf to the name and sets the fourth value to 0; the fifth is true unless the name
    // contains "brush".
    auto addBytes = [&table](const wchar_t* pszName, std::string bytes, P::Outcome outcome) {
        const std::wstring name(pszName);
        const bool bBrush = name.find(L"brush") != std::wstring::npos;
        table.push_back({name + L".emf", std::move(bytes), outcome, 0, !bBrush});
    };
    auto add = [&addBytes](const wchar_t* pszName, const std::vector<std::string>& records, P::Outcome outcome) {
        addBytes(pszName, MetafileOf(records), outcome);
    };
    const RecordBitmap dib24 = Dib(kPictureW, kPictureH, 24);
    const RecordBitmap mask = Dib(kPictureW, kPictureH, 1);
    // Runs of 40 pixels on both rows of a 40 x 2 image, then the end.
    const std::string rle8("\x28\x05\x00\x00\x28\x09\x00\x01", 8);
    const std::string rle4("\x28\x12\x00\x00\x28\x34\x00\x01", 8);

    // Sound: every kind of record, palette and run-length bitmaps among them.
    add(L"stretchdibits-24", {StretchDiBits(dib24)}, P::kImported);
    add(L"stretchdibits-8", {StretchDiBits(Dib(kPictureW, kPictureH, 8))}, P::kImported);
    add(L"stretchdibits-4", {StretchDiBits(Dib(kPictureW, kPictureH, 4))}, P::kImported);
    add(L"stretchdibits-1", {StretchDiBits(mask)}, P::kImported);
    // The run-length bitmap is 40 x 2 and the record's source size matches it.
    add(L"stretchdibits-rle8", {StretchDiBits(Dib(kPictureW, 2, 8, BI_RLE8, rle8), kPictureW, 2)}, P::kImported);
    add(L"stretchdibits-rle4", {StretchDiBits(Dib(kPictureW, 2, 4, BI_RLE4, rle4), kPictureW, 2)}, P::kImported);
    add(L"setdibitstodevice-24", {SetDiBitsToDevice(dib24, kPictureH)}, P::kImported);
    add(L"setdibitstodevice-8", {SetDiBitsToDevice(Dib(kPictureW, kPictureH, 8), kPictureH)}, P::kImported);
    {
        // The lower and the upper half in two records, each with its rows only.
        RecordBitmap lower = Dib(kPictureW, kPictureH, 8), upper = lower;
        // An 8-bit 40 x 20 bitmap has 40-byte rows and 800 bytes of bits. The first 400 bytes are
        // the lower 10 rows because the bitmap is bottom-up.
        const size_t nHalf = lower.bits.size() / 2;
        lower.bits.resize(nHalf);
        upper.bits.erase(0, nHalf);
        std::string second = SetDiBitsToDevice(upper, kPictureH / 2);
        // The second record starts at scan 10, so its rows land above the first record's.
        Set<DWORD>(second, offsetof(EMRSETDIBITSTODEVICE, iStartScan), kPictureH / 2);
        add(L"setdibitstodevice-halves-8", {SetDiBitsToDevice(lower, kPictureH / 2), second}, P::kImported);
    }
    add(L"bitblt-24", {Blit<EMRBITBLT>(EMR_BITBLT, dib24, SRCCOPY)}, P::kImported);
    add(L"bitblt-8", {Blit<EMRBITBLT>(EMR_BITBLT, Dib(kPictureW, kPictureH, 8), SRCCOPY)}, P::kImported);
    add(L"stretchblt-24", {Blit<EMRSTRETCHBLT>(EMR_STRETCHBLT, dib24, SRCCOPY)}, P::kImported);
    // Blended at full opacity; transparent where the colour RGB(1, 2, 3) is, which it never is.
    add(L"alphablend-32", {Blit<EMRALPHABLEND>(EMR_ALPHABLEND, Dib(kPictureW, kPictureH, 32), 0x00FF0000)},
        P::kImported);
    add(L"transparentblt-24", {Blit<EMRTRANSPARENTBLT>(EMR_TRANSPARENTBLT, dib24, RGB(1, 2, 3))}, P::kImported);
    add(L"maskblt-24", {MaskBlt(dib24, mask)}, P::kImported);
    add(L"dibpatternbrush-24", {BrushFill(EMR_CREATEDIBPATTERNBRUSHPT, Dib(8, 8, 24))}, P::kImported);
    add(L"dibpatternbrush-8", {BrushFill(EMR_CREATEDIBPATTERNBRUSHPT, Dib(8, 8, 8))}, P::kImported);
    add(L"monobrush", {BrushFill(EMR_CREATEMONOBRUSH, Dib(8, 8, 1))}, P::kImported);
    // A table of two 16-bit palette indices in place of two colours.
    RecordBitmap indices = Dib(8, 8, 1);
    indices.bmi = indices.bmi.substr(0, 40) + std::string("\x00\x00\x01\x00", 4);
    add(L"monobrush-palette-indices", {BrushFill(EMR_CREATEMONOBRUSH, indices, DIB_PAL_COLORS)}, P::kImported);

    // Damaged headers and sizes.
    const std::string sound = MetafileOf({StretchDiBits(dib24)});
    // Each damaged copy below changes one field of the same sound metafile.
    addBytes(L"stretchdibits-header-size", WithBitmapField<DWORD>(sound, 0, 4000), P::kRefused);
    addBytes(L"stretchdibits-zero-width", WithBitmapField<LONG>(sound, 4, 0), P::kRefused);
    addBytes(L"stretchdibits-huge-claimed", WithBitmapField<LONG>(WithBitmapField<LONG>(sound, 4, 100000), 8, 100000),
             P::kRefused);
    addBytes(L"stretchdibits-bit-count", WithBitmapField<WORD>(sound, 14, 7), P::kRefused);
    addBytes(L"stretchdibits-planes", WithBitmapField<WORD>(sound, 12, 3), P::kRefused);
    addBytes(L"stretchdibits-compression", WithBitmapField<DWORD>(sound, 16, 77), P::kRefused);
    // A height of 21 needs one more row than the 20 the bits hold.
    addBytes(L"stretchdibits-bits-short", WithBitmapField<LONG>(sound, 8, kPictureH + 1), P::kRefused);
    {
        const std::string palette = MetafileOf({StretchDiBits(Dib(kPictureW, kPictureH, 8))});
        // Colours used claims 100000 entries against a 256-entry table.
        addBytes(L"stretchdibits-colours-beyond", WithBitmapField<DWORD>(palette, 32, 100000), P::kRefused);
        // The header says 40 bytes of header and table: no room for the table.
        addBytes(L"stretchdibits-table-cut",
                 WithRecordField<DWORD>(palette, offsetof(EMRSTRETCHDIBITS, cbBmiSrc), 40), P::kRefused);
    }
    addBytes(L"stretchdibits-header-beyond",
             WithRecordField<DWORD>(sound, offsetof(EMRSTRETCHDIBITS, offBmiSrc), 0x7FFFFFF0), P::kRefused);
    addBytes(L"stretchdibits-bits-beyond",
             WithRecordField<DWORD>(sound, offsetof(EMRSTRETCHDIBITS, cbBitsSrc), 0x10000), P::kRefused);
    {
        // A record that ends inside its own fixed part.
        std::string b = StretchDiBits(dib24).substr(0, 48);
        Set<DWORD>(b, 4, 48);
        add(L"stretchdibits-record-cut", {b}, P::kRefused);
    }

    // Damaged run-length data and sizes: runs past their row, past the
    // image, moves beyond it, literal runs longer than the data, a claimed
    // size beyond the bits or beyond any logo.
    auto rle8Picture = [](const std::string& data, LONG w = kPictureW, LONG h = 2) {
        // A run-length picture 40 x 2 by default, with the source size set to the given w and h.
        return StretchDiBits(Dib(w, h, 8, BI_RLE8, data), w, h);
    };
    add(L"rle8-run-past-row", {rle8Picture(std::string("\x30\x05\x00\x00\x28\x09\x00\x01", 8))}, P::kRefused);
    add(L"rle8-rows-past-image", {rle8Picture(std::string("\x28\x05\x00\x00\x28\x09\x00\x00\x28\x01\x00\x01", 12))},
        P::kRefused);
    add(L"rle8-move-beyond", {rle8Picture(std::string("\x00\x02\xFF\xFF\x04\x05\x00\x01", 8))}, P::kRefused);
    add(L"rle8-literal-beyond-data", {rle8Picture(std::string("\x00\xFF\x01\x02", 4))}, P::kRefused);
    add(L"rle8-wild-runs", {rle8Picture(std::string("\xFF\x07\x00\x02\xFF\xFF\x03\x01\x00\xFF\x05", 11))},
        P::kRefused);
    // The header claims 60000 x 60000 while only 4 bytes of data follow.
    add(L"rle8-huge-claimed", {rle8Picture(std::string("\x04\x05\x00\x01", 4), 60000, 60000)}, P::kRefused);
    add(L"rle4-literal-beyond-data",
        {StretchDiBits(Dib(kPictureW, 2, 4, BI_RLE4, std::string("\x00\xFF\x01\x02", 4)), kPictureW, 2)},
        P::kRefused);
    add(L"rle4-run-past-row",
        {StretchDiBits(Dib(kPictureW, 2, 4, BI_RLE4, std::string("\x29\x12\x00\x01", 4)), kPictureW, 2)},
        P::kRefused);
    {
        const std::string b = MetafileOf({rle8Picture(rle8)});
        // Offset 20 is the image size, claiming far more run-length data than the record carries.
        addBytes(L"rle8-size-beyond-bits", WithBitmapField<DWORD>(b, 20, 100000), P::kRefused);
        // A negative height makes the run-length bitmap top-down.
        addBytes(L"rle8-top-down", WithBitmapField<LONG>(b, 8, -2), P::kRefused);
    }

    // The other records, each with a damaged bitmap.
    auto damaged = [](const std::string& emf) { return WithBitmapField<DWORD>(emf, 0, 4000); };
    addBytes(L"bitblt-header-size", damaged(MetafileOf({Blit<EMRBITBLT>(EMR_BITBLT, dib24, SRCCOPY)})),
             P::kRefused);
    addBytes(L"stretchblt-huge-claimed",
             WithBitmapField<LONG>(MetafileOf({Blit<EMRSTRETCHBLT>(EMR_STRETCHBLT, dib24, SRCCOPY)}), 4, 100000),
             P::kRefused);
    addBytes(L"alphablend-header-size",
             damaged(MetafileOf({Blit<EMRALPHABLEND>(EMR_ALPHABLEND, Dib(kPictureW, kPictureH, 32), 0x00FF0000)})),
             P::kRefused);
    addBytes(L"transparentblt-bit-count",
             WithBitmapField<WORD>(MetafileOf({Blit<EMRTRANSPARENTBLT>(EMR_TRANSPARENTBLT, dib24, RGB(1, 2, 3))}), 14,
                                   9),
             P::kRefused);
    // Claims 21 scan lines where the bits hold 20.
    addBytes(L"setdibitstodevice-scans-beyond",
             WithRecordField<DWORD>(MetafileOf({SetDiBitsToDevice(dib24, kPictureH)}),
                                    offsetof(EMRSETDIBITSTODEVICE, cScans), kPictureH + 1),
             P::kRefused);
    // 100 bytes, while 20 rows of 120 bytes need 2400.
    addBytes(L"setdibitstodevice-bits-short",
             WithRecordField<DWORD>(MetafileOf({SetDiBitsToDevice(dib24, kPictureH)}),
                                    offsetof(EMRSETDIBITSTODEVICE, cbBitsSrc), 100),
             P::kRefused);
    {
        // The mask (the record's second bitmap) claims a size its bits do not hold.
        std::string b = MetafileOf({MaskBlt(dib24, mask)});
        const size_t nRecord = Get<DWORD>(b, 4);
        // Width is 4 bytes into the mask's header, whose offset is read from the record's
        // offBmiMask.
        Set<LONG>(b, nRecord + Get<DWORD>(b, nRecord + offsetof(EMRMASKBLT, offBmiMask)) + 4, 30000);
        addBytes(L"maskblt-mask-huge", b, P::kRefused);
    }
    addBytes(L"plgblt-bits-beyond",
             WithRecordField<DWORD>(MetafileOf({PlgBlt(dib24)}), offsetof(EMRPLGBLT, cbBitsSrc), 0x10000),
             P::kRefused);
    addBytes(L"dibpatternbrush-header-size",
             damaged(MetafileOf({BrushFill(EMR_CREATEDIBPATTERNBRUSHPT, Dib(8, 8, 24))})), P::kRefused);
    // Cutting bmi to 40 bytes drops the two indices while DIB_PAL_COLORS still expects them.
    indices.bmi.resize(40);
    add(L"monobrush-palette-indices-cut", {BrushFill(EMR_CREATEMONOBRUSH, indices, DIB_PAL_COLORS)}, P::kRefused);
    // The mono brush's 8 x 8 bitmap claims a height of 30000 rows.
    addBytes(L"monobrush-huge-claimed",
             WithBitmapField<LONG>(MetafileOf({BrushFill(EMR_CREATEMONOBRUSH, Dib(8, 8, 1))}), 8, 30000), P::kRefused);
    return table;
}
