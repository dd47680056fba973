// Every page of the test report as its reader sees it, for every standard:
// the committed test files and a few typical ones, opened as the user opens
// them and printed page by page into metafiles of the paper (the pages the
// preview shows and the PDF is made of). No cell prints an ellipsis alone,
// no text crosses its cell or another text, every table lies within the
// rules of its page, and all of it on the paper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/DeviationsFromStandard.h"
#include "framework/Print.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/BusinessInfoDialog.h"
#include "pages/EN13829DataEntryDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/ISO9972DataEntryDialog.h"
#include "report/PrintFrame.h"
#include "testrun/TestGraph1.h"
#include "tests/report/PrintedPageCheck.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/MetafileRecorder.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// The pages of a print job kept as metafiles of the paper, as the preview
// and the PDF writer take them.
class CPageCollector : public CPrintPageWriter {
public:
    explicit CPageCollector(const CPageCaps& caps) : m_caps(caps) {}
    ~CPageCollector() override
    {
        for (HENHMETAFILE h : pages)
            ::DeleteEnhMetaFile(h);
    }
    CPageCollector(const CPageCollector&) = delete;
    CPageCollector& operator=(const CPageCollector&) = delete;

    HDC BeginJob(CPageCaps& caps) override
    {
        caps = m_caps;
        return NewDC();
    }
    int StartDoc(CDC*, const DOCINFOW*) override { return 1; }
    int StartPage(CDC*) override { return 1; }
    int EndPage(CDC* pDC) override
    {
        pages.push_back(::CloseEnhMetaFile(pDC->Detach()));
        pDC->Attach(NewDC());
        return 1;
    }
    int EndDoc(CDC* pDC) override
    {
        ::DeleteEnhMetaFile(::CloseEnhMetaFile(pDC->Detach()));
        return 1;
    }
    int AbortDoc(CDC* pDC) override { return EndDoc(pDC); }

    std::vector<HENHMETAFILE> pages;

private:
    HDC NewDC() const
    {
        const RECT rc{0, 0, m_caps.nHorzSize * 100, m_caps.nVertSize * 100};
        return ::CreateEnhMetaFileW(nullptr, nullptr, &rc, nullptr);
    }
    CPageCaps m_caps;
};

// Letter and A4 at the PDF writer's 600 dpi.
CPageCaps PaperCaps(int nWidthMm, int nHeightMm)
{
    CPageCaps caps;
    caps.nHorzSize = nWidthMm;
    caps.nVertSize = nHeightMm;
    caps.nHorzRes = static_cast<int>(nWidthMm * 600 / 25.4);
    caps.nVertRes = static_cast<int>(nHeightMm * 600 / 25.4);
    caps.nLogPixelsX = caps.nLogPixelsY = 600;
    return caps;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class PrintedTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRoot = g_strUserDataRoot;
        m_folder = MakeTempFolder(L"printedtables");
        g_strUserDataRoot = m_folder.c_str();
        m_pView = new CSimbrel1View;
        m_pView->m_strDataFolder = m_folder.c_str();
        m_pView->m_strProgramFolder = m_folder.c_str();
    }
    void TearDown() override
    {
        delete m_pView;
        g_strUserDataRoot = m_savedRoot;
        g_nCurrentDirection = m_nSavedDirection;
    }
    // The test report of the open test on the paper, every page checked;
    // the first problems reported (a page seldom has one alone). Each page
    // is saved for a person to look at when VUDADAR_SCREENS is set.
    void CheckReport(const std::string& what, const CPageCaps& caps)
    {
        SCOPED_TRACE(what);
        CPageCollector collector(caps);
        m_pView->m_nReportType = kReportTest;
        m_pView->m_pPageWriter = &collector;
        ASSERT_TRUE(m_pView->OnFilePrint());
        m_pView->m_pPageWriter = nullptr;
        ASSERT_EQ(static_cast<int>(collector.pages.size()), m_pView->m_nTotalPages);
        const int nWidth = MillimetresToTwips(caps.nHorzSize);
        const int nHeight = MillimetresToTwips(caps.nVertSize);
        int nTables = 0;
        for (size_t i = 0; i < collector.pages.size(); ++i) {
            const CRecordedDrawing page = CMetafileRecorder::Read(collector.pages[i]);
            nTables += static_cast<int>(FindPrintedTables(page).size());
            if (!m_strPictures.empty() && !ScreensFolder().empty()) {
                const std::wstring path = ScreensFolder() + m_strPictures + L"-page" + std::to_wstring(i + 1) + L".png";
                EXPECT_TRUE(SavePagePicture(collector.pages[i], caps.nHorzSize, caps.nVertSize, 150, path));
            }
            const std::vector<std::string> problems = CheckPrintedPage(page, nWidth, nHeight);
            for (size_t k = 0; k < problems.size() && k < 8; ++k)
                ADD_FAILURE() << what << ", page " << i + 1 << ": " << problems[k];
        }
        // Page 2 holds the building and equipment tables, the first page
        // of each test at least the environment table: the tables were found.
        const CTestGraph1& g = *m_pView->m_pTestGraph;
        EXPECT_GE(nTables, 2 + g.m_CompletedTests[0] + g.m_CompletedTests[1]) << what;
    }
    void Open(const std::wstring& relative)
    {
        m_pView->OpenFile(0, SourcePath(relative).c_str());
        ASSERT_EQ(m_pView->m_bTestOpen, 1) << Narrow(relative);
    }

    CString m_savedRoot;
    std::wstring m_folder;
    CSimbrel1View* m_pView = nullptr;
    std::wstring m_strPictures;   // pages saved as <name>-page<n>.png when not empty
    int m_nSavedDirection = g_nCurrentDirection;
};

// The committed test files of every standard (one direction and both, a
// manual test, a test on two pages, a file of the logging program) and the
// typical files the other suites open, on Letter; those with both
// directions on A4 too, whose paper is narrower and longer.
TEST_F(PrintedTablesTest, EveryTableOfEveryFileStaysInItsCellsAndRules)
{
    struct File {
        const wchar_t* pszPath;
        bool bA4;
    };
    static const File kFiles[] = {
        {L"tests/report/files/cgsb-pressurization.bld", false},
        {L"tests/report/files/cgsb-both-directions.bld", true},
        {L"tests/report/files/en13829-pressurization.bld", false},
        {L"tests/report/files/en13829-both-directions.bld", true},
        {L"tests/report/files/iso9972-depressurization.bld", false},
        {L"tests/report/files/iso9972-both-directions.bld", true},
        {L"tests/report/files/astm-e779-depressurization.bld", false},
        {L"tests/report/files/astm-e779-both-directions.bld", true},
        {L"tests/report/files/manual-cgsb-pressurization.bld", false},
        {L"tests/report/files/two-page-depressurization.bld", false},
        {L"tests/report/files/logger-export-cgsb.bld", false},
        {L"tests/walkthrough/fixtures/maple-house.bld", false},
        {L"tests/walkthrough/fixtures/manual-house.bld", false},
        {L"tests/walkthrough/fixtures/iso-both-directions.bld", false},
        {L"tests/app/files/astm-both-directions.bld", false},
        {L"tests/app/files/iso-export-pressurization.bld", false},
        {L"tests/app/files/saved-test.bld", false},
        {L"tests/app/files/old-both-directions-8bit.bld", false}};
    int nStandardsSeen[4] = {};
    for (const File& file : kFiles) {
        ASSERT_NO_FATAL_FAILURE(Open(file.pszPath));
        const int nStandard = m_pView->m_pSettings->m_nStandard;
        if (nStandard >= 0 && nStandard < 4)
            ++nStandardsSeen[nStandard];
        std::wstring stem = file.pszPath;
        stem = stem.substr(stem.rfind(L'/') + 1);
        m_strPictures = L"tables-" + stem.substr(0, stem.size() - 4);
        CheckReport(Narrow(file.pszPath) + " on Letter", PaperCaps(216, 279));
        m_strPictures.clear();
        if (file.bA4)
            CheckReport(Narrow(file.pszPath) + " on A4", PaperCaps(210, 297));
    }
    for (int s = 0; s < 4; ++s)
        EXPECT_GE(nStandardsSeen[s], 2) << "standard " << s;
}

// Texts longer than their cells in every table of the test report, under
// each standard: the cells cut them, and none crosses its cell.
TEST_F(PrintedTablesTest, LongTextsStayInTheirCells)
{
    static const wchar_t* const kFiles[] = {L"tests/report/files/cgsb-pressurization.bld",
                                            L"tests/report/files/en13829-both-directions.bld",
                                            L"tests/report/files/iso9972-both-directions.bld",
                                            L"tests/report/files/astm-e779-depressurization.bld"};
    const CString strLong = L"Wide walls with many windows and another long description of everything";
    for (const wchar_t* pszFile : kFiles) {
        ASSERT_NO_FATAL_FAILURE(Open(pszFile));
        CBuildingInfoDialog& b = *m_pView->m_pBuildingInfo;
        b.m_strVolume = L"123456789012345678901234567890";
        b.m_strFloorArea = strLong;
        b.m_strSurfaceArea = strLong;
        b.m_strHeight = strLong;
        b.m_strYearOfConstruction = strLong;
        b.m_strUncertainty = strLong;
        for (CStandardDataPage* p : {static_cast<CStandardDataPage*>(m_pView->m_pEn13829),
                                     static_cast<CStandardDataPage*>(m_pView->m_pIso9972)}) {
            p->m_strHeatingType = strLong;
            p->m_strAirConditioningType = strLong;
            p->m_strVentilationType = strLong;
            p->m_nVentilationSelection = 1;
        }
        CEquipmentInfoDialogIntl& eq = *m_pView->m_pEquipment;
        eq.m_strFanSerial = L"SN-0123456789-0123456789-0123456789";
        CTestGraph1& g = *m_pView->m_pTestGraph;
        for (int d = 0; d < 2; ++d)
            for (int t = 0; t < g.m_CompletedTests[d]; ++t) {
                g.m_TestTin[0][d][t] = -123456789.5;
                g.m_TestTout[0][d][t] = 123456789012.5;
                g.m_TestPbaro[0][d][t] = 1234567890123.5;
                g.m_TestAltitude[d][t] = 98765432109.5;
                g.m_TestPreBaseline[d][t] = -1234567890.5;
            }
        std::wstring stem = pszFile;
        stem = stem.substr(stem.rfind(L'/') + 1);
        m_strPictures = L"long-texts-" + stem.substr(0, stem.size() - 4);
        CheckReport(Narrow(pszFile) + " with long texts", PaperCaps(216, 279));
    }
}

}  // namespace
