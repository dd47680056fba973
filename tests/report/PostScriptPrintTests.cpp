// Reports printed to the end, on the PostScript printer that
// tools/add-printer.exe installs in the test prefix (port FILE:, output
// into a file named in the print dialog's answer): the print command, the
// dialog, StartDoc to EndDoc, and the driver's file. Each job leaves
// <name>.ps and <name>.expect (the texts the page must show, one a line)
// in VUDADAR_PRINT_OUT, where tests/report/check-printed-pages turns the
// pages into PDF, looks for the texts and renders page 1 as PNG.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>
#include <winspool.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/DeviationsFromStandard.h"
#include "calc/TestResultsDialog.h"
#include "framework/Print.h"
#include "framework/UiAnswerer.h"
#include "app/TestSettingsDialog.h"
#include "calc/TestResultsDialog.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/BusinessInfoDialog.h"
#include "pages/CommentsDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "testrun/TestGraph1.h"
#include "report/PrintFrame.h"
#include "report/ReportLogos.h"
#include "tests/support/DamagedPictures.h"
#include "tests/support/FixturePath.h"
#include "tests/support/PictureFixtures.h"
#include "tests/report/ZoneReportFixture.h"
#include "tests/support/TestSupport.h"
#include "textlayout/MarkupText.h"
#include "textlayout/TextTable.h"

namespace {

constexpr const wchar_t* kPrinter = L"Vudadar PostScript";

std::wstring OutputFolder()
{
    return FolderFromEnvironment(L"VUDADAR_PRINT_OUT", L"printed");
}

// The page count the driver wrote ("%%Pages: n"), or -1 for a file that is
// no PostScript document.
int CountPostScriptPages(const std::wstring& path)
{
    const std::string text = ReadBytes(path);
    if (text.rfind("%!PS-Adobe", 0) != 0)
        return -1;
    int nPages = 0;
    for (size_t at = text.find("%%Page: "); at != std::string::npos; at = text.find("%%Page: ", at + 1))
        ++nPages;
    return nPages;
}

void WriteExpectedTexts(const std::wstring& path, const std::vector<std::string>& texts)
{
    std::string bytes;
    for (const std::string& s : texts)
        bytes += s + "\n";
    ASSERT_TRUE(WriteBytes(path, bytes));
}

// The view prints on the installed printer into a file of the output folder.
class PostScriptPrintTest : public ::testing::Test {
protected:
    class CAnswerer : public CTestAnswerer, public CUiPrintAnswerer {
    public:
        std::wstring strOutput;
        int nDialogs = 0;
        INT_PTR AnswerPrintDialog(const CUiPrintDialog&, CUiPrintAnswer& a) override
        {
            ++nDialogs;
            a.strPrinter = kPrinter;
            a.strOutputFile = strOutput.c_str();
            return IDOK;
        }
    };

    void SetUp() override
    {
        HDC hPrinter = ::CreateDCW(L"WINSPOOL", kPrinter, nullptr, nullptr);
        ASSERT_NE(hPrinter, nullptr)
            << "no printer \"Vudadar PostScript\": run tools/add-printer.exe in this prefix (the test run does)";
        ::DeleteDC(hPrinter);
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_nToken, &input, nullptr));
        m_savedRoot = g_strUserDataRoot;
        m_folder = MakeTempFolder(L"postscriptprint");
        g_strUserDataRoot = m_folder.c_str();
        m_pView = new CSimbrel1View;
        m_pView->m_strDataFolder = m_folder.c_str();
        m_pOld = AfxSetUiAnswerer(&m_answerer);
    }
    void TearDown() override
    {
        AfxSetUiAnswerer(m_pOld);
        delete m_pView;
        g_strUserDataRoot = m_savedRoot;
        if (m_nToken != 0)
            Gdiplus::GdiplusShutdown(m_nToken);
    }

    // Prints through the standard print command into <name>.ps.
    std::wstring Print(const std::wstring& name)
    {
        const std::wstring path = OutputFolder() + name + L".ps";
        ::DeleteFileW(path.c_str());
        m_answerer.strOutput = path;
        EXPECT_TRUE(m_pView->OnFilePrint()) << std::string(name.begin(), name.end());
        return path;
    }

    ULONG_PTR m_nToken = 0;
    CString m_savedRoot;
    std::wstring m_folder;
    CSimbrel1View* m_pView = nullptr;
    CAnswerer m_answerer;
    CUiAnswerer* m_pOld = nullptr;
};

// The first page's letterhead beside each kind of header logo the program
// accepts: a bitmap as it is, a JPEG and a TIFF converted to one when they
// are imported, and an enhanced metafile.
TEST_F(PostScriptPrintTest, TestReportHeadWithEachKindOfLogo)
{
    CBusinessInfoDialog& business = *m_pView->m_pBusinessInfo;
    business.m_strBusinessName = L"Tight Homes Testing";
    business.m_strAddress = L"12 Main Street";
    business.m_strCity = L"Springfield";
    business.m_strPhone = L"555-0100";

    std::vector<WORD> rgb8;
    for (int i = 0; i < 60 * 30; ++i)
        rgb8.insert(rgb8.end(), {WORD((i % 60) * 4), WORD((i / 60) * 8), WORD(160)});
    const std::wstring source = m_folder + L"source";
    ASSERT_TRUE(WriteBytes(source + L".tif", MakeTiff(60, 30, 3, 8, rgb8)));
    ASSERT_TRUE(WriteJpeg(source + L".jpg", 64, 32));

    const std::wstring logo = m_folder + L"ReportLogo-Header";
    struct Case { const wchar_t* name; const wchar_t* kind; };
    for (const Case& c : {Case{L"head-bmp", L"bmp"}, Case{L"head-jpeg", L"jpg"}, Case{L"head-tiff", L"tif"},
                          Case{L"head-emf", L"emf"}}) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW((logo + L".bmp").c_str());
        ::DeleteFileW((logo + L".emf").c_str());
        const std::wstring kind = c.kind;
        if (kind == L"bmp") {
            ASSERT_TRUE(WriteBytes(logo + L".bmp", SolidBitmap(40, 20, 0, 90, 170)));
        } else if (kind == L"emf") {
            ASSERT_TRUE(WriteSolidMetafile(logo + L".emf", 4000, 2000, RGB(200, 40, 40)));
        } else {
            // Importing converts the picture to the header's bitmap.
            ASSERT_TRUE(::CopyFileW((source + L"." + kind).c_str(), (logo + L"." + kind).c_str(), FALSE));
            ASSERT_TRUE(ConvertImageToDib(CString((logo + L"." + kind).c_str()), nullptr, true));
            ::DeleteFileW((logo + L"." + kind).c_str());
        }
        ASSERT_FALSE(GetReportLogoFile(m_folder.c_str(), kLogoHeader).IsEmpty());

        m_pView->m_nReportType = kReportTest;
        const std::wstring path = Print(c.name);
        EXPECT_EQ(CountPostScriptPages(path), m_pView->m_nTotalPages);
        EXPECT_TRUE(m_pView->m_strReportLogoProblem.IsEmpty());
        WriteExpectedTexts(OutputFolder() + c.name + L".expect",
                           {"BUILDING LEAKAGE TEST", "Tight Homes Testing", "12 Main Street", "555-0100"});
    }
    EXPECT_EQ(m_answerer.nDialogs, 4);
}

// Each picture of the table as the header logo in the data folder (JPEG and
// TIFF bytes under the bitmap's name): the test report prints all its
// pages, and a bitmap that cannot be read is told once for the job.
TEST_F(PostScriptPrintTest, EachDamagedLogoInTheDataFolderStillPrints)
{
    m_pView->m_nReportType = kReportTest;
    for (const DamagedPicture& picture : DamagedPictures()) {
        SCOPED_TRACE(std::string(picture.name.begin(), picture.name.end()));
        const std::wstring extension = picture.name.substr(picture.name.rfind(L'.'));
        ::DeleteFileW((m_folder + L"ReportLogo-Header.bmp").c_str());
        ::DeleteFileW((m_folder + L"ReportLogo-Header.emf").c_str());
        const bool bMetafile = extension == L".emf";
        ASSERT_TRUE(WriteBytes(m_folder + (bMetafile ? L"ReportLogo-Header.emf" : L"ReportLogo-Header.bmp"),
                               picture.bytes));
        const bool bReadable = extension == L".bmp" && (picture.outcome == DamagedPicture::kImported ||
                                                        picture.name == L"too-wide.bmp");
        const bool bProblem = !bMetafile && !bReadable;
        m_answerer.messages.clear();
        if (bProblem)
            m_answerer.ReplyToMessage(IDOK);
        const std::wstring path = Print(L"damaged-logo-table");
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
        EXPECT_EQ(m_answerer.messages.size(), bProblem ? 1u : 0u);
        EXPECT_EQ(CountPostScriptPages(path), m_pView->m_nTotalPages);
        ::DeleteFileW(path.c_str());
    }
}

// The zone data report on paper: chart, zone table and data rows on page 1,
// the remaining rows and the ZPD input table on page 2.
TEST_F(PostScriptPrintTest, ZoneDataReportOverTwoPages)
{
    FillZonePressureTest(*m_pView);
    const int nSavedDirection = g_nCurrentDirection;
    g_nCurrentDirection = 1;
    m_pView->m_nReportType = kReportZoneData;
    const std::wstring path = Print(L"zone-report");
    g_nCurrentDirection = nSavedDirection;
    EXPECT_EQ(m_pView->m_nTotalPages, 2);
    EXPECT_EQ(CountPostScriptPages(path), 2);
    WriteExpectedTexts(OutputFolder() + L"zone-report.expect",
                       {"Zone Data Report", "Attic3-P3", "Attic6-P6", "Nominal", "ZPD Input Table",
                        "Building Baseline Standard Deviation:", "0.25 Pa", "Blower Door Flow:", "1234 cfm",
                        "Largest Ring Used:", "Ring A", "-43.00"});
}

// A view whose page is a few lines of mark-up and a table, printed through
// the same job as the reports.
class CMarkupPageView : public CSimbrel1View {
public:
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->SetMaxPage(2);
        return DoPreparePrinting(pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        pDC->SetMapMode(MM_TWIPS);
        CFont font;
        CreateReportFont(font, kBodyFontHeight, FW_NORMAL, false);
        CMarkupText markup;
        markup.DrawMultiLine(pDC, CRect(720, -720, 10800, -1000), &font,
                             L"\\boldAirflow at 50 Pa: q\\sub50 \\reg= 1234 m\\super3 \\reg/h"
                             L"\\n\\colredAir changes: n\\sub50 \\reg= 3.1 h\\super-1 \\reg",
                             CMarkupText::kAlignLeft);
        CTextTable table;
        table.m_rcArea = CRect(720, -1800, 10800, -5000);
        table.m_nRows = 3;
        table.m_nColumns = 3;
        table.m_pTitleFont = &font;
        table.m_pCellFont = &font;
        table.m_strTitle = L"\\boldBuilding information";
        if (table.Allocate() != 1)
            return;
        table.SetCell(0, 0, 0, L"Volume", TRUE, 0, 1);
        table.SetCell(0, 2, 0, L"512 m\\super3", FALSE, 2, 0);
        table.SetCell(1, 0, 0, L"Floor area", TRUE, 0, 1);
        table.SetCell(1, 2, 0, L"180 m\\super2", FALSE, 2, 0);
        CString strPage;
        strPage.Format(L"Sheet %u", pInfo->m_nCurPage);
        table.SetCell(2, 0, 0, strPage, TRUE, 0, 1);
        table.Draw(pDC);
    }
};

TEST_F(PostScriptPrintTest, PagesOfMarkupAndATable)
{
    CMarkupPageView view;
    const std::wstring path = OutputFolder() + L"markup-table.ps";
    ::DeleteFileW(path.c_str());
    m_answerer.strOutput = path;
    ASSERT_TRUE(view.OnFilePrint());
    EXPECT_EQ(CountPostScriptPages(path), 2);
    WriteExpectedTexts(OutputFolder() + L"markup-table.expect",
                       {"Airflow at 50 Pa", "1234 m", "Air changes", "Building information", "Volume", "512 m",
                        "Floor area", "Sheet 1", "Sheet 2"});
}

// A cancelled dialog prints nothing and leaves no file.
TEST_F(PostScriptPrintTest, CancelledDialogWritesNoFile)
{
    class CCancel : public CTestAnswerer, public CUiPrintAnswerer {
        INT_PTR AnswerPrintDialog(const CUiPrintDialog&, CUiPrintAnswer&) override { return IDCANCEL; }
    } cancel;
    CScopedAnswerer scoped(cancel);
    const std::wstring path = OutputFolder() + L"cancelled.ps";
    ::DeleteFileW(path.c_str());
    m_pView->m_nReportType = kReportTest;
    EXPECT_FALSE(m_pView->OnFilePrint());
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---------------------------------------------------------------------------
// The system's print dialog with "Print to file": the job goes into the file
// the person names, not to the printer's port. The printer here prints to a
// port that is itself a file, so that a job sent to the port can be seen.

constexpr const wchar_t* kPortPrinter = L"Vudadar Port Printer";

// The printer on port strPort, made the default for the test's duration.
class CPortPrinter {
public:
    explicit CPortPrinter(const std::wstring& strPort)
    {
        HANDLE h = nullptr;
        if (::OpenPrinterW(const_cast<wchar_t*>(kPortPrinter), &h, nullptr)) {
            ::DeletePrinter(h);
            ::ClosePrinter(h);
        }
        std::wstring name = kPortPrinter, port = strPort, driver = L"Wine PostScript Driver", processor = L"WinPrint",
                     datatype = L"RAW";
        PRINTER_INFO_2W printer{};
        printer.pPrinterName = name.data();
        printer.pPortName = port.data();
        printer.pDriverName = driver.data();
        printer.pPrintProcessor = processor.data();
        printer.pDatatype = datatype.data();
        printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        h = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
        m_bAdded = h != nullptr;
        if (h != nullptr)
            ::ClosePrinter(h);
        wchar_t szDefault[256] = {};
        DWORD cch = 256;
        if (::GetDefaultPrinterW(szDefault, &cch))
            m_strDefault = szDefault;
        m_bAdded = m_bAdded && ::SetDefaultPrinterW(kPortPrinter);
    }
    ~CPortPrinter()
    {
        if (!m_strDefault.empty())
            ::SetDefaultPrinterW(m_strDefault.c_str());
        HANDLE h = nullptr;
        if (::OpenPrinterW(const_cast<wchar_t*>(kPortPrinter), &h, nullptr)) {
            ::DeletePrinter(h);
            ::ClosePrinter(h);
        }
    }
    CPortPrinter(const CPortPrinter&) = delete;
    CPortPrinter& operator=(const CPortPrinter&) = delete;
    bool IsReady() const { return m_bAdded; }

private:
    bool m_bAdded = false;
    std::wstring m_strDefault;
};

// What the person does in the dialogs, read by the timer below on the
// thread whose modal loops show them.
struct CPrintToFileHand {
    bool bTickPrintToFile = false;
    const wchar_t* pszFileName = nullptr;   // nullptr: cancel the file name
    std::vector<std::wstring> seen;         // the dialogs' titles, in order
    int nIdleTicks = 0;
};
CPrintToFileHand* g_pHand = nullptr;

BOOL CALLBACK FindVisibleDialog(HWND hWnd, LPARAM lParam)
{
    wchar_t szClass[16] = {};
    ::GetClassNameW(hWnd, szClass, 16);
    if (wcscmp(szClass, L"#32770") == 0 && ::IsWindowVisible(hWnd)) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK ActInPrintDialogs(HWND, UINT, UINT_PTR nId, DWORD)
{
    HWND hDialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleDialog, reinterpret_cast<LPARAM>(&hDialog));
    if (hDialog == nullptr) {
        if (++g_pHand->nIdleTicks > 200)   // 10 s without a dialog: give up rather than hang
            ::KillTimer(nullptr, nId);
        return;
    }
    g_pHand->nIdleTicks = 0;
    wchar_t szTitle[128] = {};
    ::GetWindowTextW(hDialog, szTitle, 128);
    if (!g_pHand->seen.empty() && g_pHand->seen.back() == szTitle)
        return;   // still closing
    g_pHand->seen.push_back(szTitle);
    // The print dialog is the one with the printer list (cmb4); its "Print
    // to file" box is chx1, an id the file dialog gives its read-only box.
    constexpr int kPrinterList = 0x473;
    constexpr int kPrintToFileBox = 0x410;
    if (::GetDlgItem(hDialog, kPrinterList) != nullptr) {
        if (g_pHand->bTickPrintToFile)
            ::SendMessageW(::GetDlgItem(hDialog, kPrintToFileBox), BM_CLICK, 0, 0);
        ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
        return;
    }
    if (g_pHand->pszFileName == nullptr) {
        ::PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    HWND hName = ::GetDlgItem(hDialog, 0x480);   // edt1, or the combo box cmb13 around it
    if (hName == nullptr)
        hName = ::GetDlgItem(hDialog, 0x47c);
    ::SetWindowTextW(hName, g_pHand->pszFileName);
    ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
}

TEST_F(PostScriptPrintTest, PrintToFileWritesTheNamedFileAndNothingToThePort)
{
    const std::wstring port = m_folder + L"port.prn";
    const std::wstring named = m_folder + L"named.prn";
    CPortPrinter printer(port);
    ASSERT_TRUE(printer.IsReady());
    // The system's dialogs, not an answerer, run here.
    CUiAnswerer* pAnswerer = AfxSetUiAnswerer(nullptr);

    struct Case {
        const char* name;
        bool bTick;
        const wchar_t* pszTyped;
        bool bPrinted;
        bool bAtPort;
        bool bInFile;
        size_t nDialogs;
    };
    for (const Case& c : {Case{"to the port", false, nullptr, true, true, false, 1},
                          Case{"to a named file", true, named.c_str(), true, false, true, 2},
                          Case{"file name cancelled", true, nullptr, false, false, false, 2}}) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(port.c_str());
        ::DeleteFileW(named.c_str());
        CPrintToFileHand hand;
        hand.bTickPrintToFile = c.bTick;
        hand.pszFileName = c.pszTyped;
        g_pHand = &hand;
        const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 50, ActInPrintDialogs);
        CMarkupPageView view;
        EXPECT_EQ(view.OnFilePrint(), c.bPrinted);
        ::KillTimer(nullptr, nTimer);
        g_pHand = nullptr;

        EXPECT_EQ(hand.seen.size(), c.nDialogs);
        if (hand.seen.size() == 2) {
            EXPECT_EQ(hand.seen[1], L"Print to File");
        }
        EXPECT_EQ(CountPostScriptPages(port), c.bAtPort ? 2 : -1);
        EXPECT_EQ(CountPostScriptPages(named), c.bInFile ? 2 : -1);
    }
    AfxSetUiAnswerer(pAnswerer);
}

// ---------------------------------------------------------------------------
// Whole test and graph reports of the committed test files in
// tests/report/files, printed as the user prints them after opening the file.

// The text as pdftotext gives it back: trimmed, runs of blanks as one.
std::string Utf8(const CString& strText)
{
    CString s = strText;
    s.Trim();
    while (s.Replace(L"  ", L" ") > 0) {
    }
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

class PrintedReportTest : public PostScriptPrintTest {
protected:
    void SetUp() override
    {
        PostScriptPrintTest::SetUp();
        m_strSavedVersion = g_strProgramVersion;
        g_strProgramVersion = L"5.1.1.0";
        if (m_pView != nullptr)
            m_pView->m_strProgramFolder = m_folder.c_str();
    }
    void TearDown() override
    {
        g_nCurrentDirection = m_nSavedDirection;
        g_strProgramVersion = m_strSavedVersion;
        PostScriptPrintTest::TearDown();
    }
    // Opens the fixture, prints the report and checks that printing left
    // every record as it was: the whole test file text, the points and
    // the device snapshots.
    void PrintFixture(const wchar_t* pszFile, const std::wstring& name, int nReportType = kReportTest)
    {
        m_pView->OpenFile(0, FixturePath(std::wstring(L"report/files/") + pszFile).c_str());
        ASSERT_EQ(m_pView->m_bTestOpen, 1) << CString(pszFile).ToAnsi();
        const CTestGraph1& g = *m_pView->m_pTestGraph;
        const CString strBefore = m_pView->BuildFileText(0);
        const int nStations[2] = {g.m_StationCount[0], g.m_StationCount[1]};
        const int nDevices = g.m_DevicesCaptured;
        m_pView->m_nReportType = nReportType;
        const std::wstring path = Print(name);
        EXPECT_EQ(CountPostScriptPages(path), m_pView->m_nTotalPages);
        EXPECT_EQ(m_pView->BuildFileText(0).str(), strBefore.str());
        EXPECT_EQ(g.m_StationCount[0], nStations[0]);
        EXPECT_EQ(g.m_StationCount[1], nStations[1]);
        EXPECT_EQ(g.m_DevicesCaptured, nDevices);
    }
    // The texts every test report shows, with the results the program
    // holds for one direction or both.
    std::vector<std::string> ReportTexts(std::vector<std::string> texts) const
    {
        const CTestResultsDialog& r = *m_pView->m_pResults;
        texts.push_back("Test Results at " + Utf8(r.m_strRefPressure) + " Pascals:");
        texts.insert(texts.end(), {"BUILDING LEAKAGE TEST", "Technician:", "R. Tester",
                                   "A. Customer", "Test House", "Building Information", "Year of Construction",
                                   "1987", "Equipment Information", "Micromanometer", "Environmental Data",
                                   "Data Points", "Comments", "None"});
        if (m_pView->m_pTestGraph->GetDirectionsWithData() == 2) {
            for (const CString* p : {&r.m_strTabFlowSlot0, &r.m_strTabFlowSlot1, &r.m_strTabFlowMean})
                texts.push_back(Utf8(*p));
            texts.insert(texts.end(), {"Depressurization", "Pressurization", "Average"});
        } else {
            texts.push_back(Utf8(r.m_strFlowAtRefValue));
        }
        return texts;
    }
    int m_nSavedDirection = g_nCurrentDirection;
    CString m_strSavedVersion;
};

TEST_F(PrintedReportTest, CgsbOneDirection)
{
    PrintFixture(L"cgsb-pressurization.bld", L"report-cgsb-one-direction");
    EXPECT_EQ(m_pView->m_nTotalPages, 4);
    WriteExpectedTexts(OutputFolder() + L"report-cgsb-one-direction.expect",
                       ReportTexts({"CGSB", "Pressurization Test:", "Data Points - Automated Test", "60.7", "RingA",
                                    "RingB", "Deviations from Standard CGSB", "RQ40", "5678", "1/15/2024"}));
}

TEST_F(PrintedReportTest, CgsbBothDirectionsWithAHundredCommentLines)
{
    PrintFixture(L"cgsb-both-directions.bld", L"report-cgsb-both-directions");
    EXPECT_EQ(m_pView->m_nTotalPages, 5);
    WriteExpectedTexts(OutputFolder() + L"report-cgsb-both-directions.expect",
                       ReportTexts({"Depressurization Test 1:", "Pressurization Test 1:"}));

    // The comments are typed after opening: 48, 48 and 4 lines on three pages.
    CString strComments;
    for (int i = 0; i < 100; ++i)
        strComments += CString::FormatText(L"Comment line %d\r\n", i + 1);
    m_pView->m_pComments->m_strComments = strComments;
    m_pView->m_nReportType = kReportTest;
    const std::wstring path = Print(L"report-hundred-comment-lines");
    EXPECT_EQ(m_pView->m_nTotalPages, 4 + 3);
    EXPECT_EQ(CountPostScriptPages(path), 7);
    // Counting the lines reads the comments through their page, which drops
    // the empty line after the last one, as it does when the page is left.
    EXPECT_EQ(m_pView->m_pComments->m_strComments + L"\r\n", strComments);
    WriteExpectedTexts(OutputFolder() + L"report-hundred-comment-lines.expect",
                       {"Comment line 1", "Comment line 48", "Comment line 49", "Comment line 96", "Comment line 97",
                        "Comment line 100", "(Continued)", "Comments continued on the next page"});
}

TEST_F(PrintedReportTest, En13829BothDirections)
{
    PrintFixture(L"en13829-both-directions.bld", L"report-en13829-both-directions");
    WriteExpectedTexts(OutputFolder() + L"report-en13829-both-directions.expect",
                       ReportTexts({"EN 13829", "Depressurization and Pressurization", "Type of Test Method:",
                                    "Regulation complied with:", "EnEV 2014", "Uncertainty of Dimensions",
                                    "Gas boiler", "Split unit", "Exhaust fans", "Partly Exposed Building",
                                    "Gentle Breeze", "Baseline Pressure Data", "Barometric Pressure", "101300.0",
                                    "Deviations from Standard EN 13829"}));
}

TEST_F(PrintedReportTest, En13829OneDirection)
{
    PrintFixture(L"en13829-pressurization.bld", L"report-en13829-one-direction");
    EXPECT_EQ(m_pView->m_pDeviations->m_bIncludeInReport, 0);
    WriteExpectedTexts(OutputFolder() + L"report-en13829-one-direction.expect",
                       ReportTexts({"EN 13829", "Pressurization Test:", "Baseline Pressure Data"}));
}

TEST_F(PrintedReportTest, Iso9972WithItsSymbols)
{
    PrintFixture(L"iso9972-both-directions.bld", L"report-iso9972-both-directions");
    WriteExpectedTexts(OutputFolder() + L"report-iso9972-both-directions.expect",
                       ReportTexts({"ISO 9972", "Purpose of Test:", "Method 2", "Building code check",
                                    "Internal Volume", "according to national regulation", "according to ISO",
                                    "Heat pump", "Highly Protected Building", "Calm", "Baseline Pressure Data"}));
    PrintFixture(L"iso9972-depressurization.bld", L"report-iso9972-one-direction");
    WriteExpectedTexts(OutputFolder() + L"report-iso9972-one-direction.expect",
                       ReportTexts({"ISO 9972", "Depressurization Test:", "Envelope Area"}));
}

TEST_F(PrintedReportTest, AstmE779)
{
    PrintFixture(L"astm-e779-depressurization.bld", L"report-astm-one-direction");
    WriteExpectedTexts(OutputFolder() + L"report-astm-one-direction.expect",
                       ReportTexts({"E779-10", "ACH50", "Height", "Altitude", "250.0", "Pre-Test", "Post-Test"}));
    PrintFixture(L"astm-e779-both-directions.bld", L"report-astm-both-directions");
    EXPECT_EQ(m_pView->m_pTestGraph->m_DevicesCaptured, 2);
    WriteExpectedTexts(OutputFolder() + L"report-astm-both-directions.expect",
                       ReportTexts({"E779-10", "Depressurization Test 2:", "RQ80", "9012", "2/20/2024"}));
}

TEST_F(PrintedReportTest, ManualTest)
{
    PrintFixture(L"manual-cgsb-pressurization.bld", L"report-manual");
    WriteExpectedTexts(OutputFolder() + L"report-manual.expect",
                       ReportTexts({"Data Points - Data Entered Manually", "LZT", "7701", "9/5/2023"}));
}

TEST_F(PrintedReportTest, TestOnTwoPages)
{
    PrintFixture(L"two-page-depressurization.bld", L"report-two-page-test");
    EXPECT_EQ(m_pView->m_bTestOnTwoPages[1][0], 1);
    EXPECT_EQ(m_pView->m_nTotalPages, 5);
    WriteExpectedTexts(OutputFolder() + L"report-two-page-test.expect",
                       ReportTexts({"Depressurization Test: Continued on next page",
                                    "Depressurization Test (Continued):", "Deviations from Standard CGSB"}));
}

TEST_F(PrintedReportTest, FileFromTheLoggingProgram)
{
    PrintFixture(L"logger-export-cgsb.bld", L"report-logging-program");
    EXPECT_EQ(m_pView->m_bExportedFile, 1);
    WriteExpectedTexts(OutputFolder() + L"report-logging-program.expect",
                       ReportTexts({"Data Points - Collected using QARMIX - Automated Test"}));
}

// Words of one prefix, joined by blanks, to nLength characters.
CString PrefixedWords(const wchar_t* pszPrefix, int nLength)
{
    static const wchar_t* const kWords[] = {L"annabelle", L"worthington", L"smythe", L"bartholomew", L"featherstone",
                                            L"holdings", L"limited", L"partners", L"northern", L"consulting"};
    CString s;
    for (int i = 0; s.GetLength() < nLength; ++i)
        s += (s.IsEmpty() ? L"" : L" ") + CString(pszPrefix) + kWords[i % 10];
    return s.Left(nLength);
}

// Texts longer than their room, printed: a test file path of 200
// characters in every running head, a customer name of 80 characters and
// a long building address side by side, a long letterhead line and a long
// serial number in the equipment table. Every word stays inside the
// printable page and its column (tests/report/check-printed-pages reads
// the .bounds rules), and the file name prints whole.
TEST_F(PrintedReportTest, LongTextsStayInsideThePageAndTheirColumns)
{
    m_pView->OpenFile(0, FixturePath(L"report/files/cgsb-pressurization.bld").c_str());
    ASSERT_EQ(m_pView->m_bTestOpen, 1);
    CString strPath = L"C:\\Users\\technician\\Documents\\Vudadar";
    const CString strName = L"\\Qfile-smith-residence-final-test.bld";
    for (int i = 0; strPath.GetLength() < 200 - strName.GetLength(); ++i)
        strPath += CString::FormatText(L"\\Customers-folder-%02d", i);
    strPath = strPath.Left(200 - strName.GetLength()) + strName;
    ASSERT_EQ(strPath.GetLength(), 200);
    m_pView->m_strTestFilePath = strPath;
    CBuildingInfoDialog& b = *m_pView->m_pBuildingInfo;
    b.m_strCustomerName = PrefixedWords(L"Qcu", 80);
    b.m_strBuilding = PrefixedWords(L"Qbu", 70);
    b.m_strBuildingAddress = PrefixedWords(L"Qba", 60);
    m_pView->m_pBusinessInfo->m_strBusinessName = PrefixedWords(L"Qlh", 150);
    m_pView->m_pEquipment->m_strFanSerial = L"Qsn0123456789012345678901234567";
    m_pView->m_nReportType = kReportTest;
    const std::wstring path = Print(L"report-long-texts");
    EXPECT_EQ(CountPostScriptPages(path), m_pView->m_nTotalPages);

    // Twips of the report to points of the paper, as the printer places them.
    // The rules name two letters of each prefix, so that a word cut short
    // ("Ql...") is held to its column as well.
    HDC hPrinter = ::CreateDCW(L"WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_NE(hPrinter, nullptr);
    const double dpi = ::GetDeviceCaps(hPrinter, LOGPIXELSX);
    const double dLeft = ::GetDeviceCaps(hPrinter, PHYSICALOFFSETX) * 72.0 / dpi;
    const double dTop = ::GetDeviceCaps(hPrinter, PHYSICALOFFSETY) * 72.0 / dpi;
    const double dRight = dLeft + ::GetDeviceCaps(hPrinter, HORZRES) * 72.0 / dpi;
    const double dBottom = dTop + ::GetDeviceCaps(hPrinter, VERTRES) * 72.0 / dpi;
    ::DeleteDC(hPrinter);
    auto X = [&](int nTwips) { return std::to_string(dLeft + nTwips / 20.0); };
    // The equipment table's serial number column: the rules' 10080 twips
    // shared 0.2, 0.22, 0.18, 0.16, 0.24 from x 720.
    const int nSerialLeft = 720 + 2016 + 2217 + 1814;
    const std::string bounds = "page " + std::to_string(dLeft) + " " + std::to_string(dTop) + " " +
                               std::to_string(dRight) + " " + std::to_string(dBottom) + "\n" +
                               "column C:\\Users\\ " + X(720) + " " + X(10800) + "\n" +
                               "column Qc " + X(720) + " " + X(5400) + "\n" +
                               "column Qb " + X(5400) + " " + X(10800) + "\n" +
                               "column Ql " + X(720) + " " + X(10800) + "\n" +
                               "column Qs " + X(nSerialLeft) + " " + X(nSerialLeft + 1612) + "\n";
    ASSERT_TRUE(WriteBytes(OutputFolder() + L"report-long-texts.bounds", bounds));
    // The drive with the first folder, the ellipsis and the whole file name.
    WriteExpectedTexts(OutputFolder() + L"report-long-texts.expect",
                       {"Test File: C:\\Users\\...\\", "\\Qfile-smith-residence-final-test.bld", "Qcuannabelle",
                        "Qbuannabelle", "Qlhannabelle", "Qsn0123", "BUILDING LEAKAGE TEST"});

    // The graph report centres its running head.
    m_pView->m_nReportType = kReportGraph;
    Print(L"graph-report-long-path");
    ASSERT_TRUE(WriteBytes(OutputFolder() + L"graph-report-long-path.bounds",
                           "page " + std::to_string(dLeft) + " " + std::to_string(dTop) + " " + std::to_string(dRight) +
                               " " + std::to_string(dBottom) + "\n" + "column C:\\Users\\ " + X(720) +
                               " " + X(10800) + "\n"));
    WriteExpectedTexts(OutputFolder() + L"graph-report-long-path.expect",
                       {"Test File: C:\\Users\\...\\", "\\Qfile-smith-residence-final-test.bld"});
}

TEST_F(PrintedReportTest, GraphReport)
{
    PrintFixture(L"en13829-both-directions.bld", L"graph-report-both-directions", kReportGraph);
    EXPECT_EQ(m_pView->m_nTotalPages, 1);
    WriteExpectedTexts(OutputFolder() + L"graph-report-both-directions.expect",
                       {"Building Leakage Curve", "Depressurize", "Pressurize", "Building Pressure (Pa)"});
    PrintFixture(L"cgsb-pressurization.bld", L"graph-report-one-direction", kReportGraph);
    WriteExpectedTexts(OutputFolder() + L"graph-report-one-direction.expect", {"Building Leakage Curve"});
}

}   // namespace
