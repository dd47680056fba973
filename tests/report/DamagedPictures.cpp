/*
 * Builds the table of sound and damaged logo candidates from bytes made in memory. Little-endian
 * field writers and readers work on std::string, so each maker first produces a whole file of one
 * format. The table builder then copies that file and either overwrites single header fields or
 * cuts it short, giving one damaged case per copy. Two search helpers find the metafile record and
 * the JPEG marker that some cases patch. The metafile and JPEG bytes come from GDI and GDI+, so
 * they depend on the platform; the bitmap and TIFF bytes are fixed.
 */
#include "tests/report/DamagedPictures.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>

// GDI+ wants min and max, which the Windows headers' macros would give.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace {

// A write that would run past the end is skipped silently. A patch aimed at a file too short for
// the field therefore leaves the file unchanged rather than growing it.
template <typename T>
void Set(std::string& bytes, size_t at, T value)
{
    if (at + sizeof value <= bytes.size())
        std::memcpy(&bytes[at], &value, sizeof value);
}

// Reads the same way. A field that would run past the end reads as zero, so callers never touch
// bytes outside the string.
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
    // Colour table entries are 2^bits up to 8 bits, so 1 bit gives 2 and 8 bits give 256. Deeper
    // bitmaps have no table.
    const int nEntries = nBits <= 8 ? 1 << nBits : 0;
    const size_t nInfo = 40 + 4 * static_cast<size_t>(nEntries);
    // Rows are padded to whole 4-byte words. At 24 bits, 9 pixels are 216 bits, and (216 + 31) /
    // 32 = 7 words, 28 bytes; at 1 bit the same 9 pixels round up to 4 bytes. A negative width
    // counts as 0.
    const size_t nRow = ((static_cast<size_t>(nBits) * static_cast<size_t>(std::max(w, 0)) + 31) / 32) * 4;
    // A top-down bitmap has a negative height; the row count is its magnitude.
    const size_t nRows = static_cast<size_t>(h < 0 ? -h : h);
    std::string bits = given;
    // A pattern is made only when no bits are given and the data is uncompressed. Callers that
    // pass bits, such as the huge and zero-size cases, decide exactly what follows the headers.
    if (bits.empty() && nCompression == BI_RGB) {
        bits.assign(nRow * nRows, '\0');
        for (size_t y = 0; y < nRows; ++y)
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                // The value mixes x and y so that rows differ; for example, x = 2, y = 1 gives 17.
                const unsigned v = static_cast<unsigned>((x * 7 + y * 3) & 0xFF);
                const size_t nBit = x * static_cast<size_t>(nBits);
                char* pRow = &bits[y * nRow];
                // Below 8 bits several pixels share a byte, the leftmost in the high bits. At 4
                // bits, pixel 1 has nBit 4 and shift 8 - 4 - 4 = 0, the low nibble. The value is
                // taken modulo the table size so it names an existing entry. At 8 bits and above,
                // each of the pixel's bytes gets a different multiple of the value.
                if (nBits < 8)
                    pRow[nBit / 8] = static_cast<char>(pRow[nBit / 8] |
                                                       ((v % nEntries) << (8 - nBits - nBit % 8)));
                else
                    for (int k = 0; k < nBits / 8; ++k)
                        pRow[nBit / 8 + k] = static_cast<char>(v * (k + 1));
            }
    }
    // Headers and colour table are zero-filled, so every field not set below, such as the
    // resolution and the used and important colour counts, stays zero.
    std::string b(14 + nInfo, '\0');
    Set<WORD>(b, 0, 0x4D42);
    // The file size counts the headers, the colour table and the bits.
    Set<DWORD>(b, 2, static_cast<DWORD>(b.size() + bits.size()));
    // The bits start right after the colour table, for example at 14 + 40 + 1024 = 1078 for 8
    // bits.
    Set<DWORD>(b, 10, static_cast<DWORD>(14 + nInfo));
    Set<DWORD>(b, 14, 40);
    Set<LONG>(b, 18, w);
    Set<LONG>(b, 22, h);
    Set<WORD>(b, 26, 1);
    Set<WORD>(b, 28, static_cast<WORD>(nBits));
    Set<DWORD>(b, 30, nCompression);
    // The image size stays zero for uncompressed data and holds the length of run-length data
    // otherwise.
    Set<DWORD>(b, 34, nCompression == BI_RGB ? 0 : static_cast<DWORD>(bits.size()));
    for (int i = 0; i < nEntries; ++i) {
        // Distinct colours; entry 0 black.
        const BYTE rgb[4] = {BYTE(i * 53), BYTE(i * 91), BYTE(i * 37), 0};
        // Table entries start at 54, just past the 14-byte and 40-byte headers.
        std::memcpy(&b[54 + 4 * static_cast<size_t>(i)], rgb, 4);
    }
    return b + bits;
}

// The bytes of a small metafile: a frame of w x h (0.01 mm) filled with a
// brush, so that it has a brush record that names a handle.
std::string Metafile(int w, int h)
{
    // The frame is in 0.01 mm units, as CreateEnhMetaFileW expects.
    const RECT rcFrame{0, 0, w, h};
    // The screen DC serves only as the reference device; it is released as soon as the metafile DC
    // exists.
    HDC hRef = ::GetDC(nullptr);
    HDC hMeta = ::CreateEnhMetaFileW(hRef, nullptr, &rcFrame, nullptr);
    ::ReleaseDC(nullptr, hRef);
    // Returns empty bytes when GDI cannot create the metafile. Every metafile case below is
    // derived from this result.
    if (hMeta == nullptr)
        return {};
    ::SetMapMode(hMeta, MM_HIMETRIC);
    // The brush gives the metafile a brush-creation record carrying a handle, which
    // handle-beyond.emf patches.
    HBRUSH hBrush = ::CreateSolidBrush(RGB(30, 60, 200));
    // MM_HIMETRIC's y axis points up, so the fill runs from 0 down to -h to cover the frame.
    const RECT rcFill{0, 0, w, -h};
    ::FillRect(hMeta, &rcFill, hBrush);
    ::DeleteObject(hBrush);
    HENHMETAFILE hDone = ::CloseEnhMetaFile(hMeta);
    // The first call, with no buffer, returns the size; the second copies that many bytes.
    std::string bytes(::GetEnhMetaFileBits(hDone, 0, nullptr), '\0');
    ::GetEnhMetaFileBits(hDone, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    ::DeleteEnhMetaFile(hDone);
    return bytes;
}

// Offset of the first record of a type after the header; 0 when none.
size_t FindRecord(const std::string& emf, DWORD nType)
{
    // The header is itself the first record. Its size field at offset 4 is the offset of the
    // second record, where the search starts, so a match is never at 0.
    size_t at = Get<DWORD>(emf, 4);
    // Each record needs at least its 8 bytes of type and size.
    while (at + 8 <= emf.size()) {
        const DWORD nSize = Get<DWORD>(emf, at + 4);
        if (Get<DWORD>(emf, at) == nType)
            return at;
        // A size below 8 would not move past the record, so the walk stops rather than loop on
        // damaged data.
        if (nSize < 8)
            break;
        at += nSize;
    }
    return 0;
}

// Encodes a w x h picture to JPEG in memory with GDI+'s own encoder. Returns empty when GDI+ does
// not start or the save fails.
std::string Jpeg(int w, int h)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR nToken = 0;
    if (Gdiplus::GdiplusStartup(&nToken, &input, nullptr) != Gdiplus::Ok)
        return {};
    std::string bytes;
    {
        // The inner block destroys this GDI+ bitmap before GdiplusShutdown runs below.
        Gdiplus::Bitmap source(w, h, PixelFormat24bppRGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.SetPixel(x, y, Gdiplus::Color(BYTE(30 * x), BYTE(50 * y), 90));
        UINT nCount = 0, nSize = 0;
        // The encoder list is fetched in two steps: first its count and byte size, then the
        // ImageCodecInfo array with its strings in one buffer.
        Gdiplus::GetImageEncodersSize(&nCount, &nSize);
        std::vector<BYTE> buffer(nSize);
        auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(nCount, nSize, pCodecs);
        // Stays GUID_NULL if no encoder reports the JPEG MIME type.
        CLSID clsid = GUID_NULL;
        for (UINT i = 0; i < nCount; ++i)
            if (std::wstring(pCodecs[i].MimeType) == L"image/jpeg")
                clsid = pCodecs[i].Clsid;
        IStream* pStream = nullptr;
        // TRUE makes the stream free its global memory when it is released.
        if (SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &pStream))) {
            if (source.Save(pStream, &clsid, nullptr) == Gdiplus::Ok) {
                HGLOBAL hMemory = nullptr;
                ::GetHGlobalFromStream(pStream, &hMemory);
                STATSTG stat{};
                // The stream's own size gives how many bytes to copy out of the locked block.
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
    // Segments start after the 2-byte start-of-image marker.
    size_t i = 2;
    // The walk goes on only while a segment starts with 0xFF and its two length bytes are present.
    while (i + 4 <= jpeg.size() && static_cast<BYTE>(jpeg[i]) == 0xFF) {
        const BYTE marker = static_cast<BYTE>(jpeg[i + 1]);
        if (marker == 0xC0 || marker == 0xC2)
            return i;
        // The big-endian length counts its own two bytes but not the marker, hence 2 + length; a
        // length of 16 moves 18 bytes.
        i += 2 + (static_cast<size_t>(static_cast<BYTE>(jpeg[i + 2])) << 8 | static_cast<BYTE>(jpeg[i + 3]));
    }
    return 0;
}

// Returns a copy whose frame header claims w x h, or empty when there is no frame header.
std::string JpegOfSize(const std::string& jpeg, WORD w, WORD h)
{
    std::string b = jpeg;
    const size_t at = FindFrameHeader(b);
    if (at == 0)
        return {};
    // After the marker and the length come one precision byte, then height and width as big-endian
    // 16-bit values; 65500 is stored as 0xFF then 0xDC.
    b[at + 5] = static_cast<char>(h >> 8), b[at + 6] = static_cast<char>(h & 0xFF);
    b[at + 7] = static_cast<char>(w >> 8), b[at + 8] = static_cast<char>(w & 0xFF);
    return b;
}

// An uncompressed RGB TIFF of w x h with the header claiming the given size.
std::string Tiff(int w, int h, DWORD nClaimedW, DWORD nClaimedH)
{
    const int nEntries = 9;
    // The layout is an 8-byte header, then the directory at 8: a 2-byte count, nine 12-byte
    // entries and a 4-byte next-directory offset, ending at 122. The three 16-bit sample sizes go
    // at 122, and the pixels start at 130.
    const size_t nIfd = 8, nBpsAt = nIfd + 2 + 12 * nEntries + 4, nDataAt = nBpsAt + 8;
    // Three bytes per pixel, so 5 x 3 gives 45.
    const size_t nData = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    std::string b(nDataAt + nData, '\0');
    // The little-endian byte order mark matches the order Set writes in, followed by the format's
    // number 42.
    b[0] = 'I', b[1] = 'I';
    Set<WORD>(b, 2, 42);
    Set<DWORD>(b, 4, static_cast<DWORD>(nIfd));
    Set<WORD>(b, nIfd, nEntries);
    size_t at = nIfd + 2;
    // Writes one 12-byte entry: tag, type, count, then the value or an offset. A single SHORT
    // (type 3) fills only the first two bytes of the value field; anything else is written as a
    // DWORD. The next-directory offset after the last entry stays zero from the fill.
    auto entry = [&](WORD tag, WORD type, DWORD count, DWORD value) {
        Set<WORD>(b, at, tag), Set<WORD>(b, at + 2, type), Set<DWORD>(b, at + 4, count);
        if (type == 3 && count == 1)
            Set<WORD>(b, at + 8, static_cast<WORD>(value));
        else
            Set<DWORD>(b, at + 8, value);
        at += 12;
    };
    // Width and length take the claimed size, not the real one, so the directory can disagree with
    // the pixel data that follows.
    entry(256, 4, 1, nClaimedW);
    entry(257, 4, 1, nClaimedH);
    // Three SHORT values do not fit in the 4-byte value field, so the entry holds their offset
    // instead.
    entry(258, 3, 3, static_cast<DWORD>(nBpsAt));
    // Compression 1 is none and photometric 2 is RGB; the entries go in ascending tag order.
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, static_cast<DWORD>(nDataAt));
    entry(277, 3, 1, 3);
    // Rows per strip equal the claimed height, so the data is one strip. Its byte count is the
    // real 45 bytes whatever size is claimed.
    entry(278, 4, 1, nClaimedH);
    entry(279, 4, 1, static_cast<DWORD>(nData));
    for (int i = 0; i < 3; ++i)
        Set<WORD>(b, nBpsAt + 2 * static_cast<size_t>(i), 8);
    for (size_t i = 0; i < nData; ++i)
        b[nDataAt + i] = static_cast<char>(i * 13);
    return b;
}

}  // namespace

// Each entry carries a name, the file bytes, the expected outcome and, for imported bitmaps, the
// bit count of the installed logo.
std::vector<DamagedPicture> DamagedPictures()
{
    using P = DamagedPicture;
    std::vector<P> table;

    // Bitmaps: every bit depth, top-down, run-length encoded.
    for (int nBits : {1, 4, 8, 16, 24, 32})
        table.push_back({L"depth-" + std::to_wstring(nBits) + L".bmp", Bitmap(9, 5, nBits), P::kImported,
                         nBits <= 8 ? 24 : nBits});
    // Top-down bitmaps import too; palette ones are still installed at 24 bits.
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
        // A 20 x 20 bitmap at 24 bits has 60-byte rows, 1254 bytes in all. Cutting it to 80 bytes
        // keeps the headers and only 26 bytes of bits.
        std::string cut = Bitmap(20, 20, 24);
        cut.resize(80);
        table.push_back({L"truncated.bmp", cut, P::kRefused});
        std::string cutBits = Bitmap(20, 20, 8);
        // 8-bit rows here are 20 bytes, so dropping 30 bytes loses a row and a half.
        cutBits.resize(cutBits.size() - 30);
        table.push_back({L"truncated-8.bmp", cutBits, P::kRefused});
        // Thirty bytes end in the middle of the info header.
        table.push_back({L"header-only.bmp", Bitmap(20, 20, 24).substr(0, 30), P::kRefused});
    }
    {
        std::string b = Bitmap(8, 8, 24);
        Set<DWORD>(b, 10, 5000);   // bits beyond the file
        table.push_back({L"offset-beyond.bmp", b, P::kRefused});
        b = Bitmap(8, 8, 24);
        Set<DWORD>(b, 14, 4000);   // info header beyond the bits
        table.push_back({L"header-size-beyond.bmp", b, P::kRefused});
        // A small run-length bitmap, whose image size is then raised past the end of the file.
        b = Bitmap(4, 2, 8, BI_RLE8, std::string("\x04\x05\x00\x01", 4));
        Set<DWORD>(b, 34, 100000);   // run-length data beyond the file
        table.push_back({L"rle-size-beyond.bmp", b, P::kRefused});
        b = Bitmap(8, 8, 8);
        Set<DWORD>(b, 46, 100000);   // colour table beyond the bits
        table.push_back({L"colours-beyond.bmp", b, P::kRefused});
    }
    // Giving 64 bytes of bits keeps the maker from building the pattern. For 100000 x 100000 at 24
    // bits that pattern would be 30 GB (100000 rows of 300000 bytes).
    table.push_back({L"huge-claimed.bmp", Bitmap(100000, 100000, 24, BI_RGB, std::string(64, '\x10')), P::kRefused});
    table.push_back({L"huge-negative.bmp", Bitmap(70000, -70000, 8, BI_RGB, std::string(64, '\x10')), P::kRefused});
    // Whole, but wider than any logo can be.
    table.push_back({L"too-wide.bmp", Bitmap(20001, 1, 24), P::kRefused});
    // Zero width gives 0-byte rows, so the given bytes supply the only data after the headers.
    table.push_back({L"zero-width.bmp", Bitmap(0, 5, 24, BI_RGB, std::string(16, '\0')), P::kRefused});
    table.push_back({L"zero-height.bmp", Bitmap(5, 0, 24, BI_RGB, std::string(16, '\0')), P::kRefused});
    table.push_back({L"not-a-bitmap.bmp", "GIF89a-this is not a bitmap at all", P::kRefused});
    table.push_back({L"empty.bmp", "", P::kRefused});

    // Metafiles.
    const std::string emf = Metafile(4000, 2000);
    // The untouched metafile is expected to import; its installed bit count stays 0, as for every
    // non-bitmap.
    table.push_back({L"sound.emf", emf, P::kImported});
    {
        const size_t nSecond = Get<DWORD>(emf, 4);   // the record after the header
        std::string b = emf;
        // The patches below change the second record's size field: to 0, to nearly 2 GB, and to 2
        // more than its size, which is not a multiple of 4.
        Set<DWORD>(b, nSecond + 4, 0);
        table.push_back({L"zero-size-record.emf", b, P::kRefused});
        b = emf;
        Set<DWORD>(b, nSecond + 4, 0x7FFFFFF0);
        table.push_back({L"oversized-record.emf", b, P::kRefused});
        b = emf;
        Set<DWORD>(b, nSecond + 4, Get<DWORD>(emf, nSecond + 4) + 2);
        table.push_back({L"misaligned-record.emf", b, P::kRefused});
        b = emf;
        Set<LONG>(b, 32, Get<LONG>(b, 24));   // frame right = left
        table.push_back({L"empty-frame.emf", b, P::kRefused});
        b = emf;
        Set<DWORD>(b, 48, static_cast<DWORD>(emf.size() + 4096));   // header's byte count beyond the file
        table.push_back({L"bytes-beyond.emf", b, P::kRefused});
        // Drops the final 20 bytes of the metafile.
        table.push_back({L"no-end-record.emf", emf.substr(0, emf.size() - 20), P::kRefused});
        b = emf;
        const size_t nBrush = FindRecord(emf, EMR_CREATEBRUSHINDIRECT);
        // Added only when the platform's metafile has the brush record, so the length of the table
        // can vary.
        if (nBrush != 0) {
            // The brush handle sits at offset 8, after the record's type and size.
            Set<DWORD>(b, nBrush + 8, 5000);   // a handle far beyond the table
            table.push_back({L"handle-beyond.emf", b, P::kRefused});
        }
        table.push_back({L"garbage.emf", "not a metafile, just some bytes that go on for a while.....", P::kRefused});
    }

    // JPEG.
    const std::string jpeg = Jpeg(12, 8);
    table.push_back({L"sound.jpg", jpeg, P::kImported, 24});
    // The frame header's width and height are patched to claim 65500 x 65500.
    table.push_back({L"huge.jpg", JpegOfSize(jpeg, 65500, 65500), P::kRefused});
    table.push_back({L"zero-size.jpg", JpegOfSize(jpeg, 0, 8), P::kRefused});
    // The explicit length keeps the string exactly as written, byte for byte.
    table.push_back({L"garbage.jpg", std::string("\xFF\xD8\xFF garbage, not a picture at all", 32), P::kRefused});
    table.push_back({L"header-only.jpg", jpeg.substr(0, 40), P::kRefused});
    // A JPEG cut to two thirds of its length may decode partly, so the platform decides the
    // outcome.
    table.push_back({L"truncated.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), P::kEither, 24});

    // TIFF.
    table.push_back({L"sound.tif", Tiff(5, 3, 5, 3), P::kImported, 24});
    table.push_back({L"huge.tif", Tiff(5, 3, 100000, 100000), P::kRefused});
    // A width of 4000000000 does not fit in a signed 32-bit integer.
    table.push_back({L"huge-width.tif", Tiff(5, 3, 4000000000u, 1), P::kRefused});
    table.push_back({L"zero-size.tif", Tiff(5, 3, 0, 3), P::kRefused});
    {
        std::string b = Tiff(5, 3, 5, 3);
        Set<DWORD>(b, 4, 100000);   // directory beyond the file
        table.push_back({L"directory-beyond.tif", b, P::kRefused});
    }
    // The explicit length keeps the embedded zero byte, which construction from a plain pointer
    // would stop at.
    table.push_back({L"garbage.tif", std::string("II*\0 this is no directory", 25), P::kRefused});
    return table;
}
