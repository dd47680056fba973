/*
 * Tests CDib on small bitmaps built byte by byte here. The areas covered are reading and refusing
 * files, saving, allocating, serializing and attaching packed data, re-encoding run-length data
 * through a device bitmap, and the static run-length walk. The fixture writes each byte string to
 * a file in a temporary folder and reads it back through CFile, so every case passes through the
 * file path a real logo takes. Damaged inputs are checked for the failure, for the error text
 * GetLastError reports, and for an object left empty. Re-encoding accepts either outcome where the
 * device may lack compression.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "framework/Dc.h"
#include "framework/File.h"
#include "report/Dib.h"

namespace {

// Copies without a bounds check, so the caller keeps at + sizeof(T) within the string.
template <typename T>
void Put(std::string& bytes, size_t at, T value)
{
    std::memcpy(&bytes[at], &value, sizeof value);
}

// A 24-bit 3 x 2 bitmap: rows of 9 bytes padded to 12, bottom row first.
std::string Bitmap24()
{
    // Headers take 54 bytes, and two rows of 12 take 24: 3 pixels x 3 bytes = 9, padded to 12.
    std::string bytes(14 + 40 + 24, '\0');
    Put<WORD>(bytes, 0, 0x4D42);
    Put<DWORD>(bytes, 2, static_cast<DWORD>(bytes.size()));
    Put<DWORD>(bytes, 10, 54);
    Put<DWORD>(bytes, 14, 40);
    Put<LONG>(bytes, 18, 3);
    Put<LONG>(bytes, 22, 2);
    Put<WORD>(bytes, 26, 1);
    Put<WORD>(bytes, 28, 24);
    // Row bytes are 10 * row + i + 1, so row 1 starts at 11; the 3 padding bytes of each row stay
    // zero.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 9; ++i)
            bytes[54 + row * 12 + i] = static_cast<char>(10 * row + i + 1);
    return bytes;
}

// An 8-bit 2 x 2 bitmap with a colour table of four entries.
std::string Bitmap8()
{
    // 2 x 2 at 8 bits: rows of 2 bytes padded to 4, after a 16-byte colour table. The bits start
    // at 70.
    std::string bytes(14 + 40 + 16 + 8, '\0');
    Put<WORD>(bytes, 0, 0x4D42);
    Put<DWORD>(bytes, 2, static_cast<DWORD>(bytes.size()));
    Put<DWORD>(bytes, 10, 14 + 40 + 16);
    Put<DWORD>(bytes, 14, 40);
    Put<LONG>(bytes, 18, 2);
    Put<LONG>(bytes, 22, 2);
    Put<WORD>(bytes, 26, 1);
    Put<WORD>(bytes, 28, 8);
    Put<DWORD>(bytes, 46, 4);   // biClrUsed
    // An RGBQUAD is blue, green, red, reserved in memory, so 0x00FF0000 read little-endian is pure
    // red and 0x000000FF is pure blue.
    Put<DWORD>(bytes, 54, 0x00FF0000);   // red
    Put<DWORD>(bytes, 58, 0x0000FF00);
    Put<DWORD>(bytes, 62, 0x000000FF);
    Put<DWORD>(bytes, 66, 0x00FFFFFF);
    // Bottom row indices 0 and 1, top row 2 and 3; the top row starts 4 bytes later, at 74.
    bytes[70] = 0, bytes[71] = 1, bytes[74] = 2, bytes[75] = 3;
    return bytes;
}

class DibTest : public ::testing::Test {
protected:
    std::wstring m_folder = MakeTempFolder(L"DibTests");

    // A failed write is reported but the path is still returned, so the read that follows fails as
    // well.
    std::wstring Write(const wchar_t* pszName, const std::string& bytes)
    {
        const std::wstring path = m_folder + pszName;
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    // Opens with shareDenyWrite and returns whatever ReadFromFile returns, so callers can check
    // both the result and GetLastError.
    static BOOL Read(CDib& dib, const std::wstring& path)
    {
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
        return dib.ReadFromFile(&file);
    }
};

TEST_F(DibTest, ReadsTwentyFourBitAndPaletteBitmaps)
{
    CDib dib24;
    ASSERT_TRUE(Read(dib24, Write(L"a24.bmp", Bitmap24())));
    EXPECT_EQ(CSize(3, 2), dib24.GetImageSize());
    // A 3-pixel row at 24 bits is 9 bytes, padded to 12; two rows give 24.
    EXPECT_EQ(12, dib24.GetRowSize());
    EXPECT_EQ(24u, dib24.GetImageBytes());
    EXPECT_EQ(0, dib24.GetColourEntries());
    EXPECT_EQ(nullptr, dib24.GetPalette());
    EXPECT_EQ(0, std::memcmp(dib24.GetBits(), Bitmap24().data() + 54, 24));

    CDib dib8;
    ASSERT_TRUE(Read(dib8, Write(L"a8.bmp", Bitmap8())));
    EXPECT_EQ(4, dib8.GetColourEntries());
    EXPECT_EQ(0xFF, dib8.GetColourTable()[0].rgbRed);
    EXPECT_EQ(0xFF, dib8.GetColourTable()[2].rgbBlue);
    EXPECT_NE(nullptr, dib8.GetPalette());
    // Byte 5 is the second pixel of the top row, index 3.
    EXPECT_EQ(3, dib8.GetBits()[5]);

    // A second read replaces the first content.
    ASSERT_TRUE(Read(dib8, Write(L"b24.bmp", Bitmap24())));
    // Reading a 24-bit file into the object that held the 8-bit one must drop its colour table and
    // palette.
    EXPECT_EQ(0, dib8.GetColourEntries());
    EXPECT_EQ(nullptr, dib8.GetPalette());
}

struct DamagedCase {
    const char* name;
    std::function<std::string()> make;
    const wchar_t* message;
};

TEST_F(DibTest, DamagedFilesAreRefusedBeforeAnythingIsAllocatedOrDrawn)
{
    // Each case builds its bytes only when run. Empty files and files shorter than the 14-byte
    // file header report a read error; everything else reports an invalid file.
    const std::vector<DamagedCase> cases = {
        {"empty file", [] { return std::string(); }, L"read error 1"},
        {"shorter than the file header", [] { return Bitmap24().substr(0, 13); }, L"read error 1"},
        {"wrong signature", [] { auto b = Bitmap24(); b[0] = 'X'; return b; }, L"Invalid bitmap file"},
        {"truncated bits", [] { return Bitmap24().substr(0, 70); }, L"Invalid bitmap file"},
        {"bits offset past the end", [] { auto b = Bitmap24(); Put<DWORD>(b, 10, 5000); return b; },
         L"Invalid bitmap file"},
        {"bits offset inside the header", [] { auto b = Bitmap24(); Put<DWORD>(b, 10, 30); return b; },
         L"Invalid bitmap file"},
        {"header larger than the bits offset", [] { auto b = Bitmap24(); Put<DWORD>(b, 14, 124); return b; },
         L"Invalid bitmap file"},
        {"unknown header size", [] { auto b = Bitmap24(); Put<DWORD>(b, 14, 12); return b; }, L"Invalid bitmap file"},
        {"zero width", [] { auto b = Bitmap24(); Put<LONG>(b, 18, 0); return b; }, L"Invalid bitmap file"},
        {"negative width", [] { auto b = Bitmap24(); Put<LONG>(b, 18, -3); return b; }, L"Invalid bitmap file"},
        {"zero height", [] { auto b = Bitmap24(); Put<LONG>(b, 22, 0); return b; }, L"Invalid bitmap file"},
        {"two planes", [] { auto b = Bitmap24(); Put<WORD>(b, 26, 2); return b; }, L"Invalid bitmap file"},
        {"odd bit count", [] { auto b = Bitmap24(); Put<WORD>(b, 28, 7); return b; }, L"Invalid bitmap file"},
        {"unknown compression", [] { auto b = Bitmap24(); Put<DWORD>(b, 30, 9); return b; }, L"Invalid bitmap file"},
        {"huge size", [] { auto b = Bitmap24(); Put<LONG>(b, 18, 0x7FFFFFFF); Put<LONG>(b, 22, 0x7FFFFFFF); return b; },
         L"Invalid bitmap file"},
        {"colour table past the bits offset", [] { auto b = Bitmap8(); Put<DWORD>(b, 46, 0); return b; },
         L"Invalid bitmap file"},
        {"more colours than the bit count", [] { auto b = Bitmap8(); Put<DWORD>(b, 46, 300); return b; },
         L"Invalid bitmap file"},
        {"RLE8 image past the end", [] { auto b = Bitmap8(); Put<DWORD>(b, 30, BI_RLE8); Put<DWORD>(b, 34, 400); return b; },
         L"Invalid bitmap file"},
        {"RLE8 without image size", [] { auto b = Bitmap8(); Put<DWORD>(b, 30, BI_RLE8); return b; },
         L"Invalid bitmap file"},
        {"RLE4 on 8 bits", [] { auto b = Bitmap8(); Put<DWORD>(b, 30, BI_RLE4); Put<DWORD>(b, 34, 8); return b; },
         L"Invalid bitmap file"},
        {"bit fields on 24 bits", [] { auto b = Bitmap24(); Put<DWORD>(b, 30, BI_BITFIELDS); return b; },
         L"Invalid bitmap file"},
        {"bit-field masks past the bits offset",
         [] { auto b = Bitmap24(); Put<WORD>(b, 28, 32); Put<DWORD>(b, 30, BI_BITFIELDS); b.resize(54 + 24); return b; },
         L"Invalid bitmap file"},
    };
    // Every case writes to the same file name, overwriting the previous case's bytes.
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Write(L"damaged.bmp", c.make());
        CDib dib;
        EXPECT_FALSE(Read(dib, path));
        EXPECT_STREQ(c.message, dib.GetLastError().GetString());
        // Refusal must leave the object empty: no header, no bits, size 0 x 0. Mapping the same
        // file must be refused too.
        EXPECT_EQ(nullptr, dib.GetHeader());
        EXPECT_EQ(nullptr, dib.GetBits());
        EXPECT_EQ(CSize(0, 0), dib.GetImageSize());

        CDib mapped;
        EXPECT_FALSE(mapped.MapBitmapFile(path.c_str(), TRUE));
        EXPECT_EQ(nullptr, mapped.GetHeader());
    }
}

// Bit fields at 32 bits take three 4-byte masks right after the 40-byte header, so the bits start
// at 66. The file-size field is left zero.
TEST_F(DibTest, ThirtyTwoBitFieldsAndLargerHeadersAreAccepted)
{
    // 32 bits with masks after a 40-byte header.
    std::string b(14 + 40 + 12 + 8, '\0');
    Put<WORD>(b, 0, 0x4D42);
    Put<DWORD>(b, 10, 14 + 40 + 12);
    Put<DWORD>(b, 14, 40);
    Put<LONG>(b, 18, 2);
    Put<LONG>(b, 22, -1);   // top-down
    Put<WORD>(b, 26, 1);
    Put<WORD>(b, 28, 32);
    Put<DWORD>(b, 30, BI_BITFIELDS);
    Put<DWORD>(b, 54, 0xFF0000), Put<DWORD>(b, 58, 0xFF00), Put<DWORD>(b, 62, 0xFF);
    CDib dib;
    ASSERT_TRUE(Read(dib, Write(L"bf.bmp", b))) << dib.GetLastError().GetString();
    // Height -1 marks top-down, yet the size reads back positive; 2 pixels x 4 bytes give 8 image
    // bytes.
    EXPECT_EQ(CSize(2, 1), dib.GetImageSize());
    EXPECT_EQ(8u, dib.GetImageBytes());

    // A 124-byte header before a 24-bit image.
    std::string v5 = Bitmap24();
    // Inserting 84 zero bytes turns the 40-byte header into a 124-byte one; the bits offset and
    // header size are moved to match.
    v5.insert(54, std::string(124 - 40, '\0'));
    Put<DWORD>(v5, 10, 14 + 124);
    Put<DWORD>(v5, 14, 124);
    ASSERT_TRUE(Read(dib, Write(L"v5.bmp", v5))) << dib.GetLastError().GetString();
    EXPECT_EQ(0, std::memcmp(dib.GetBits(), Bitmap24().data() + 54, 24));
}

TEST_F(DibTest, SavedBitmapReadsBackAndTheObjectShowsTheFile)
{
    CDib dib;
    ASSERT_TRUE(dib.AllocateImage(5, 3, 24));
    // 5 pixels x 3 bytes = 15, padded to 16 per row; 3 rows give 48.
    EXPECT_EQ(16, dib.GetRowSize());
    EXPECT_EQ(48u, dib.GetImageBytes());
    for (DWORD i = 0; i < dib.GetImageBytes(); ++i)
        dib.GetBits()[i] = static_cast<BYTE>(i * 7);
    const std::wstring path = m_folder + L"saved.bmp";
    ASSERT_TRUE(dib.SaveToBitmapFile(path.c_str()));
    EXPECT_EQ(CSize(5, 3), dib.GetImageSize());
    // Byte 5 was filled with 5 * 7 = 35 before the save.
    EXPECT_EQ(35, dib.GetBits()[5]);

    const std::string bytes = ReadBytes(path);
    // The saved file is the 14-byte file header, the 40-byte info header and the 48 bytes, with no
    // colour table at 24 bits.
    ASSERT_EQ(14u + 40 + 48, bytes.size());
    EXPECT_EQ("BM", bytes.substr(0, 2));
    DWORD nOffset = 0;
    std::memcpy(&nOffset, bytes.data() + 10, 4);
    EXPECT_EQ(54u, nOffset);

    // The object's bits may change in memory without touching the file.
    dib.GetBits()[0] = 0xEE;
    EXPECT_EQ(bytes, ReadBytes(path));

    CDib back;
    ASSERT_TRUE(Read(back, path));
    ASSERT_EQ(48u, back.GetImageBytes());
    for (DWORD i = 0; i < 48; ++i)
        ASSERT_EQ(static_cast<BYTE>(i * 7), back.GetBits()[i]) << i;

    dib.Clear();   // lets the file go
    EXPECT_EQ(nullptr, dib.GetHeader());

    // A folder that does not exist: nothing written, failure reported.
    CDib other;
    ASSERT_TRUE(other.AllocateImage(2, 2, 8));
    EXPECT_FALSE(other.SaveToBitmapFile((m_folder + L"missing\\x.bmp").c_str()));
    // A failed save leaves the bits in memory.
    EXPECT_NE(nullptr, other.GetBits());
}

TEST_F(DibTest, AllocationRefusesSizesItCannotHold)
{
    CDib dib;
    // Zero sizes, a bit count of 7 and a 30 GB image are each refused, and no header is left
    // behind.
    EXPECT_FALSE(dib.AllocateImage(0, 10, 24));
    EXPECT_FALSE(dib.AllocateImage(10, 0, 24));
    EXPECT_FALSE(dib.AllocateImage(10, 10, 7));
    EXPECT_FALSE(dib.AllocateImage(100000, 100000, 24));
    EXPECT_EQ(nullptr, dib.GetHeader());
    ASSERT_TRUE(dib.AllocateImage(1, 1, 1));
    // A 1-bit row of one pixel still takes a whole 4-byte word; 1 bit gives 2 colour entries.
    EXPECT_EQ(4, dib.GetRowSize());
    EXPECT_EQ(2, dib.GetColourEntries());

    // Constructed with size and bit count but no bits; its 16 colour entries read as zero.
    CDib empty(CSize(4, 4), 4);
    EXPECT_EQ(16, empty.GetColourEntries());
    EXPECT_EQ(nullptr, empty.GetBits());
    EXPECT_EQ(0, empty.GetColourTable()[15].rgbRed);
}

TEST_F(DibTest, SerializeWritesWhatItReads)
{
    CDib dib;
    ASSERT_TRUE(Read(dib, Write(L"s8.bmp", Bitmap8())));
    const std::wstring path = m_folder + L"stored.bmp";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        dib.Serialize(ar);
    }
    // Compared from offset 10 onward, so the signature, file size and reserved words are not
    // pinned by this test.
    EXPECT_EQ(Bitmap8().substr(10), ReadBytes(path).substr(10));
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CDib loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(CSize(2, 2), loaded.GetImageSize());

    // A packed copy in memory attaches the same way; one cut short does not.
    const std::string packed = Bitmap8().substr(14);
    auto* pBlock = new BYTE[packed.size()];
    std::memcpy(pBlock, packed.data(), packed.size());
    CDib attached;
    // Attached with TRUE from a block made with new[]; the cut-short block below is passed with
    // FALSE.
    ASSERT_TRUE(attached.AttachPackedDib(reinterpret_cast<BITMAPINFOHEADER*>(pBlock), packed.size(), TRUE, nullptr));
    EXPECT_EQ(3, attached.GetBits()[5]);
    std::string shortBlock = packed.substr(0, packed.size() - 2);
    CDib refused;
    EXPECT_FALSE(refused.AttachPackedDib(reinterpret_cast<BITMAPINFOHEADER*>(shortBlock.data()), shortBlock.size(),
                                         FALSE, nullptr));
}

// A bitmap file of w x h at 4 or 8 bits, colour table of 16 distinct
// entries, uncompressed with the indices given row by row from the bottom,
// or run-length encoded with the data given.
std::string PaletteBitmap(int w, int h, int nBits, const std::vector<BYTE>& indices, DWORD nCompression = BI_RGB,
                          const std::string& rle = {})
{
    // Rows are padded to 4 bytes: 6 pixels give 8 bytes at 8 bits and 4 at 4 bits.
    const size_t nRow = ((static_cast<size_t>(w) * nBits + 31) / 32) * 4;
    std::string bits = rle;
    // Only uncompressed bitmaps read indices, so run-length callers pass an empty list.
    if (nCompression == BI_RGB) {
        bits.assign(nRow * h, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE v = indices[static_cast<size_t>(y * w + x)];
                char& c = bits[y * nRow + (nBits == 8 ? x : x / 2)];
                // At 4 bits, even x goes in the high nibble and odd x in the low one, ORed into
                // the shared byte.
                c = static_cast<char>(nBits == 8 ? v : (c | (x % 2 == 0 ? v << 4 : v)));
            }
    }
    const size_t nInfo = 40 + 4 * 16;
    std::string b(14 + nInfo, '\0');
    Put<WORD>(b, 0, 0x4D42);
    Put<DWORD>(b, 2, static_cast<DWORD>(b.size() + bits.size()));
    Put<DWORD>(b, 10, static_cast<DWORD>(14 + nInfo));
    Put<DWORD>(b, 14, 40);
    Put<LONG>(b, 18, w);
    Put<LONG>(b, 22, h);
    Put<WORD>(b, 26, 1);
    Put<WORD>(b, 28, static_cast<WORD>(nBits));
    Put<DWORD>(b, 30, nCompression);
    Put<DWORD>(b, 34, nCompression == BI_RGB ? 0 : static_cast<DWORD>(bits.size()));
    // The used-colours field is set to 16 and 16 entries are written whatever the bit count, so
    // 8-bit bitmaps here also have a 16-entry table.
    Put<DWORD>(b, 46, 16);
    for (int i = 0; i < 16; ++i)
        Put<DWORD>(b, 54 + 4 * i, static_cast<DWORD>(i * 0x0F0D0B + 0x010203));
    return b + bits;
}

// The colour-table index of each pixel, row by row from the bottom.
std::vector<BYTE> Indices(const CDib& dib)
{
    const BITMAPINFOHEADER* p = dib.GetHeader();
    std::vector<BYTE> out;
    // Returns empty for no header or compressed bits. A top-down bitmap has a negative height, so
    // its loop never runs and the list is empty too.
    if (p == nullptr || p->biCompression != BI_RGB)
        return out;
    for (LONG y = 0; y < p->biHeight; ++y)
        for (LONG x = 0; x < p->biWidth; ++x) {
            // Reads bottom row first, the same order PaletteBitmap writes the indices in.
            const BYTE b = dib.GetBits()[y * dib.GetRowSize() + (p->biBitCount == 8 ? x : x / 2)];
            out.push_back(p->biBitCount == 8 ? b : (x % 2 == 0 ? b >> 4 : b & 0x0F));
        }
    return out;
}

// Re-encoding through a device bitmap: run-length bitmaps come back
// uncompressed with every pixel's index and the colour table kept; an
// uncompressed one is run-length encoded where the device can do it, and
// where it cannot (Wine's cannot) the object is left as it was with "Driver
// can't do compression"; what cannot be re-encoded at all is refused with
// "Unable to compress this DIB", unchanged.
TEST_F(DibTest, RecompressRleReEncodesThroughADeviceBitmapOrSaysWhyNot)
{
    CDC dc;
    // A memory DC compatible with the screen supplies the device for the device-bitmap round trip.
    dc.Attach(::CreateCompatibleDC(nullptr));
    ASSERT_NE(nullptr, dc.GetSafeHdc());
    // 6 x 3: a run of 6, six pixels as they are, a run of 4 then 2 more.
    const std::vector<BYTE> expected = {5, 5, 5, 5, 5, 5, 1, 2, 3, 4, 5, 6, 9, 9, 9, 9, 15, 15};
    const std::string rle8("\x06\x05\x00\x00\x00\x06\x01\x02\x03\x04\x05\x06\x00\x00\x04\x09\x02\x0F\x00\x01", 20);
    const std::string rle4("\x06\x55\x00\x00\x00\x06\x12\x34\x56\x00\x00\x00\x04\x99\x02\xFF\x00\x01", 18);
    for (const auto& [name, bytes] : {std::pair{"rle8", PaletteBitmap(6, 3, 8, {}, BI_RLE8, rle8)},
                                      std::pair{"rle4", PaletteBitmap(6, 3, 4, {}, BI_RLE4, rle4)}}) {
        SCOPED_TRACE(name);
        CDib dib;
        ASSERT_TRUE(Read(dib, Write(L"rle.bmp", bytes)));
        // The colour table is kept before decompressing, to check afterwards that it came through
        // unchanged.
        const std::vector<RGBQUAD> table(dib.GetColourTable(), dib.GetColourTable() + 16);
        ASSERT_TRUE(dib.RecompressRle(&dc, FALSE)) << dib.GetLastError().GetString();
        EXPECT_TRUE(dib.GetLastError().IsEmpty());
        EXPECT_EQ(static_cast<DWORD>(BI_RGB), dib.GetHeader()->biCompression);
        EXPECT_EQ(CSize(6, 3), dib.GetImageSize());
        EXPECT_EQ(expected, Indices(dib));
        ASSERT_EQ(16, dib.GetColourEntries());
        EXPECT_EQ(0, std::memcmp(table.data(), dib.GetColourTable(), 16 * sizeof(RGBQUAD)));
        EXPECT_NE(nullptr, dib.GetPalette());

        // And back to run-length data, where the device can.
        const std::vector<BYTE> plainBits(dib.GetBits(), dib.GetBits() + dib.GetImageBytes());
        // Compression depends on the device, so both branches are valid. A success must give the
        // run-length type matching the bit count and decompress back to the same indices. A
        // failure must leave the uncompressed bits untouched.
        if (dib.RecompressRle(&dc, TRUE)) {
            EXPECT_EQ(static_cast<DWORD>(dib.GetHeader()->biBitCount == 8 ? BI_RLE8 : BI_RLE4),
                      dib.GetHeader()->biCompression);
            ASSERT_TRUE(dib.RecompressRle(&dc, FALSE));
            EXPECT_EQ(expected, Indices(dib));
        } else {
            EXPECT_STREQ(L"Driver can't do compression", dib.GetLastError().GetString());
            EXPECT_EQ(static_cast<DWORD>(BI_RGB), dib.GetHeader()->biCompression);
            EXPECT_EQ(plainBits, std::vector<BYTE>(dib.GetBits(), dib.GetBits() + dib.GetImageBytes()));
        }
    }

    // An uncompressed bitmap stays as it is when decompressed again.
    CDib plain;
    ASSERT_TRUE(Read(plain, Write(L"plain.bmp", PaletteBitmap(6, 3, 8, expected))));
    // Decompressing an uncompressed bitmap succeeds and leaves its indices as they were.
    ASSERT_TRUE(plain.RecompressRle(&dc, FALSE));
    EXPECT_EQ(expected, Indices(plain));

    // What cannot be re-encoded, each left as it was.
    struct Refused {
        const char* name;
        std::string bytes;
    };
    std::string topDown = PaletteBitmap(6, 3, 8, expected);
    // A negative height makes the same bitmap top-down, which re-encoding refuses.
    Put<LONG>(topDown, 22, -3);
    const std::vector<Refused> refused = {
        {"24 bits", Bitmap24()},
        {"top-down", topDown},
        {"run past the row", PaletteBitmap(6, 3, 8, {}, BI_RLE8, std::string("\x09\x05\x00\x01", 4))},
        {"literal run beyond the data", PaletteBitmap(6, 3, 8, {}, BI_RLE8, std::string("\x00\x06\x01\x02", 4))},
        {"move beyond the image", PaletteBitmap(6, 3, 8, {}, BI_RLE8, std::string("\x00\x02\x00\x09\x00\x01", 6))},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        CDib dib;
        ASSERT_TRUE(Read(dib, Write(L"refused.bmp", r.bytes)));
        const BITMAPINFOHEADER before = *dib.GetHeader();
        const std::vector<BYTE> bits(dib.GetBits(), dib.GetBits() + dib.GetImageBytes());
        // Both directions are tried on each case, and each must fail with the same message while
        // leaving the header and bits byte for byte as read.
        for (BOOL bCompress : {TRUE, FALSE}) {
            EXPECT_FALSE(dib.RecompressRle(&dc, bCompress));
            EXPECT_STREQ(L"Unable to compress this DIB", dib.GetLastError().GetString());
            EXPECT_EQ(0, std::memcmp(&before, dib.GetHeader(), sizeof before));
            EXPECT_EQ(bits, std::vector<BYTE>(dib.GetBits(), dib.GetBits() + dib.GetImageBytes()));
        }
    }
    // No bitmap, and bits that belong to a DIB section.
    CDib empty;
    EXPECT_FALSE(empty.RecompressRle(&dc, TRUE));
    EXPECT_STREQ(L"Unable to compress this DIB", empty.GetLastError().GetString());
    // Bits that belong to a DIB section are refused as well.
    CDib section(CSize(6, 3), 8);
    ASSERT_TRUE(section.MakeDibSection(&dc));
    EXPECT_FALSE(section.RecompressRle(&dc, FALSE));
    EXPECT_STREQ(L"Unable to compress this DIB", section.GetLastError().GetString());
    ::DeleteDC(dc.Detach());
}

// The walk of run-length data: what whole data set, and where damaged
// data stop being whole.
TEST(DibRunLength, WholeDataSetTheirPixelsAndDamagedOnesAreTold)
{
    // Each case sets its data, whether it is 8-bit data, whether the walk should call it whole,
    // and how many pixels it should set.
    struct Case {
        const char* name;
        std::string data;
        bool b8;
        bool bWhole;
        size_t nPixels;   // pixels set inside the 4 x 2 image
    };
    const std::vector<Case> cases = {
        {"runs, end of line, end of bitmap", std::string("\x04\x05\x00\x00\x04\x06\x00\x01", 8), true, true, 8},
        {"ends at its last byte", std::string("\x04\x05\x00\x00\x04\x06", 6), true, true, 8},
        {"literal run padded", std::string("\x00\x03\x01\x02\x03\x00\x00\x01", 8), true, true, 3},
        {"RLE4 literal run", std::string("\x00\x04\x12\x34\x00\x01", 6), false, true, 4},
        {"move within the image", std::string("\x00\x02\x02\x01\x02\x07\x00\x01", 8), true, true, 2},
        {"end of line after the last row", std::string("\x04\x05\x00\x00\x04\x06\x00\x00\x00\x01", 10), true, true, 8},
        {"run past the row", std::string("\x05\x05\x00\x01", 4), true, false, 4},
        {"rows past the image", std::string("\x00\x00\x00\x00\x04\x05\x00\x01", 8), true, false, 0},
        {"move beyond the image", std::string("\x00\x02\x09\x00\x00\x01", 6), true, false, 0},
        {"move cut short", std::string("\x00\x02\x01", 3), true, false, 0},
        {"literal run beyond the data", std::string("\x00\x05\x01\x02", 4), true, false, 0},
        {"RLE4 literal run beyond the data", std::string("\x00\x06\x12", 3), false, false, 0},
        {"a stray last byte", std::string("\x04\x05\x00", 3), true, false, 4},
    };
    // The callback checks that each pixel falls inside the 4 x 2 image and counts it. Damaged data
    // still report the pixels set before the damage; for example, the run past the row expects 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t nPixels = 0;
        // The walk is called with the data, its length, the 8-bit flag, width 4, height 2 and the
        // pixel callback.
        const bool bWhole = CDib::WalkRunLength(reinterpret_cast<const BYTE*>(c.data.data()), c.data.size(), c.b8, 4,
                                                2, [&](ULONGLONG x, ULONGLONG y, unsigned) {
                                                    EXPECT_LT(x, 4u);
                                                    EXPECT_LT(y, 2u);
                                                    ++nPixels;
                                                });
        EXPECT_EQ(c.bWhole, bWhole);
        EXPECT_EQ(c.nPixels, nPixels);
    }
}

}   // namespace
