/*
 * Finds, checks and draws the report's logo pictures, and turns other picture files into 24-bit
 * bitmaps. A logo is looked up in the data folder by its position, as a bitmap first and a
 * metafile second. A palette or run-length bitmap is converted to 24 bits. A metafile is walked
 * record by record before the system gets it: header, object indices, embedded bitmaps and end
 * record are all checked, and its 4-bit, 8-bit and run-length colour bitmaps are rewritten as
 * 24-bit ones. For bitmap, JPEG, TIFF, PNG and GIF files, the pixel size is read from the file's
 * own header and bounded before GDI+ decodes the bytes from memory into a 24-bit bottom-up CDib,
 * which can then be saved beside the source as a .bmp.
 */
#include "report/ReportLogos.h"

#include <gdiplus.h>
#include <objbase.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "framework/File.h"
#include "report/Dib.h"

namespace {

// True when CFile::GetStatus can read the entry's status; the status itself is thrown away.
bool FileExists(const CString& strPath)
{
    CFileStatus status;
    return CFile::GetStatus(strPath.GetString(), status);
}

// GDI+ for the length of one conversion; the program may have it started already.
class CGdiplusSession {
public:
    // Whether startup succeeded is only recorded here, so IsStarted must be checked before any
    // GDI+ object is made.
    CGdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        m_bStarted = Gdiplus::GdiplusStartup(&m_nToken, &input, nullptr) == Gdiplus::Ok;
    }
    // Shutdown runs only after a successful startup, with the token that startup returned; copying
    // is deleted, so one token is never shut down twice.
    ~CGdiplusSession()
    {
        if (m_bStarted)
            Gdiplus::GdiplusShutdown(m_nToken);
    }
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;
    bool IsStarted() const { return m_bStarted; }

private:
    ULONG_PTR m_nToken = 0;
    bool m_bStarted = false;
};

// Example: the bytes 0x12 0x34 read as 0x1234 big-endian and as 0x3412 little-endian. The caller
// must make sure both bytes are there.
WORD Word(const BYTE* p, bool bBigEndian)
{
    return bBigEndian ? static_cast<WORD>(p[0] << 8 | p[1]) : static_cast<WORD>(p[1] << 8 | p[0]);
}

// Built from two words in the same byte order: the bytes 0x01 0x02 0x03 0x04 read as 0x01020304
// big-endian and as 0x04030201 little-endian.
DWORD Dword(const BYTE* p, bool bBigEndian)
{
    return bBigEndian ? static_cast<DWORD>(Word(p, true)) << 16 | Word(p + 2, true)
                      : static_cast<DWORD>(Word(p + 2, false)) << 16 | Word(p, false);
}

// Walks the segments that follow the two-byte start-of-image marker until it reaches a frame
// header, where the height and width come after the two-byte length and one precision byte. A
// segment's length counts its own two bytes, so the next marker sits at i + 2 + nLength.
bool ReadJpegSize(const BYTE* p, size_t n, CSize& size)
{
    size_t i = 2;
    while (i + 4 <= n) {
        // Anything but a marker where a marker is expected ends the search.
        if (p[i] != 0xFF)
            return false;
        const BYTE marker = p[i + 1];
        if (marker == 0xFF) {   // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {   // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)   // end of image or scan data before any frame header
            return false;
        const size_t nLength = Word(p + i + 2, true);
        if (nLength < 2 || i + 2 + nLength > n)
            return false;
        // 0xC4, 0xC8 and 0xCC fall inside the frame range but carry no frame header.
        const bool bFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (bFrame) {
            // The width's last byte sits at i + 8, and a length of at least 7 together with the
            // check above keeps it within n.
            if (nLength < 7)
                return false;
            size = CSize(Word(p + i + 7, true), Word(p + i + 5, true));
            return true;
        }
        i += 2 + nLength;
    }
    return false;
}

// Reads the first directory only. Tag 256 sets w and tag 257 sets h, from a SHORT or a LONG in the
// entry's value field at +8. Any other type sets -1, and a missing tag leaves -1, so either case
// fails. A repeated tag keeps its last value. The caller has checked n >= 10 and the byte-order
// mark.
bool ReadTiffSize(const BYTE* p, size_t n, CSize& size)
{
    const bool bBig = p[0] == 'M';
    const DWORD nIfd = Dword(p + 4, bBig);
    // The directory's two-byte entry count must lie within the data, and an offset below 8 would
    // point into the file header.
    if (nIfd < 8 || nIfd > n - 2)
        return false;
    const size_t nEntries = Word(p + nIfd, bBig);
    LONGLONG w = -1, h = -1;
    for (size_t k = 0; k < nEntries; ++k) {
        const size_t at = nIfd + 2 + 12 * k;
        // Each 12-byte entry is bounds-checked before it is read, so a count larger than the data
        // ends in failure and no read goes past it.
        if (at + 12 > n)
            return false;
        const WORD nTag = Word(p + at, bBig);
        const WORD nType = Word(p + at + 2, bBig);
        if (nTag != 256 && nTag != 257)
            continue;
        LONGLONG value = -1;
        if (nType == 3)   // SHORT
            value = Word(p + at + 8, bBig);
        else if (nType == 4)   // LONG
            value = Dword(p + at + 8, bBig);
        (nTag == 256 ? w : h) = value;
    }
    if (w < 0 || h < 0 || w > INT_MAX || h > INT_MAX)
        return false;
    size = CSize(static_cast<int>(w), static_cast<int>(h));
    return true;
}

// The product is taken in 64 bits, so two sides that are each within the limit cannot overflow
// before the pixel limit is compared.
bool IsWithinPictureBounds(CSize size)
{
    return size.cx > 0 && size.cy > 0 && size.cx <= kMaxPictureSide && size.cy <= kMaxPictureSide &&
           static_cast<ULONGLONG>(size.cx) * static_cast<ULONGLONG>(size.cy) <= kMaxPicturePixels;
}

// Record types whose first field is the index of the object they create,
// and those that name one already made (where the high bit marks a stock
// object instead).
bool CreatesObject(DWORD nType)
{
    switch (nType) {
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEPALETTE:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_EXTCREATEPEN:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW:
    case EMR_SETPALETTEENTRIES:
    case EMR_RESIZEPALETTE:
    case EMR_SETCOLORSPACE:
    case EMR_DELETECOLORSPACE:
        return true;
    default:
        return false;
    }
}

bool NamesObject(DWORD nType)
{
    return nType == EMR_SELECTOBJECT || nType == EMR_DELETEOBJECT || nType == EMR_SELECTPALETTE;
}

// Where a record keeps a bitmap: the offsets of its four fields that give
// the place and length of the bitmap's header (with colour table) and bits,
// and of the field that says whether the table holds colours or palette
// indices.
struct CBitmapFields {
    // Byte offsets inside the record structure, read at run time through RecordField.
    size_t offBmi, cbBmi, offBits, cbBits, usage;
};

// Builds a CBitmapFields from record structure T by pasting S onto the field names; the brush
// records pass an empty S because their fields have no suffix.
#define VUDADAR_BITMAP_FIELDS(T, S, U)                                                    \
    CBitmapFields { offsetof(T, offBmi##S), offsetof(T, cbBmi##S), offsetof(T, offBits##S), \
                    offsetof(T, cbBits##S), offsetof(T, U) }

// The bitmaps a record type carries (at most two: a source and a mask) and
// the size of the record's fixed part; 0 for a record without bitmaps.
int BitmapFieldsOf(DWORD nType, CBitmapFields (&fields)[2], size_t& nFixed)
{
    // CheckMetafile compares nFixed with the record size before any field is read, so every offset
    // in fields lies inside the record.
    switch (nType) {
    case EMR_BITBLT:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRBITBLT, Src, iUsageSrc);
        nFixed = sizeof(EMRBITBLT);
        return 1;
    case EMR_STRETCHBLT:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRSTRETCHBLT, Src, iUsageSrc);
        nFixed = sizeof(EMRSTRETCHBLT);
        return 1;
    case EMR_ALPHABLEND:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRALPHABLEND, Src, iUsageSrc);
        nFixed = sizeof(EMRALPHABLEND);
        return 1;
    case EMR_TRANSPARENTBLT:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRTRANSPARENTBLT, Src, iUsageSrc);
        nFixed = sizeof(EMRTRANSPARENTBLT);
        return 1;
    case EMR_SETDIBITSTODEVICE:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRSETDIBITSTODEVICE, Src, iUsageSrc);
        nFixed = sizeof(EMRSETDIBITSTODEVICE);
        return 1;
    case EMR_STRETCHDIBITS:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRSTRETCHDIBITS, Src, iUsageSrc);
        nFixed = sizeof(EMRSTRETCHDIBITS);
        return 1;
    case EMR_MASKBLT:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRMASKBLT, Src, iUsageSrc);
        fields[1] = VUDADAR_BITMAP_FIELDS(EMRMASKBLT, Mask, iUsageMask);
        nFixed = sizeof(EMRMASKBLT);
        return 2;
    case EMR_PLGBLT:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRPLGBLT, Src, iUsageSrc);
        fields[1] = VUDADAR_BITMAP_FIELDS(EMRPLGBLT, Mask, iUsageMask);
        nFixed = sizeof(EMRPLGBLT);
        return 2;
    case EMR_CREATEDIBPATTERNBRUSHPT:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRCREATEDIBPATTERNBRUSHPT, , iUsage);
        nFixed = sizeof(EMRCREATEDIBPATTERNBRUSHPT);
        return 1;
    case EMR_CREATEMONOBRUSH:
        fields[0] = VUDADAR_BITMAP_FIELDS(EMRCREATEMONOBRUSH, , iUsage);
        nFixed = sizeof(EMRCREATEMONOBRUSH);
        return 1;
    default:
        return 0;
    }
}

#undef VUDADAR_BITMAP_FIELDS

// memcpy reads the field at any alignment; the value is taken in the host's byte order.
DWORD RecordField(const BYTE* pRecord, size_t nOffset)
{
    DWORD nValue = 0;
    std::memcpy(&nValue, pRecord + nOffset, 4);
    return nValue;
}

// A bitmap inside a record (nSize bytes), checked as a bitmap file is: its
// header and colour table within the space the record gives them, its
// image within its bits, its size within a picture's bounds, and its
// run-length data whole, since the system's player trusts them all.
bool CheckRecordBitmap(const BYTE* pRecord, size_t nSize, DWORD nType, const CBitmapFields& fields, CString& strReason)
{
    const DWORD offBmi = RecordField(pRecord, fields.offBmi), cbBmi = RecordField(pRecord, fields.cbBmi);
    const DWORD offBits = RecordField(pRecord, fields.offBits), cbBits = RecordField(pRecord, fields.cbBits);
    if (cbBmi == 0 && cbBits == 0)   // a blit of the brush alone
        return true;
    // The sums are taken in 64 bits so that an offset near 4 GB cannot wrap past the check; an
    // offBmi below sizeof(EMR) would overlap the record's type and size.
    if (offBmi < sizeof(EMR) || static_cast<ULONGLONG>(offBmi) + cbBmi > nSize ||
        static_cast<ULONGLONG>(offBits) + cbBits > nSize) {
        strReason = L"bitmap beyond its record";
        return false;
    }
    // A copy: aligned, and the scan count of a partial set of rows goes into it.
    std::vector<BYTE> info(pRecord + offBmi, pRecord + offBmi + cbBmi);
    BITMAPINFOHEADER header{};
    if (info.size() >= sizeof header) {
        std::memcpy(&header, info.data(), sizeof header);
        if (RecordField(pRecord, fields.usage) == DIB_PAL_COLORS && header.biBitCount <= 8 &&
            header.biSize <= info.size()) {
            // A table of 16-bit palette indices: checked as the table of
            // colours it stands for, which takes twice its room.
            const size_t nEntries =
                header.biClrUsed != 0 ? header.biClrUsed : static_cast<size_t>(1) << (header.biBitCount & 15);
            // Example: an 8-bit table with biClrUsed 0 holds 256 two-byte indices, 512 bytes, so
            // 512 zero bytes are added and the check finds the 1024 bytes a colour table of that
            // length takes. biBitCount & 15 keeps the shift below 16.
            if (nEntries <= 256 && header.biSize + 2 * nEntries <= info.size())
                info.resize(info.size() + 2 * nEntries, 0);
        }
        const bool bPlain = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
        if (nType == EMR_SETDIBITSTODEVICE && bPlain) {
            // Only the rows it sets are in the record.
            const DWORD nScans = RecordField(pRecord, offsetof(EMRSETDIBITSTODEVICE, cScans));
            // Example: biHeight -100 with cScans 20 gives the copy a height of -20, so the check
            // measures 20 rows of bits, still top-down.
            const LONGLONG nHeight = header.biHeight;
            const ULONGLONG nRows = static_cast<ULONGLONG>(nHeight < 0 ? -nHeight : nHeight);
            if (nScans == 0 || nScans > nRows) {
                strReason = L"scan count beyond the bitmap";
                return false;
            }
            const LONG nScanHeight = header.biHeight < 0 ? -static_cast<LONG>(nScans) : static_cast<LONG>(nScans);
            std::memcpy(info.data() + offsetof(BITMAPINFOHEADER, biHeight), &nScanHeight, sizeof nScanHeight);
        }
    }
    ULONGLONG nImageBytes = 0;
    CString strWhy;
    if (!CDib::CheckBitmap(info.data(), info.size(), 0, cbBits, nImageBytes, strWhy)) {
        strReason = L"bitmap in a record: " + strWhy;
        return false;
    }
    // header is the copy read before the height was changed, so the full height is bounded. A
    // header shorter than BITMAPINFOHEADER leaves it all zero, which the bounds check rejects.
    const LONG nHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (!IsWithinPictureBounds(CSize(header.biWidth, nHeight))) {
        strReason = L"bitmap in a record larger than a picture can be";
        return false;
    }
    // The run-length walk covers the nImageBytes returned by CheckBitmap, starting at the record's
    // bits, against the full width and height.
    if ((header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) &&
        !CDib::WalkRunLength(pRecord + offBits, static_cast<size_t>(nImageBytes), header.biCompression == BI_RLE8,
                             static_cast<ULONGLONG>(header.biWidth), static_cast<ULONGLONG>(nHeight), {})) {
        strReason = L"damaged run-length data in a record";
        return false;
    }
    return true;
}

}   // namespace

// Reads the whole file into bytes; on failure bytes is left empty and false is returned. An empty
// file succeeds with no bytes. A file longer than kMaxPictureFileBytes, or one whose buffer cannot
// be allocated, is refused before any read.
bool ReadPictureFile(const CString& strPath, std::vector<BYTE>& bytes)
{
    bytes.clear();
    HANDLE hFile = ::CreateFileW(strPath.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER length{};
    bool bRead = ::GetFileSizeEx(hFile, &length) && length.QuadPart >= 0 &&
                 static_cast<ULONGLONG>(length.QuadPart) <= kMaxPictureFileBytes;
    if (bRead) {
        try {
            bytes.resize(static_cast<size_t>(length.QuadPart));
        } catch (const std::bad_alloc&) {
            bRead = false;
        }
    }
    size_t nDone = 0;
    while (bRead && nDone < bytes.size()) {
        DWORD nGot = 0;
        // ReadFile takes a DWORD count, so reads go in pieces of at most 1 << 24 bytes. A read
        // that returns no bytes before the end, as when the file has shrunk, fails the whole read.
        const DWORD nWant = static_cast<DWORD>(std::min<size_t>(bytes.size() - nDone, 1u << 24));
        bRead = ::ReadFile(hFile, bytes.data() + nDone, nWant, &nGot, nullptr) && nGot > 0;
        nDone += nGot;
    }
    ::CloseHandle(hFile);
    if (!bRead)
        bytes.clear();
    return bRead;
}

// Finds the format from the first bytes and reads the size from the header alone, without
// decoding. A format it knows whose size cannot be read returns false with size (0, 0). Width and
// height are not bounded here.
bool ReadPictureSize(const BYTE* p, size_t n, CSize& size)
{
    size = CSize(0, 0);
    if (p == nullptr)
        return false;
    // 26 bytes cover the 14-byte file header plus the info header's size, width and height.
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        const DWORD nHeader = Dword(p + 14, false);
        if (nHeader == 12) {   // the old core header: 16-bit sizes
            size = CSize(Word(p + 18, false), Word(p + 20, false));
            return true;
        }
        // A negative width passes through here; IsWithinPictureBounds turns it away later.
        const LONG w = static_cast<LONG>(Dword(p + 18, false));
        const LONG h = static_cast<LONG>(Dword(p + 22, false));
        // LONG_MIN has no positive counterpart, so it is refused before the negation below.
        if (h == LONG_MIN)
            return false;
        size = CSize(w, h < 0 ? -h : h);   // a negative height is a top-down bitmap
        return true;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return ReadJpegSize(p, n, size);
    // The TIFF byte-order mark, II for little-endian or MM for big-endian, is followed by 42
    // written in that byte order.
    if (n >= 10 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                    (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42)))
        return ReadTiffSize(p, n, size);
    // After the eight-byte signature come the first chunk's length and type, and the width and
    // height are the IHDR chunk's first two big-endian fields.
    if (n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        const DWORD w = Dword(p + 16, true), h = Dword(p + 20, true);
        if (w > INT_MAX || h > INT_MAX)
            return false;
        size = CSize(static_cast<int>(w), static_cast<int>(h));
        return true;
    }
    // GIF stores its logical screen width and height as little-endian words at offsets 6 and 8.
    if (n >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
        size = CSize(Word(p + 6, false), Word(p + 8, false));
        return true;
    }
    return false;
}

// Walks the whole metafile before the system sees it. It requires a header whose sizes and
// optional parts lie inside the data, records that tile the data up to nBytes, object indices
// inside the handle table, embedded bitmaps that pass the bitmap-file checks, and a single end
// record that closes the data. The first failure sets *pReason, when it is given, and returns
// false.
bool CheckMetafile(const BYTE* p, size_t n, CString* pReason)
{
    auto fail = [pReason](const CString& strReason) {
        if (pReason != nullptr)
            *pReason = strReason;
        return false;
    };
    // The header up to szlMillimeters; later fields are optional.
    constexpr size_t kMinHeader = 88;
    if (p == nullptr || n < kMinHeader)
        return fail(L"shorter than a metafile header");
    ENHMETAHEADER header{};
    // A header shorter than ENHMETAHEADER leaves its optional fields at zero, and the checks below
    // then skip them.
    std::memcpy(&header, p, std::min(n, sizeof header));
    if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE)
        return fail(L"no metafile header");
    // The header record must be a whole number of 4-byte units and lie within nBytes, and nBytes
    // must lie within the data read.
    if (header.nSize < kMinHeader || header.nSize % 4 != 0 || header.nBytes > n || header.nSize > header.nBytes)
        return fail(L"header sizes beyond the file");
    if (header.nDescription != 0 &&
        static_cast<ULONGLONG>(header.offDescription) + 2ull * header.nDescription > header.nSize)
        return fail(L"description beyond the header");
    // cbPixelFormat and offPixelFormat exist only in a header of at least 100 bytes.
    if (header.nSize >= 100 && header.cbPixelFormat != 0 &&
        static_cast<ULONGLONG>(header.offPixelFormat) + header.cbPixelFormat > header.nSize)
        return fail(L"pixel format beyond the header");
    if (header.nHandles == 0)
        return fail(L"no handle table");
    if (static_cast<LONGLONG>(header.rclFrame.right) - header.rclFrame.left <= 0 ||
        static_cast<LONGLONG>(header.rclFrame.bottom) - header.rclFrame.top <= 0)
        return fail(L"empty frame");

    // Records are walked up to nBytes; any bytes of the data beyond that are never looked at.
    const size_t nEnd = header.nBytes;
    size_t at = 0;
    bool bEnded = false;
    while (at < nEnd) {
        if (nEnd - at < 8)
            return fail(L"record header beyond the end");
        DWORD nType = 0, nSize = 0;
        std::memcpy(&nType, p + at, 4);
        std::memcpy(&nSize, p + at + 4, 4);
        // A size of at least 8 makes every step advance, so a record of size 0 cannot hold the
        // walk in place.
        if (nSize < 8 || nSize % 4 != 0 || nSize > nEnd - at)
            return fail(L"record size");
        if (at != 0 && nType == EMR_HEADER)
            return fail(L"second header");
        if (CreatesObject(nType) || NamesObject(nType)) {
            if (nSize < 12)
                return fail(L"object record too short");
            DWORD nIndex = 0;
            std::memcpy(&nIndex, p + at + 8, 4);
            const bool bStock = NamesObject(nType) && (nIndex & 0x80000000u) != 0;
            // Index 0 and indices from nHandles up are refused, and a stock object marked by the
            // high bit is not in the table. Example: nHandles 3 leaves only indices 1 and 2.
            if (!bStock && (nIndex == 0 || nIndex >= header.nHandles))
                return fail(L"object index beyond the handle table");
        }
        CBitmapFields fields[2];
        size_t nFixed = 0;
        const int nBitmaps = BitmapFieldsOf(nType, fields, nFixed);
        if (nBitmaps > 0 && nSize < nFixed)
            return fail(L"bitmap record too short");
        for (int k = 0; k < nBitmaps; ++k) {
            CString strReason;
            if (!CheckRecordBitmap(p + at, nSize, nType, fields[k], strReason))
                return fail(strReason);
        }
        // The end record must finish exactly at nBytes and hold its type, size, palette count,
        // palette offset and final size field, 20 bytes in all; its palette of 4-byte entries must
        // lie within it.
        if (nType == EMR_EOF) {
            if (at + nSize != nEnd)
                return fail(L"records after the end-of-file record");
            if (nSize < 20)
                return fail(L"end-of-file record too short");
            DWORD nPalette = 0, offPalette = 0;
            std::memcpy(&nPalette, p + at + 8, 4);
            std::memcpy(&offPalette, p + at + 12, 4);
            if (nPalette != 0 && static_cast<ULONGLONG>(offPalette) + 4ull * nPalette > nSize)
                return fail(L"palette beyond the end-of-file record");
            bEnded = true;
        }
        at += nSize;
    }
    // A walk that reaches nBytes without meeting an end record also fails.
    if (!bEnded)
        return fail(L"no end-of-file record");
    return true;
}

namespace {

// The 24-bit header and bits of a checked 4- or 8-bit or run-length bitmap
// of a record, in the row order it had; false when it is none of these or
// cannot be converted. nScans, when not 0, is the number of rows an
// uncompressed bitmap has in the record (device bits set a part of the
// rows): those are converted, and the header keeps the whole height.
bool TrueColourOf(const BYTE* pRecord, const CBitmapFields& fields, DWORD nScans, std::vector<BYTE>& header,
                  std::vector<BYTE>& bits)
{
    const DWORD offBmi = RecordField(pRecord, fields.offBmi), cbBmi = RecordField(pRecord, fields.cbBmi);
    const DWORD offBits = RecordField(pRecord, fields.offBits), cbBits = RecordField(pRecord, fields.cbBits);
    if (cbBmi < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER info{};
    std::memcpy(&info, pRecord + offBmi, sizeof info);
    const bool bRle = info.biCompression == BI_RLE8 || info.biCompression == BI_RLE4;
    // Anything other than a 4- or 8-bit uncompressed bitmap or a run-length bitmap is left for the
    // caller to copy unchanged.
    if (!bRle && !((info.biBitCount == 4 || info.biBitCount == 8) && info.biCompression == BI_RGB))
        return false;
    std::vector<BYTE> bmi(pRecord + offBmi, pRecord + offBmi + cbBmi);
    // The same height swap as in CheckRecordBitmap, made on a copy; run-length data keeps its full
    // height.
    if (nScans != 0 && !bRle) {
        const LONG nRows = info.biHeight < 0 ? -static_cast<LONG>(nScans) : static_cast<LONG>(nScans);
        std::memcpy(bmi.data() + offsetof(BITMAPINFOHEADER, biHeight), &nRows, sizeof nRows);
    }
    ULONGLONG nImage = 0;
    CString strWhy;
    // A bitmap that fails the check is left unconverted, and the caller copies its record as it
    // is.
    if (!CDib::CheckBitmap(bmi.data(), bmi.size(), 0, cbBits, nImage, strWhy))
        return false;
    // Header and colour table, then the bits: the packed form.
    const size_t nEntries = info.biClrUsed != 0 ? info.biClrUsed : static_cast<size_t>(1) << info.biBitCount;
    // Example: an 8-bit header of 40 bytes with biClrUsed 0 takes 40 + 256 x 4 = 1064 bytes before
    // the image.
    const size_t nInfo = info.biSize + nEntries * sizeof(RGBQUAD);
    BYTE* pPacked = new (std::nothrow) BYTE[nInfo + nImage];
    if (pPacked == nullptr)
        return false;
    std::memcpy(pPacked, bmi.data(), nInfo);
    std::memcpy(pPacked + nInfo, pRecord + offBits, static_cast<size_t>(nImage));
    CDib dib;
    if (!dib.AttachPackedDib(reinterpret_cast<BITMAPINFOHEADER*>(pPacked), nInfo + nImage, TRUE, nullptr) ||
        !dib.ConvertToTrueColour())
        return false;
    // Only the BITMAPINFOHEADER is copied, with no colour table after it.
    const auto* pHeader = reinterpret_cast<const BYTE*>(dib.GetHeader());
    header.assign(pHeader, pHeader + sizeof(BITMAPINFOHEADER));
    bits.assign(dib.GetBits(), dib.GetBits() + dib.GetImageBytes());
    if (info.biHeight < 0) {
        // Back to top-down: the record's source rectangle counts from the top.
        const size_t nRow = static_cast<size_t>(dib.GetRowSize());
        const size_t nRows = bits.size() / nRow;
        for (size_t r = 0; r < nRows / 2; ++r)
            std::swap_ranges(bits.begin() + static_cast<ptrdiff_t>(r * nRow),
                             bits.begin() + static_cast<ptrdiff_t>((r + 1) * nRow),
                             bits.begin() + static_cast<ptrdiff_t>((nRows - 1 - r) * nRow));
    }
    // The record's own height, sign included, goes back into the header, so a partial set of rows
    // keeps the full height the record states.
    const LONG nHeight = info.biHeight;
    std::memcpy(header.data() + offsetof(BITMAPINFOHEADER, biHeight), &nHeight, sizeof nHeight);
    return true;
}

// The checked metafile with every 4- or 8-bit and run-length bitmap that a
// record draws in its colours made a 24-bit one of the same pixels: the
// system's recording of a page (the preview's and the PDF's) hangs or fails
// on them, as on such bitmap files. Other records stay byte for byte.
std::vector<BYTE> WithTrueColourBitmaps(const BYTE* p, size_t nEnd)
{
    std::vector<BYTE> out;
    out.reserve(nEnd);
    size_t at = 0;
    // Runs only on a metafile that CheckMetafile has accepted, so every record's size and fields
    // are taken as they stand; nEnd is the header's nBytes.
    while (at + 8 <= nEnd) {
        DWORD nType = 0, nSize = 0;
        std::memcpy(&nType, p + at, 4);
        std::memcpy(&nSize, p + at + 4, 4);
        const BYTE* pRecord = p + at;
        CBitmapFields fields[2];
        size_t nFixed = 0;
        const int nBitmaps = BitmapFieldsOf(nType, fields, nFixed);
        // Only a record's first bitmap is drawn in its colours (mono brushes
        // and masks are not); palette indices have no colours to convert.
        std::vector<BYTE> header, bits;
        // A device-bits record carries only its cScans rows, and TrueColourOf converts just those.
        const DWORD nScans =
            nType == EMR_SETDIBITSTODEVICE ? RecordField(pRecord, offsetof(EMRSETDIBITSTODEVICE, cScans)) : 0;
        const bool bConvert = nBitmaps > 0 && nType != EMR_CREATEMONOBRUSH &&
                              RecordField(pRecord, fields[0].usage) == DIB_RGB_COLORS &&
                              TrueColourOf(pRecord, fields[0], nScans, header, bits);
        if (!bConvert) {
            out.insert(out.end(), pRecord, pRecord + nSize);
            at += nSize;
            continue;
        }
        const size_t nStart = out.size();
        // The fixed part is copied first; each bitmap is then appended behind it, and its offset
        // and size fields are rewritten relative to the record's start.
        out.insert(out.end(), pRecord, pRecord + nFixed);
        auto setField = [&](size_t nField, size_t nValue) {
            const DWORD v = static_cast<DWORD>(nValue);
            std::memcpy(out.data() + nStart + nField, &v, 4);
        };
        auto append = [&](const BYTE* pData, size_t n, size_t nOffField, size_t nSizeField) {
            setField(nOffField, out.size() - nStart);
            setField(nSizeField, n);
            out.insert(out.end(), pData, pData + n);
            // Each piece is padded with zeros to a 4-byte boundary, keeping the record's size a
            // multiple of 4. Example: with a 100-byte fixed part, the 40-byte header sits at 100
            // and 30 bytes of bits at 140, padded so the record ends at 172.
            out.resize(nStart + (out.size() - nStart + 3) / 4 * 4, 0);
        };
        for (int k = 0; k < nBitmaps; ++k) {
            const CBitmapFields& f = fields[k];
            if (k == 0) {
                append(header.data(), header.size(), f.offBmi, f.cbBmi);
                append(bits.data(), bits.size(), f.offBits, f.cbBits);
            } else {
                // A mask is copied unchanged to its new offset.
                append(pRecord + RecordField(pRecord, f.offBmi), RecordField(pRecord, f.cbBmi), f.offBmi, f.cbBmi);
                append(pRecord + RecordField(pRecord, f.offBits), RecordField(pRecord, f.cbBits), f.offBits, f.cbBits);
            }
        }
        // Offset 4 holds the record's size field.
        setField(4, out.size() - nStart);
        at += nSize;
    }
    // The rebuilt data can differ in length, so the header's nBytes is set to the new total.
    const DWORD nBytes = static_cast<DWORD>(out.size());
    std::memcpy(out.data() + offsetof(ENHMETAHEADER, nBytes), &nBytes, 4);
    return out;
}

}   // namespace

// Reads and checks the file, rebuilds it with true-colour bitmaps, and hands the result to the
// system, giving nullptr on any failure. The caller must delete the returned handle.
HENHMETAFILE LoadCheckedMetafile(const CString& strPath)
{
    std::vector<BYTE> bytes;
    if (!ReadPictureFile(strPath, bytes) || !CheckMetafile(bytes.data(), bytes.size()))
        return nullptr;
    DWORD nBytes = 0;
    // Only the first nBytes are used, a length that CheckMetafile has kept within the data read.
    std::memcpy(&nBytes, bytes.data() + offsetof(ENHMETAHEADER, nBytes), 4);
    const std::vector<BYTE> played = WithTrueColourBitmaps(bytes.data(), nBytes);
    return ::SetEnhMetaFileBits(static_cast<UINT>(played.size()), played.data());
}

// Any position other than the three footer positions gives the header's name.
CString GetReportLogoName(int nPosition)
{
    switch (nPosition) {
    case kLogoFooterLeft: return L"ReportLogo-FooterLeft";
    case kLogoFooterCenter: return L"ReportLogo-FooterCenter";
    case kLogoFooterRight: return L"ReportLogo-FooterRight";
    default: return L"ReportLogo-Header";
    }
}

CString GetReportLogoPath(const CString& strDataFolder, int nFormat, int nPosition)
{
    // strDataFolder is joined without a separator, so it must end with one. An empty result means
    // no such file exists.
    const CString strPath = strDataFolder + GetReportLogoName(nPosition) + (nFormat == kLogoFormatEmf ? L".emf" : L".bmp");
    return FileExists(strPath) ? strPath : CString();
}

// A bitmap logo takes precedence over a metafile at the same position.
CString GetReportLogoFile(const CString& strDataFolder, int nPosition)
{
    CString strPath = GetReportLogoPath(strDataFolder, kLogoFormatBmp, nPosition);
    if (strPath.IsEmpty())
        strPath = GetReportLogoPath(strDataFolder, kLogoFormatEmf, nPosition);
    return strPath;
}

// Scales the image into the box, keeping its aspect ratio, with a negative height because y points
// up on the page. Example: a 400 x 200 image has ratio 0.5, below the 3240 x 1980 box's 0.61, so
// it fills the width at 3240 x -1620. A 200 x 400 image (ratio 2) fills the height at 990 x -1980.
// An unusable size gives the box width and height 0.
CSize FitBmpLogo(CSize image, const CRect& rcBox)
{
    const int nBoxHeight = std::abs(rcBox.Height());
    const int nBoxWidth = rcBox.Width();
    if (image.cx <= 0 || image.cy <= 0 || nBoxWidth <= 0)
        return CSize(nBoxWidth, 0);
    const double a = static_cast<double>(image.cy) / image.cx;
    const double b = static_cast<double>(nBoxHeight) / nBoxWidth;
    if (a > b)
        return CSize(static_cast<int>(nBoxHeight / a), -nBoxHeight);
    return CSize(nBoxWidth, -static_cast<int>(nBoxWidth * a));
}

// The same fit as FitBmpLogo, but from the frame's size, with a positive height, and (0, 0) when
// nothing can be drawn; only the frame's ratio matters, not its units.
CSize FitEmfLogo(CSize frame, const CRect& rcBox)
{
    const int nBoxHeight = std::abs(rcBox.Height());
    const int nBoxWidth = rcBox.Width();
    if (frame.cx <= 0 || frame.cy <= 0 || nBoxWidth <= 0)
        return CSize(0, 0);
    const double d = static_cast<double>(frame.cy) / frame.cx;
    if (d > static_cast<double>(nBoxHeight) / nBoxWidth)
        return CSize(static_cast<int>(nBoxHeight / d), nBoxHeight);
    return CSize(nBoxWidth, static_cast<int>(nBoxWidth * d));
}

// Only a path ending in bmp, in any letter case, is read; for any other path nothing is drawn. The
// fitted size is returned even when nothing is drawn.
CSize DrawBmpLogo(CDC* pDC, const CRect& rcBox, const CString& strPath, CString* pProblem)
{
    CDib dib;
    CString strLower = strPath;
    strLower.MakeLower();
    if (strLower.Right(3) == L"bmp") {
        CFile file;
        if (file.Open(strPath.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
            dib.ReadFromFile(&file);
            file.Close();
        }
    }
    // Palette and run-length bitmaps cannot go into a page metafile (the
    // preview's and the PDF's) as they are.
    if (dib.IsPaletteOrRunLength() && !dib.ConvertToTrueColour()) {
        dib.Clear();
        if (pProblem != nullptr)
            *pProblem = L"Invalid bitmap file";
    }
    const CSize size = FitBmpLogo(dib.GetImageSize(), rcBox);
    // A non-empty last error from the dib replaces any problem text set above.
    if (dib.GetHeader() == nullptr) {
        if (pProblem != nullptr && !dib.GetLastError().IsEmpty())
            *pProblem = dib.GetLastError();
        return size;
    }
    dib.DrawStretched(pDC, rcBox.TopLeft(), size);
    return size;
}

CSize DrawEmfLogo(CDC* pDC, const CRect& rcBox, const CString& strPath)
{
    // Played only after its records have been walked: the system's player
    // loops for ever on a record of size 0.
    HENHMETAFILE hMeta = LoadCheckedMetafile(strPath);
    if (hMeta == nullptr)
        return CSize(0, 0);
    ENHMETAHEADER header{};
    CSize size(0, 0);
    if (::GetEnhMetaFileHeader(hMeta, sizeof header, &header) != 0) {
        const CSize frame(header.rclFrame.right - header.rclFrame.left, header.rclFrame.bottom - header.rclFrame.top);
        size = FitEmfLogo(frame, rcBox);
        if (size.cx > 0 && size.cy > 0) {
            // The bottom lies size.cy below the top because y points up on the page.
            const RECT rcPlay{rcBox.left, rcBox.top, rcBox.left + size.cx, rcBox.top - size.cy};
            ::PlayEnhMetaFile(pDC->GetSafeHdc(), hMeta, &rcPlay);
        }
    }
    ::DeleteEnhMetaFile(hMeta);
    return size;
}

// Tries the formats in the same order as GetReportLogoFile; pProblem is filled only on the bitmap
// path.
CSize DrawReportLogo(CDC* pDC, const CRect& rcBox, const CString& strDataFolder, int nPosition, CString* pProblem)
{
    const CString strBmp = GetReportLogoPath(strDataFolder, kLogoFormatBmp, nPosition);
    if (!strBmp.IsEmpty())
        return DrawBmpLogo(pDC, rcBox, strBmp, pProblem);
    const CString strEmf = GetReportLogoPath(strDataFolder, kLogoFormatEmf, nPosition);
    if (!strEmf.IsEmpty())
        return DrawEmfLogo(pDC, rcBox, strEmf);
    return CSize(0, 0);
}

namespace {

// A stream over a copy of the bytes, for GDI+ to decode from memory: a
// decoder that keeps its source open then keeps no file open.
IStream* MakeMemoryStream(const std::vector<BYTE>& bytes)
{
    // CreateStreamOnHGlobal with TRUE hands the memory to the stream, which frees it on its last
    // release; the memory is freed here only when no stream can be made.
    HGLOBAL hMemory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (hMemory == nullptr)
        return nullptr;
    void* pMemory = ::GlobalLock(hMemory);
    if (pMemory == nullptr) {
        ::GlobalFree(hMemory);
        return nullptr;
    }
    std::memcpy(pMemory, bytes.data(), bytes.size());
    ::GlobalUnlock(hMemory);
    IStream* pStream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(hMemory, TRUE, &pStream))) {
        ::GlobalFree(hMemory);
        return nullptr;
    }
    return pStream;
}

// Decodes the picture into pDib (24 bits, bottom-up).
bool DecodeToDib(IStream* pStream, CDib* pDib)
{
    // Colours as stored: no embedded colour management.
    Gdiplus::Bitmap picture(pStream, FALSE);
    if (picture.GetLastStatus() != Gdiplus::Ok)
        return false;
    const UINT w = picture.GetWidth();
    const UINT h = picture.GetHeight();
    // The decoder's own width and height are bounded again before the DIB is allocated.
    if (w > INT_MAX || h > INT_MAX || !IsWithinPictureBounds(CSize(static_cast<int>(w), static_cast<int>(h))) ||
        !pDib->AllocateImage(static_cast<int>(w), static_cast<int>(h), 24))
        return false;

    Gdiplus::Rect rcAll(0, 0, static_cast<INT>(w), static_cast<INT>(h));
    Gdiplus::BitmapData data{};
    // Locking in the 24-bit RGB format makes GDI+ convert whatever the source format is, so each
    // row is copied byte for byte.
    if (picture.LockBits(&rcAll, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok) {
        pDib->Clear();
        return false;
    }
    BYTE* pBits = pDib->GetBits();
    const int nRow = pDib->GetRowSize();
    for (UINT i = 0; i < h; ++i) {
        // Bottom-up rows; the padding up to the row's 4-byte multiple is zeroed.
        BYTE* pOut = pBits + static_cast<size_t>(h - 1 - i) * static_cast<size_t>(nRow);
        // Stride is signed and applied as given.
        const BYTE* pIn = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(i) * data.Stride;
        std::memcpy(pOut, pIn, static_cast<size_t>(w) * 3);
        std::memset(pOut + static_cast<size_t>(w) * 3, 0, static_cast<size_t>(nRow) - static_cast<size_t>(w) * 3);
    }
    picture.UnlockBits(&data);
    return true;
}

}   // namespace

// Reads the file, bounds its size from the header, decodes it with GDI+ into pDib (or into a
// temporary CDib when pDib is null), and can save the result beside the source as a .bmp. pDib is
// cleared first, and again after a failed decode.
bool ConvertImageToDib(const CString& strPath, CDib* pDib, bool bSave, DWORD* pWriteError)
{
    if (pWriteError != nullptr)
        *pWriteError = 0;
    std::unique_ptr<CDib> pOwnDib;
    if (pDib == nullptr) {
        pOwnDib = std::make_unique<CDib>();
        pDib = pOwnDib.get();
    }
    pDib->Clear();

    // The size is read from the header before any decoder sees the picture:
    // a damaged header that claims thousands of megapixels brings the
    // system's decoders down.
    std::vector<BYTE> bytes;
    CSize size;
    if (!ReadPictureFile(strPath, bytes) || !ReadPictureSize(bytes.data(), bytes.size(), size) ||
        !IsWithinPictureBounds(size))
        return false;

    // The session starts only after the header checks and outlives both the stream and the decoded
    // picture, which are released inside this call before shutdown.
    CGdiplusSession session;
    if (!session.IsStarted())
        return false;
    IStream* pStream = MakeMemoryStream(bytes);
    if (pStream == nullptr)
        return false;
    const bool bDone = DecodeToDib(pStream, pDib);
    pStream->Release();
    if (!bDone) {
        pDib->Clear();
        return false;
    }
    if (bSave) {
        const int nDot = strPath.ReverseFind(L'.');
        // The text after the last dot is replaced, so logo.png becomes logo.bmp; a path with no
        // dot gets .bmp appended.
        const CString strBmp = (nDot >= 0 ? strPath.Left(nDot) : strPath) + L".bmp";
        if (!pDib->SaveToBitmapFile(strBmp.GetString())) {
            if (pWriteError != nullptr)
                *pWriteError = ::GetLastError();
            return false;
        }
    }
    return true;
}
