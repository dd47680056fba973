/*
 * Tests how report logos are found in a data folder, fitted into a box with their aspect kept, and
 * drawn, and how pictures become 24-bit bottom-up bitmaps. Drawing is observed in two ways. A
 * metafile DC is read back for its StretchDIBits records, giving destination rectangles and bitmap
 * formats. A white 32-bit memory page in MM_TWIPS is inspected pixel by pixel. Each test writes
 * logo files under the names the lookup expects into its own temporary folder, so it controls
 * which formats exist. GDI+ tests start GDI+ in SetUp, stop it in TearDown, and use its decoder as
 * the reference for converted pixels.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DamagedPictures.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"
#include "framework/Dc.h"
#include "framework/File.h"
#include "app/Simbrel1View.h"
#include "report/Dib.h"
#include "report/ReportLogos.h"
#include "textlayout/MarkupText.h"
#include "textlayout/TextTable.h"

namespace {

// The destination rectangles of the bitmaps a metafile DC received.
struct CStretchRecorder {
    // Metafile DC kept only in memory; it can be drawn on until Finish closes it.
    CDC dc;
    CStretchRecorder()
    {
        // A null reference DC makes the metafile use the display as its reference device. MM_TWIPS
        // matches the report's drawing, so recorded extents are in twips.
        dc.Attach(::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr));
        dc.SetMapMode(MM_TWIPS);
    }
    // Closes the metafile, so the recorder cannot be drawn on afterwards. Right and bottom carry
    // cx and cy, not corners: a picture at (1000,-500) of 3240 by -1620 twips reads back as
    // {1000,-500,3240,-1620}.
    std::vector<RECT> Finish()   // (x, y, cx, cy) of each StretchDIBits
    {
        std::vector<RECT> result;
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(dc.Detach());
        // The first call, with a null buffer, returns the size in bytes; the second call fills the
        // buffer.
        std::vector<BYTE> bits(::GetEnhMetaFileBits(hMeta, 0, nullptr));
        ::GetEnhMetaFileBits(hMeta, static_cast<UINT>(bits.size()), bits.data());
        ::DeleteEnhMetaFile(hMeta);
        // The walk stops once fewer bytes remain than a record header, so no header is read past
        // the end.
        for (size_t off = 0; off + sizeof(EMR) <= bits.size();) {
            const auto* pRecord = reinterpret_cast<const EMR*>(bits.data() + off);
            if (pRecord->iType == EMR_STRETCHDIBITS) {
                const auto* p = reinterpret_cast<const EMRSTRETCHDIBITS*>(pRecord);
                result.push_back(RECT{p->xDest, p->yDest, p->cxDest, p->cyDest});
            }
            // A zero record size would never advance the offset, so the walk stops here instead of
            // looping forever.
            if (pRecord->nSize == 0)
                break;
            off += pRecord->nSize;
        }
        return result;
    }
};

// A memory DC over 32-bit pixels, in MM_TWIPS with the origin at the top left.
class CPixelPage {
public:
    CPixelPage(int w, int h) : m_w(w), m_h(h)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so pixel row y is device row y, as InkBounds
        // and Pixel index it.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        m_hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_pPixels = static_cast<DWORD*>(pBits);
        // Every pixel starts white with a zero top byte.
        std::fill(m_pPixels, m_pPixels + static_cast<size_t>(w) * h, 0x00FFFFFF);
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        // The old bitmap is kept so the destructor can select it back before the DC and the
        // section are deleted; a bitmap still selected into a DC cannot be deleted.
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
        // In MM_TWIPS the origin stays at the top left and logical y grows upward, so points on
        // the page have negative y.
        m_dc.SetMapMode(MM_TWIPS);
    }
    ~CPixelPage()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
        ::DeleteDC(m_dc.Detach());
        ::DeleteObject(m_hBitmap);
    }
    CDC& Dc() { return m_dc; }
    // Device-pixel bounds of the pixels that are not white.
    RECT InkBounds() const
    {
        // Starts inverted, so a page with no ink returns right = -1, which the blank-page checks
        // rely on. Right and bottom end one past the last inked pixel.
        RECT rc{m_w, m_h, -1, -1};
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if ((m_pPixels[y * m_w + x] & 0xFFFFFF) != 0xFFFFFF) {
                    rc.left = std::min<LONG>(rc.left, x), rc.top = std::min<LONG>(rc.top, y);
                    rc.right = std::max<LONG>(rc.right, x + 1), rc.bottom = std::max<LONG>(rc.bottom, y + 1);
                }
        return rc;
    }
    // Drops the top byte so results compare with plain 0x00RRGGBB values.
    DWORD Pixel(int x, int y) const { return m_pPixels[y * m_w + x] & 0xFFFFFF; }
    // Maps a twip point to device pixels through the DC's current mapping, so expectations follow
    // the screen resolution rather than a fixed scale.
    POINT ToDevice(int x, int y)
    {
        POINT pt{x, y};
        ::LPtoDP(m_dc.GetSafeHdc(), &pt, 1);
        return pt;
    }

private:
    int m_w, m_h;
    HBITMAP m_hBitmap = nullptr;
    DWORD* m_pPixels = nullptr;
    HGDIOBJ m_hOld = nullptr;
    CDC m_dc;
};

class LogoTest : public ::testing::Test {
protected:
    // A fresh temporary folder per test. File names are appended to it directly, so it serves as a
    // path prefix.
    std::wstring m_folder = MakeTempFolder(L"LogoTests");
    CString Folder() const { return CString(m_folder.c_str()); }
    // The bottom lies below the top because twip y grows upward, so CRect(kBox).Height() is -1980.
    static constexpr RECT kBox{1000, -500, 4240, -2480};   // 3240 x 1980 twips
};

TEST_F(LogoTest, NamesAndLookupPreferTheBitmap)
{
    EXPECT_STREQ(L"ReportLogo-Header", GetReportLogoName(0).GetString());
    EXPECT_STREQ(L"ReportLogo-FooterLeft", GetReportLogoName(1).GetString());
    EXPECT_STREQ(L"ReportLogo-FooterCenter", GetReportLogoName(2).GetString());
    EXPECT_STREQ(L"ReportLogo-FooterRight", GetReportLogoName(3).GetString());
    // An index past the last footer falls back to the header name.
    EXPECT_STREQ(L"ReportLogo-Header", GetReportLogoName(7).GetString());

    EXPECT_TRUE(GetReportLogoFile(Folder(), 0).IsEmpty());
    ASSERT_TRUE(WriteSolidMetafile(m_folder + L"ReportLogo-Header.emf", 2000, 1000, RGB(255, 0, 0)));
    // With only the metafile present, the lookup returns it.
    EXPECT_EQ(Folder() + L"ReportLogo-Header.emf", GetReportLogoFile(Folder(), 0));
    ASSERT_TRUE(WriteBytes(m_folder + L"ReportLogo-Header.bmp", SolidBitmap(4, 2, 0, 0, 255)));
    // With both files present, the bitmap is returned ahead of the metafile.
    EXPECT_EQ(Folder() + L"ReportLogo-Header.bmp", GetReportLogoFile(Folder(), 0));
    // Asking for one format names only that file, even while the other exists; a missing file of
    // that format gives an empty string.
    EXPECT_EQ(Folder() + L"ReportLogo-Header.emf", GetReportLogoPath(Folder(), kLogoFormatEmf, 0));
    EXPECT_TRUE(GetReportLogoPath(Folder(), kLogoFormatBmp, 1).IsEmpty());

    // With both present the bitmap is drawn.
    CStretchRecorder recorder;
    const CSize size = DrawReportLogo(&recorder.dc, CRect(kBox), Folder(), 0);
    // The 4 by 2 bitmap is 2:1, so the 3240 width limits it and its height is 3240 / 2 = 1620. The
    // height is negative because the picture extends downward in twips.
    EXPECT_EQ(CSize(3240, -1620), size);
    const std::vector<RECT> drawn = recorder.Finish();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(1000, drawn[0].left);
    EXPECT_EQ(-500, drawn[0].top);
    EXPECT_EQ(3240, drawn[0].right);
    EXPECT_EQ(-1620, drawn[0].bottom);

    // No logo: nothing drawn, nothing to make room for.
    CStretchRecorder none;
    // Index 2 has no file of either format.
    EXPECT_EQ(CSize(0, 0), DrawReportLogo(&none.dc, CRect(kBox), Folder(), 2));
    EXPECT_TRUE(none.Finish().empty());
}

TEST_F(LogoTest, BitmapFitsTheBoxWithItsAspectKept)
{
    struct Case { CSize image; CSize expected; };
    // Width-limited: 400x200 gives 3240 by 1620. Height-limited: 100x300 at the full 1980 height
    // is 1980 / 3 = 660 wide. Exact fit: 3240x1980 is unchanged.
    for (const Case& c : {Case{CSize(400, 200), CSize(3240, -1620)}, Case{CSize(100, 300), CSize(660, -1980)},
                          Case{CSize(3240, 1980), CSize(3240, -1980)}}) {
        // FitBmpLogo computes the size without drawing. DrawBmpLogo must return the same size and
        // record it as the StretchDIBits extents.
        EXPECT_EQ(c.expected, FitBmpLogo(c.image, CRect(kBox)));
        // The same file name is rewritten on each pass, so each recorder sees only the current
        // image.
        const std::wstring path = m_folder + L"fit.bmp";
        ASSERT_TRUE(WriteBytes(path, SolidBitmap(c.image.cx, c.image.cy, 0, 0, 0)));
        CStretchRecorder recorder;
        EXPECT_EQ(c.expected, DrawBmpLogo(&recorder.dc, CRect(kBox), CString(path.c_str())));
        const std::vector<RECT> drawn = recorder.Finish();
        ASSERT_EQ(1u, drawn.size());
        EXPECT_EQ(c.expected.cx, drawn[0].right);
        EXPECT_EQ(c.expected.cy, drawn[0].bottom);
    }
}

TEST_F(LogoTest, UnreadableBitmapDrawsNothingButKeepsTheBoxWidth)
{
    std::string damaged = SolidBitmap(4, 4, 0, 0, 0);
    Put<LONG>(damaged, 18, 0);   // zero width: a = h / w would divide by zero
    const std::wstring path = m_folder + L"ReportLogo-Header.bmp";
    for (const std::string& bytes : {damaged, damaged.substr(0, 40), std::string("GIF89a-not-a-bitmap")}) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        CStretchRecorder recorder;
        CString strProblem;
        // Every kind of unreadable file must set a problem text and draw nothing. It still returns
        // the box width with zero height, so what follows is placed as if the box were used.
        EXPECT_EQ(CSize(3240, 0), DrawReportLogo(&recorder.dc, CRect(kBox), Folder(), 0, &strProblem));
        EXPECT_FALSE(strProblem.IsEmpty());
        EXPECT_TRUE(recorder.Finish().empty());
    }
}

// The view's logo operations read its data folder and keep the first
// problem of a job for its end.
TEST_F(LogoTest, ViewLogoOperationsUseTheDataFolderAndKeepTheFirstProblem)
{
    CSimbrel1View view;
    // The view's overloads take no folder; they read m_strDataFolder, set here to the fixture
    // folder.
    view.m_strDataFolder = Folder();
    EXPECT_TRUE(view.GetReportLogoFile(kLogoHeader).IsEmpty());
    const std::wstring path = m_folder + L"ReportLogo-Header.bmp";
    ASSERT_TRUE(WriteBytes(path, SolidBitmap(40, 20, 0, 90, 170)));
    EXPECT_EQ(view.GetReportLogoFile(kLogoHeader), CString(path.c_str()));
    EXPECT_EQ(view.GetReportLogoPath(kLogoFormatBmp, kLogoHeader), CString(path.c_str()));
    EXPECT_TRUE(view.GetReportLogoPath(kLogoFormatEmf, kLogoHeader).IsEmpty());
    {
        CStretchRecorder recorder;
        // 40 by 20 is 2:1, giving the same 3240 by -1620 as the free function.
        EXPECT_EQ(CSize(3240, -1620), view.DrawReportLogo(&recorder.dc, CRect(kBox), kLogoHeader));
        EXPECT_EQ(1u, recorder.Finish().size());
    }
    EXPECT_TRUE(view.m_strReportLogoProblem.IsEmpty());

    // Overwriting the same name with non-bitmap bytes makes the next draw through the view fail.
    ASSERT_TRUE(WriteBytes(path, std::string("GIF89a-not-a-bitmap")));
    CStretchRecorder recorder;
    EXPECT_EQ(CSize(3240, 0), view.DrawReportLogo(&recorder.dc, CRect(kBox), kLogoHeader));
    const CString strFirst = view.m_strReportLogoProblem;
    EXPECT_FALSE(strFirst.IsEmpty());
    const std::wstring other = m_folder + L"other.bmp";
    ASSERT_TRUE(WriteBytes(other, std::string("BMtruncated")));
    // A second failure, through another method, must not replace the first problem text.
    EXPECT_EQ(CSize(3240, 0), view.DrawBmpLogo(&recorder.dc, CRect(kBox), CString(other.c_str())));
    EXPECT_EQ(view.m_strReportLogoProblem, strFirst);
    EXPECT_TRUE(recorder.Finish().empty());
}

TEST_F(LogoTest, MetafileFitsTheBoxAndDamagedOnesDrawNothing)
{
    // Metafile sizes come back with a positive height, unlike bitmaps. 2000x1000 fills the width.
    // 1000x3000 is held to 1980 tall and 660 wide. A zero width leaves nothing to draw.
    EXPECT_EQ(CSize(3240, 1620), FitEmfLogo(CSize(2000, 1000), CRect(kBox)));
    EXPECT_EQ(CSize(660, 1980), FitEmfLogo(CSize(1000, 3000), CRect(kBox)));
    EXPECT_EQ(CSize(0, 0), FitEmfLogo(CSize(0, 1000), CRect(kBox)));

    const std::wstring path = m_folder + L"logo.emf";
    ASSERT_TRUE(WriteSolidMetafile(path, 2000, 1000, RGB(255, 0, 0)));
    CPixelPage page(400, 300);
    const CRect rcBox(150, -150, 3150, -3150);   // 3000 twips square
    // In a 3000 twip square, the 2:1 metafile is 3000 wide and 1500 tall, so its ink should span
    // (150,-150) to (3150,-1650).
    EXPECT_EQ(CSize(3000, 1500), DrawEmfLogo(&page.Dc(), rcBox, CString(path.c_str())));
    const POINT topLeft = page.ToDevice(150, -150);
    const POINT bottomRight = page.ToDevice(3150, -1650);
    const RECT ink = page.InkBounds();
    // One pixel is allowed for rounding when twips are mapped to pixels.
    EXPECT_NEAR(topLeft.x, ink.left, 1);
    EXPECT_NEAR(topLeft.y, ink.top, 1);
    EXPECT_NEAR(bottomRight.x, ink.right, 1);
    EXPECT_NEAR(bottomRight.y, ink.bottom, 1);
    // The middle of the ink must be the metafile's red; a 32-bit DIB pixel holds red in bits 16 to
    // 23, so RGB(255,0,0) reads as 0x00FF0000.
    EXPECT_EQ(0x00FF0000u, page.Pixel((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2));

    // Not a metafile, and a metafile whose frame is empty.
    ASSERT_TRUE(WriteBytes(m_folder + L"bad.emf", "not a metafile at all, just some bytes"));
    std::string flat = ReadBytes(path);
    // The header must reach past the frame fields before they are overwritten.
    ASSERT_GT(flat.size(), 40u);
    Put<LONG>(flat, 24, 0), Put<LONG>(flat, 32, 0);   // rclFrame left and right
    ASSERT_TRUE(WriteBytes(m_folder + L"flat.emf", flat));
    // Each name gets a fresh blank page; right = -1 from InkBounds means no pixel changed.
    for (const wchar_t* pszName : {L"bad.emf", L"flat.emf", L"missing.emf"}) {
        CPixelPage blank(100, 100);
        EXPECT_EQ(CSize(0, 0), DrawEmfLogo(&blank.Dc(), rcBox, CString((m_folder + pszName).c_str()))) << pszName;
        EXPECT_EQ(-1, blank.InkBounds().right) << pszName;
    }
}

// The record types of a metafile, and the bit count and compression of
// each bitmap it stretches.
struct CMetafileContent {
    // The type of every record in order, later counted against a page with nothing drawn.
    std::vector<DWORD> types;
    // biBitCount and biCompression of each StretchDIBits source bitmap.
    std::vector<std::pair<WORD, DWORD>> bitmaps;
};

CMetafileContent ReadMetafile(HENHMETAFILE hMeta)
{
    CMetafileContent content;
    std::vector<BYTE> bits(::GetEnhMetaFileBits(hMeta, 0, nullptr));
    ::GetEnhMetaFileBits(hMeta, static_cast<UINT>(bits.size()), bits.data());
    for (size_t off = 0; off + sizeof(EMR) <= bits.size();) {
        const auto* pRecord = reinterpret_cast<const EMR*>(bits.data() + off);
        content.types.push_back(pRecord->iType);
        if (pRecord->iType == EMR_STRETCHDIBITS) {
            const auto* p = reinterpret_cast<const EMRSTRETCHDIBITS*>(pRecord);
            // offBmiSrc counts from the start of the record, not of the metafile, hence off is
            // added.
            const auto* pInfo = reinterpret_cast<const BITMAPINFOHEADER*>(bits.data() + off + p->offBmiSrc);
            content.bitmaps.emplace_back(pInfo->biBitCount, pInfo->biCompression);
        }
        if (pRecord->nSize == 0)
            break;
        off += pRecord->nSize;
    }
    return content;
}

// Each picture of the table as the header logo in the data folder (JPEG and
// TIFF bytes under the bitmap's name), drawn onto a page metafile as the
// preview and the PDF draw it: sound bitmaps arrive as 24 bits (or the 16
// and 32 they had), never as palette or run-length ones; a bitmap that
// cannot be read draws nothing and leaves one problem; a damaged metafile
// draws nothing and is never played.
TEST_F(LogoTest, EachPictureOfTheTableDrawsOntoAPageMetafileOrNothing)
{
    // The records of a page on which nothing is drawn.
    size_t nEmptyPage = 0;
    {
        CDC dc;
        dc.Attach(::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr));
        dc.SetMapMode(MM_TWIPS);
        EXPECT_EQ(DrawReportLogo(&dc, CRect(kBox), Folder(), kLogoHeader), CSize(0, 0));
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(dc.Detach());
        // The records of a page with no logo form the baseline: any extra record means something
        // was drawn.
        nEmptyPage = ReadMetafile(hMeta).types.size();
        ::DeleteEnhMetaFile(hMeta);
    }
    for (const DamagedPicture& picture : DamagedPictures()) {
        const std::string name(picture.name.begin(), picture.name.end());
        SCOPED_TRACE(name);
        // Only the extension decides the name the bytes go under; every non-metafile picture, JPEG
        // and TIFF included, is written under the bitmap's name.
        const bool bMetafile = picture.name.substr(picture.name.rfind(L'.')) == L".emf";
        const bool bBitmap = picture.name.substr(picture.name.rfind(L'.')) == L".bmp";
        ::DeleteFileW((m_folder + L"ReportLogo-Header.bmp").c_str());
        ::DeleteFileW((m_folder + L"ReportLogo-Header.emf").c_str());
        // Both names were deleted just before, so exactly one logo file exists and the lookup
        // cannot pick up a leftover from the previous picture.
        ASSERT_TRUE(WriteBytes(m_folder + (bMetafile ? L"ReportLogo-Header.emf" : L"ReportLogo-Header.bmp"),
                               picture.bytes));
        CDC dc;
        dc.Attach(::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr));
        dc.SetMapMode(MM_TWIPS);
        CString strProblem;
        const CSize size = DrawReportLogo(&dc, CRect(kBox), Folder(), kLogoHeader, &strProblem);
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(dc.Detach());
        ASSERT_NE(hMeta, nullptr);
        const CMetafileContent content = ReadMetafile(hMeta);
        ::DeleteEnhMetaFile(hMeta);
        // Any bitmap that reaches the page must have 16 or more bits and be uncompressed or
        // bit-field, whatever the picture's outcome.
        for (const auto& bitmap : content.bitmaps) {
            EXPECT_GE(bitmap.first, 16) << "no palette bitmap reaches the page";
            EXPECT_TRUE(bitmap.second == BI_RGB || bitmap.second == BI_BITFIELDS) << "no run-length bitmap";
        }
        // Drawn means the page has more records than the empty baseline.
        const bool bDrawn = content.types.size() > nEmptyPage;
        if (bMetafile) {
            // A metafile is drawn exactly when the table marks it imported, never reports a
            // problem, and has a positive width only when drawn.
            EXPECT_EQ(bDrawn, picture.outcome == DamagedPicture::kImported);
            EXPECT_TRUE(strProblem.IsEmpty());
            EXPECT_EQ(size.cx > 0, bDrawn);
            continue;
        }
        // An importable bitmap becomes exactly one StretchDIBits with no problem reported.
        if (bBitmap && picture.outcome == DamagedPicture::kImported) {
            EXPECT_EQ(content.bitmaps.size(), 1u);
            EXPECT_TRUE(strProblem.IsEmpty());
        }
        // For any non-metafile picture, no bitmap record means failure. The failure must be
        // reported and must still reserve the box width.
        if (content.bitmaps.empty()) {
            EXPECT_FALSE(strProblem.IsEmpty()) << "a bitmap that cannot be read is told";
            EXPECT_EQ(size, CSize(3240, 0)) << "the letterhead still moves right of the box";
        }
    }
}

// Palette and run-length bitmaps made 24-bit keep their pixels: both drawn
// by the system onto white memory pages give the same pixels (run-length
// pixels the data skip stay white).
TEST(DibConversion, PaletteAndRunLengthBitmapsKeepTheirPixelsAsTwentyFourBits)
{
    // Draws a DIB at its own size onto a top-down 32-bit white page and returns the pixels, so two
    // DIBs in different formats can be compared pixel for pixel. If the section cannot be made, it
    // returns all zeros.
    auto drawOnWhite = [](const CDib& dib) {
        const CSize size = dib.GetImageSize();
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = size.cx;
        bmi.bmiHeader.biHeight = -size.cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        std::vector<DWORD> pixels(static_cast<size_t>(size.cx) * size.cy, 0);
        if (hBitmap == nullptr)
            return pixels;
        std::fill(static_cast<DWORD*>(pBits), static_cast<DWORD*>(pBits) + pixels.size(), 0x00FFFFFFu);
        HDC hDC = ::CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
        ::StretchDIBits(hDC, 0, 0, size.cx, size.cy, 0, 0, size.cx, size.cy, dib.GetBits(),
                        reinterpret_cast<const BITMAPINFO*>(dib.GetHeader()), DIB_RGB_COLORS, SRCCOPY);
        ::GdiFlush();
        // The GdiFlush just before makes sure batched GDI drawing has reached the section's memory
        // before it is copied.
        std::memcpy(pixels.data(), pBits, pixels.size() * 4);
        ::SelectObject(hDC, hOld);
        ::DeleteDC(hDC);
        ::DeleteObject(hBitmap);
        // The top byte is dropped so only colour is compared.
        for (DWORD& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    };
    const std::wstring folder = MakeTempFolder(L"DibConversion");
    int nChecked = 0;
    for (const DamagedPicture& picture : DamagedPictures()) {
        if (picture.name.substr(picture.name.rfind(L'.')) != L".bmp" || picture.outcome != DamagedPicture::kImported)
            continue;
        SCOPED_TRACE(std::string(picture.name.begin(), picture.name.end()));
        const std::wstring path = folder + picture.name;
        ASSERT_TRUE(WriteBytes(path, picture.bytes));
        // Both are read from the same file; only converted is changed, so original stays the
        // reference.
        CDib original, converted;
        for (CDib* pDib : {&original, &converted}) {
            CFile file;
            ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
            ASSERT_TRUE(pDib->ReadFromFile(&file));
        }
        // Pictures already in a direct-colour format are outside this check.
        if (!original.IsPaletteOrRunLength())
            continue;
        // The system's decoder of run-length data is the reference only for
        // data that stay within the image.
        if (picture.name.find(L"wild") != std::wstring::npos)
            continue;
        // After conversion, the header must describe an uncompressed, bottom-up 24-bit bitmap of
        // the original's size.
        ASSERT_TRUE(converted.ConvertToTrueColour());
        EXPECT_FALSE(converted.IsPaletteOrRunLength());
        EXPECT_EQ(converted.GetHeader()->biBitCount, 24);
        EXPECT_EQ(converted.GetHeader()->biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_GT(converted.GetHeader()->biHeight, 0);
        EXPECT_EQ(converted.GetImageSize(), original.GetImageSize());
        EXPECT_EQ(drawOnWhite(converted), drawOnWhite(original));
        ++nChecked;
    }
    // The count makes the test fail, rather than pass silently, if the table loses its palette
    // cases.
    EXPECT_EQ(nChecked, 6) << "1, 4 and 8 bits, top-down 8 bits, RLE8 and RLE4";

    // Damaged run-length data end the decoding; what they reached is kept.
    CDib wild;
    CFile file;
    const std::wstring path = folder + L"wild.bmp";
    for (const DamagedPicture& picture : DamagedPictures()) {
        // Only this entry of the table is written; the loop just finds it by name.
        if (picture.name == L"rle8-wild-runs.bmp") {
            ASSERT_TRUE(WriteBytes(path, picture.bytes));
        }
    }
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    ASSERT_TRUE(wild.ReadFromFile(&file));
    // Conversion must succeed on damaged runs, keeping what was decoded before them.
    ASSERT_TRUE(wild.ConvertToTrueColour());
    // The first run (colour 7) fills the bottom row and stops at its end.
    const RGBQUAD expected{BYTE(7 * 53), BYTE(7 * 91), BYTE(7 * 37), 0};
    // 24-bit rows are stored bottom-up, so the first stored row is the image's bottom row, each
    // pixel blue, green, red.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(wild.GetBits()[3 * x], expected.rgbBlue) << x;
        EXPECT_EQ(wild.GetBits()[3 * x + 1], expected.rgbGreen) << x;
        EXPECT_EQ(wild.GetBits()[3 * x + 2], expected.rgbRed) << x;
    }
    // GetRowSize() skips to the first byte of the next stored row, which must still be white.
    EXPECT_EQ(wild.GetBits()[wild.GetRowSize()], 0xFF) << "the top row was never reached: white";
}

// Each pixel of the converted bitmap against what GDI+ decodes from the file.
void ExpectPixelsOfTheDecoder(const CDib& dib, const std::wstring& path)
{
    // GDI+ decodes the file independently. Its rows run top-down, so its row i is compared with
    // stored row h - 1 - i.
    Gdiplus::Bitmap picture(path.c_str(), FALSE);
    ASSERT_EQ(Gdiplus::Ok, picture.GetLastStatus());
    const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    ASSERT_EQ(CSize(w, h), dib.GetImageSize());
    ASSERT_EQ(24, dib.GetHeader()->biBitCount);
    ASSERT_GT(dib.GetHeader()->biHeight, 0);   // bottom-up
    const int nRow = dib.GetRowSize();
    // DIB rows are aligned to 4 bytes.
    ASSERT_EQ(0, nRow % 4);
    for (int i = 0; i < h; ++i) {
        const BYTE* pRow = dib.GetBits() + static_cast<size_t>(h - 1 - i) * nRow;
        for (int j = 0; j < w; ++j) {
            Gdiplus::Color colour;
            picture.GetPixel(j, i, &colour);
            ASSERT_EQ(colour.GetB(), pRow[3 * j]) << i << "," << j;
            ASSERT_EQ(colour.GetG(), pRow[3 * j + 1]) << i << "," << j;
            ASSERT_EQ(colour.GetR(), pRow[3 * j + 2]) << i << "," << j;
        }
        // The bytes after the 3*w pixel bytes are padding and must be zero.
        for (int k = 3 * w; k < nRow; ++k)
            ASSERT_EQ(0, pRow[k]) << "padding of row " << i;
    }
}

class GdiplusTest : public LogoTest {
protected:
    void SetUp() override
    {
        // Every GDI+ object is a local of a test body, so it is destroyed before TearDown shuts
        // GDI+ down.
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_nToken, &input, nullptr));
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_nToken); }
    ULONG_PTR m_nToken = 0;
};

TEST_F(GdiplusTest, ConvertedPicturesAreBottomUpTwentyFourBitsWithThePixelsOfTheDecoder)
{
    // 5 x 3 pixels: rows of 15 bytes padded to 16.
    std::vector<WORD> rgb8, grey8, rgb16;
    // Sample i belongs to pixel i in reading order, top row first. Colour pictures have three
    // channels and grey has one; the 16-bit samples spread across the full range.
    for (int i = 0; i < 15; ++i) {
        rgb8.insert(rgb8.end(), {WORD(17 * i), WORD(255 - 9 * i), WORD((i * 37) & 0xFF)});
        grey8.push_back(WORD(i * 17));
        rgb16.insert(rgb16.end(), {WORD(i * 4000), WORD(65535 - i * 3000), WORD(i * 257)});
    }
    struct Fixture { const wchar_t* name; std::string bytes; };
    std::vector<Fixture> fixtures = {
        {L"rgb.tif", MakeTiff(5, 3, 3, 8, rgb8)},
        {L"grey.tif", MakeTiff(5, 3, 1, 8, grey8)},
        {L"deep.tif", MakeTiff(5, 3, 3, 16, rgb16)},
        {L"photo24.bmp", SolidBitmap(5, 3, 10, 200, 30)},
    };
    // The JPEG is added after this loop; its entry has no bytes because WriteJpeg makes the file,
    // and writing it here would overwrite that file.
    for (const Fixture& f : fixtures)
        ASSERT_TRUE(WriteBytes(m_folder + f.name, f.bytes));
    {
        // A JPEG made with the platform's own encoder.
        ASSERT_TRUE(WriteJpeg(m_folder + L"photo.jpg", 7, 5));
        fixtures.push_back({L"photo.jpg", {}});
    }

    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(std::string(f.name, f.name + wcslen(f.name)));
        const std::wstring path = m_folder + f.name;
        CDib dib;
        // The false flag keeps the result in memory without writing a .bmp.
        ASSERT_TRUE(ConvertImageToDib(CString(path.c_str()), &dib, false));
        ExpectPixelsOfTheDecoder(dib, path);
    }

    // The TIFF's own samples arrive unchanged (8 bits; 16 bits keep their high byte).
    CDib rgb;
    ASSERT_TRUE(ConvertImageToDib(CString((m_folder + L"rgb.tif").c_str()), &rgb, false));
    // Row 1, column 1 is sample i = 1*5+1 = 6, whose red is 17*6 = 102. Its stored row starts at
    // 16*1, and red is the third byte of the pixel, at 3*1+2.
    EXPECT_EQ(17 * 6, rgb.GetBits()[16 * 1 + 3 * 1 + 2]);   // row 1 from the top is row 1 from the bottom of 3

    // Saved beside the source as ".bmp", and read back the same.
    const std::wstring jpg = m_folder + L"photo.jpg";
    // With a null DIB and the save flag, the result goes only to photo.bmp beside the source.
    ASSERT_TRUE(ConvertImageToDib(CString(jpg.c_str()), nullptr, true));
    CDib back;
    CFile file;
    ASSERT_TRUE(file.Open((m_folder + L"photo.bmp").c_str(), CFile::modeRead | CFile::shareDenyWrite));
    ASSERT_TRUE(back.ReadFromFile(&file));
    ExpectPixelsOfTheDecoder(back, jpg);
}

TEST_F(GdiplusTest, PictureThatCannotBeLoadedWritesNoBitmap)
{
    const std::wstring path = m_folder + L"broken.jpg";
    // The bytes start like a JPEG but cannot be decoded.
    ASSERT_TRUE(WriteBytes(path, "\xFF\xD8\xFF garbage, not a picture"));
    CDib dib;
    EXPECT_FALSE(ConvertImageToDib(CString(path.c_str()), &dib, true));
    // A failed conversion leaves the DIB empty and writes no .bmp beside the picture.
    EXPECT_EQ(nullptr, dib.GetHeader());
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus((m_folder + L"broken.bmp").c_str(), status));
    // A file that does not exist fails the same way.
    EXPECT_FALSE(ConvertImageToDib(CString((m_folder + L"absent.tif").c_str()), &dib, true));
    EXPECT_FALSE(CFile::GetStatus((m_folder + L"absent.bmp").c_str(), status));
}

// A page head of each logo kind, a few mark-up lines and a table, drawn in
// twips on a memory page and saved as PNG for a person to look at (in
// VUDADAR_SCREENS when set, else the test's temporary folder).
TEST_F(GdiplusTest, SamplePageOfLogosMarkupAndTableForAPerson)
{
    // A 40 by 20 gradient: red follows the column and green follows the row.
    std::vector<WORD> rgb8;
    for (int i = 0; i < 40 * 20; ++i)
        rgb8.insert(rgb8.end(), {WORD((i % 40) * 6), WORD((i / 40) * 12), WORD(128)});
    ASSERT_TRUE(WriteBytes(m_folder + L"logo.tif", MakeTiff(40, 20, 3, 8, rgb8)));
    // Converting with the save flag makes logo.bmp beside the TIFF, used for the second box.
    ASSERT_TRUE(ConvertImageToDib(CString((m_folder + L"logo.tif").c_str()), nullptr, true));
    ASSERT_TRUE(WriteBytes(m_folder + L"plain.bmp", SolidBitmap(30, 30, 0, 120, 200)));
    ASSERT_TRUE(WriteSolidMetafile(m_folder + L"logo.emf", 3000, 1000, RGB(200, 30, 30)));

    CPixelPage page(800, 520);   // 96 dpi: 15 twips a pixel
    CDC& dc = page.Dc();
    const CString paths[] = {CString((m_folder + L"plain.bmp").c_str()), CString((m_folder + L"logo.bmp").c_str()),
                             CString((m_folder + L"logo.emf").c_str())};
    for (int i = 0; i < 3; ++i) {
        // Three boxes of 3240 by 1500 twips, placed 3600 apart along the top.
        const CRect rcBox(300 + 3600 * i, -300, 300 + 3600 * i + 3240, -300 - 1500);
        const CSize size = i < 2 ? DrawBmpLogo(&dc, rcBox, paths[i]) : DrawEmfLogo(&dc, rcBox, paths[i]);
        EXPECT_GT(size.cx, 0) << i;
        // Bitmap heights come back negative and metafile heights positive, so the absolute value
        // finds the picture's middle either way.
        const POINT centre = page.ToDevice(rcBox.left + size.cx / 2, rcBox.top - std::abs(size.cy) / 2);
        EXPECT_NE(0xFFFFFFu, page.Pixel(centre.x, centre.y)) << i;
    }
    CFont font;
    font.CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
    CMarkupText markup;
    markup.DrawMultiLine(&dc, CRect(300, -2100, 11000, -2400), &font,
                         L"\\boldq \\sub50 \\reg= 1234 m\\super3 \\reg/h\\n\\colredn\\sub50 \\reg= 3.1 h\\super-1 \\reg"
                         L"\\n\\italcentred line",
                         CMarkupText::kAlignLeft);
    CTextTable table;
    table.m_rcArea = CRect(300, -3300, 11700, -7000);
    table.m_nRows = 3;
    table.m_nColumns = 3;
    table.m_pTitleFont = &font;
    table.m_pCellFont = &font;
    table.m_strTitle = L"\\boldBuilding information";
    // The test requires Allocate to return 1 before any cell is set.
    ASSERT_EQ(1, table.Allocate());
    table.SetCell(0, 0, 0, L"Volume", TRUE, 0, 1);
    table.SetCell(0, 1, 0, L"V\\sub50", FALSE, 1, 0);
    table.SetCell(0, 2, 0, L"512 m\\super3", FALSE, 2, 0);
    table.SetCell(1, 0, 0, L"Floor area", TRUE, 0, 1);
    table.SetCell(1, 2, 0, L"180 m\\super2", FALSE, 2, 0);
    // Draw returns the y in twips where the table ended, below the top of its area.
    const int nBottom = table.Draw(&dc);
    EXPECT_LT(nBottom, -3300);
    const RECT ink = page.InkBounds();
    // The lowest ink must reach the table's reported bottom, within two pixels.
    EXPECT_GT(ink.bottom, page.ToDevice(0, nBottom).y - 2);

    const std::wstring folder = FolderFromEnvironment(L"VUDADAR_SCREENS", L"LogoTests");
    const CLSID pngClsid = GetEncoderClsid(L"image/png");
    // The page's DIB section is taken from the DC, where it is selected, so the saved image is
    // what was drawn.
    HBITMAP hBitmap = static_cast<HBITMAP>(::GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP));
    Gdiplus::Bitmap image(hBitmap, nullptr);
    EXPECT_EQ(Gdiplus::Ok, image.Save((folder + L"report-logos-markup-table.png").c_str(), &pngClsid, nullptr));
}

}   // namespace
