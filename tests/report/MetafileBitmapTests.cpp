#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DamagedPictures.h"
#include "tests/support/TestSupport.h"
#include "framework/Dc.h"
#include "report/ReportLogos.h"

namespace {

// A white 32-bit memory page in MM_TWIPS, origin at its top left.
class CWhitePage {
public:
    static constexpr int kWidth = 320, kHeight = 200;
    CWhitePage()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = kWidth;
        bmi.bmiHeader.biHeight = -kHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        m_hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_pPixels = static_cast<DWORD*>(pBits);
        std::fill(m_pPixels, m_pPixels + kWidth * kHeight, 0x00FFFFFFu);
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
        m_dc.SetMapMode(MM_TWIPS);
    }
    ~CWhitePage()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
        ::DeleteDC(m_dc.Detach());
        ::DeleteObject(m_hBitmap);
    }
    CWhitePage(const CWhitePage&) = delete;
    CWhitePage& operator=(const CWhitePage&) = delete;
    CDC& Dc() { return m_dc; }
    std::vector<DWORD> Pixels() const
    {
        ::GdiFlush();
        std::vector<DWORD> pixels(m_pPixels, m_pPixels + kWidth * kHeight);
        for (DWORD& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    size_t Ink() const
    {
        const std::vector<DWORD> pixels = Pixels();
        return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](DWORD p) { return p != 0xFFFFFF; }));
    }

private:
    HBITMAP m_hBitmap = nullptr;
    DWORD* m_pPixels = nullptr;
    HGDIOBJ m_hOld = nullptr;
    CDC m_dc;
};

// The header of the first bitmap of each record of a page metafile that
// carries one in its colours.
std::vector<BITMAPINFOHEADER> PageBitmaps(const std::vector<BYTE>& bytes)
{
    std::vector<BITMAPINFOHEADER> headers;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        DWORD nType = 0, nSize = 0;
        std::memcpy(&nType, &bytes[at], 4);
        std::memcpy(&nSize, &bytes[at + 4], 4);
        size_t nField = 0;
        switch (nType) {
        case EMR_STRETCHDIBITS: nField = offsetof(EMRSTRETCHDIBITS, offBmiSrc); break;
        case EMR_SETDIBITSTODEVICE: nField = offsetof(EMRSETDIBITSTODEVICE, offBmiSrc); break;
        case EMR_BITBLT: nField = offsetof(EMRBITBLT, offBmiSrc); break;
        case EMR_STRETCHBLT: nField = offsetof(EMRSTRETCHBLT, offBmiSrc); break;
        case EMR_MASKBLT: nField = offsetof(EMRMASKBLT, offBmiSrc); break;
        case EMR_ALPHABLEND: nField = offsetof(EMRALPHABLEND, offBmiSrc); break;
        case EMR_TRANSPARENTBLT: nField = offsetof(EMRTRANSPARENTBLT, offBmiSrc); break;
        case EMR_CREATEDIBPATTERNBRUSHPT: nField = offsetof(EMRCREATEDIBPATTERNBRUSHPT, offBmi); break;
        default: break;
        }
        if (nField != 0 && nField + 8 <= nSize) {
            DWORD offBmi = 0, cbBmi = 0;
            std::memcpy(&offBmi, &bytes[at + nField], 4);
            std::memcpy(&cbBmi, &bytes[at + nField + 4], 4);
            if (cbBmi >= sizeof(BITMAPINFOHEADER) && offBmi + cbBmi <= nSize) {
                BITMAPINFOHEADER header{};
                std::memcpy(&header, &bytes[at + offBmi], sizeof header);
                headers.push_back(header);
            }
        }
        if (nSize < 8)
            break;
        at += nSize;
    }
    return headers;
}

class MetafileBitmapTest : public ::testing::Test {
protected:
    std::wstring m_folder = MakeTempFolder(L"MetafileBitmapTests");
    CString Folder() const { return CString(m_folder.c_str()); }
    static constexpr RECT kBox{200, -200, 3440, -2180};   // 3240 x 1980 twips

    void PlaceLogo(const std::string& bytes)
    {
        ::DeleteFileW((m_folder + L"ReportLogo-Header.bmp").c_str());
        ASSERT_TRUE(WriteBytes(m_folder + L"ReportLogo-Header.emf", bytes));
    }
    // The records of a page metafile the header logo is drawn on, as the
    // preview and the PDF draw it.
    std::vector<BYTE> DrawOnPageMetafile(CSize& size)
    {
        CDC dc;
        dc.Attach(::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr));
        dc.SetMapMode(MM_TWIPS);
        size = DrawReportLogo(&dc, CRect(kBox), Folder(), kLogoHeader);
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(dc.Detach());
        std::vector<BYTE> bytes(::GetEnhMetaFileBits(hMeta, 0, nullptr));
        ::GetEnhMetaFileBits(hMeta, static_cast<UINT>(bytes.size()), bytes.data());
        ::DeleteEnhMetaFile(hMeta);
        return bytes;
    }
};

// Each metafile of the table, sound or damaged in a bitmap one of its
// records carries, as the header logo: a sound one passes the check and is
// drawn, on a memory page and on a page metafile, where no palette or
// run-length bitmap arrives (the system's recording hangs or fails on
// them); a damaged one is refused by the check that the letterhead's import
// also makes, with its reason, and nothing of it is played.
TEST_F(MetafileBitmapTest, EachBitmapInARecordIsCheckedBeforeTheMetafileIsPlayed)
{
    CSize emptySize;
    const size_t nEmptyPage = DrawOnPageMetafile(emptySize).size();

    const std::vector<DamagedPicture> table = MetafileBitmapPictures();
    for (const DamagedPicture& picture : table) {
        SCOPED_TRACE(std::string(picture.name.begin(), picture.name.end()));
        const bool bSound = picture.outcome == DamagedPicture::kImported;
        CString strReason;
        EXPECT_EQ(bSound, CheckMetafile(reinterpret_cast<const BYTE*>(picture.bytes.data()), picture.bytes.size(),
                                        &strReason))
            << strReason.GetString();
        EXPECT_EQ(bSound, strReason.IsEmpty()) << "a refusal says why";

        PlaceLogo(picture.bytes);
        CWhitePage page;
        const CSize size = DrawReportLogo(&page.Dc(), CRect(kBox), Folder(), kLogoHeader);
        // Wine's player leaves transparent and masked blits out of a memory
        // page (they still reach the page metafile below).
        const bool bPlayedByWine = picture.name.rfind(L"transparentblt", 0) != 0 &&
                                   picture.name.rfind(L"maskblt", 0) != 0;
        if (bPlayedByWine || !bSound) {
            EXPECT_EQ(bSound, page.Ink() > 0) << "drawn on the page";
        }
        EXPECT_EQ(bSound ? FitEmfLogo(CSize(1000, 500), CRect(kBox)) : CSize(0, 0), size);

        CSize pageSize;
        const std::vector<BYTE> pageBytes = DrawOnPageMetafile(pageSize);
        EXPECT_EQ(size, pageSize);
        EXPECT_EQ(bSound, pageBytes.size() > nEmptyPage) << "drawn on the page metafile";
        for (const BITMAPINFOHEADER& header : PageBitmaps(pageBytes)) {
            EXPECT_TRUE(header.biBitCount != 4 && header.biBitCount != 8) << header.biBitCount;
            EXPECT_TRUE(header.biCompression != BI_RLE8 && header.biCompression != BI_RLE4);
        }
    }
    EXPECT_GE(std::count_if(table.begin(), table.end(),
                            [](const DamagedPicture& p) { return p.outcome == DamagedPicture::kRefused; }),
              30);
}

// The palette and run-length bitmaps of sound metafiles, made 24-bit ones
// before the metafile is played, draw the same pixels as the metafile
// played as it is onto a memory page (which the system can take).
TEST_F(MetafileBitmapTest, ConvertedBitmapsDrawThePixelsOfTheMetafileAsItIs)
{
    int nCompared = 0;
    for (const DamagedPicture& picture : MetafileBitmapPictures()) {
        const std::wstring& name = picture.name;
        const bool bConverted = name.find(L"-8.") != std::wstring::npos || name.find(L"-4.") != std::wstring::npos ||
                                name.find(L"-rle") != std::wstring::npos;
        if (picture.outcome != DamagedPicture::kImported || !bConverted)
            continue;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        PlaceLogo(picture.bytes);
        CWhitePage drawn, played;
        const CSize size = DrawReportLogo(&drawn.Dc(), CRect(kBox), Folder(), kLogoHeader);
        ASSERT_GT(size.cx, 0);
        HENHMETAFILE hMeta = ::SetEnhMetaFileBits(static_cast<UINT>(picture.bytes.size()),
                                                  reinterpret_cast<const BYTE*>(picture.bytes.data()));
        ASSERT_NE(nullptr, hMeta);
        const RECT rcPlay{kBox.left, kBox.top, kBox.left + size.cx, kBox.top - size.cy};
        ASSERT_TRUE(::PlayEnhMetaFile(played.Dc().GetSafeHdc(), hMeta, &rcPlay));
        ::DeleteEnhMetaFile(hMeta);
        EXPECT_GT(played.Ink(), 0u);
        EXPECT_TRUE(drawn.Pixels() == played.Pixels());
        ++nCompared;
    }
    EXPECT_EQ(nCompared, 8) << "4 and 8 bits, RLE8 and RLE4, through stretched and device bits, blit and brush";
}

}  // namespace
