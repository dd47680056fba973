// Every report of every test file under tests/, printed by the program to
// paper (the PostScript printer that tools/add-printer.exe installs) and to
// a PDF file (the PDF writer), as the person asks for each. Both files go
// into <VUDADAR_PRINT_OUT>/pdf-as-paper as <name>.paper.ps and <name>.pdf,
// where tests/report/compare-pdf-with-paper holds each printed line of the
// PDF to the same line on paper (the CTest test report_pdf_as_paper).
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "framework/Print.h"
#include "report/PrintFrame.h"
#include "res/resource.h"
#include "tests/support/FixturePath.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const wchar_t* kPaperPrinter = L"Vudadar PostScript";

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

// The test files under tests/, as paths below it ("report/files/x.bld"),
// sorted so that the output names come in one order.
void FindTestFiles(const std::wstring& folder, const std::wstring& below, std::vector<std::wstring>& files)
{
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            FindTestFiles(folder + name + L"\\", below + name + L"/", files);
        else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".bld") == 0)
            files.push_back(below + name);
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
}

// The output name of a test file: its path below tests/ with dashes.
std::wstring OutputStem(std::wstring relative)
{
    relative.resize(relative.size() - 4);
    for (wchar_t& ch : relative)
        ch = ch == L'/' ? L'-' : ch;
    return relative;
}

class PdfAsPaperTest : public ::testing::Test {
protected:
    // Prints to the paper printer into the file named, and answers the PDF
    // file dialogs with the replies scripted.
    class CAnswerer : public CTestAnswerer, public CUiPrintAnswerer {
    public:
        std::wstring strOutput;
        INT_PTR AnswerPrintDialog(const CUiPrintDialog&, CUiPrintAnswer& a) override
        {
            a.strPrinter = kPaperPrinter;
            a.strOutputFile = strOutput.c_str();
            return IDOK;
        }
    };

    void SetUp() override
    {
        HDC hPrinter = ::CreateDCW(L"WINSPOOL", kPaperPrinter, nullptr, nullptr);
        ASSERT_NE(hPrinter, nullptr)
            << "no printer \"Vudadar PostScript\": run tools/add-printer.exe in this prefix (the test run does)";
        ::DeleteDC(hPrinter);
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_nToken, &input, nullptr));
        m_savedRoot = g_strUserDataRoot;
        m_strSavedVersion = g_strProgramVersion;
        g_strProgramVersion = L"5.1.1.0";
        m_folder = MakeTempFolder(L"pdfaspaper");
        g_strUserDataRoot = m_folder.c_str();
        m_pView = new CSimbrel1View;
        m_pView->m_strDataFolder = m_folder.c_str();
        m_pView->m_strProgramFolder = m_folder.c_str();
        // The PDF writer tells the view of its file through the view's window.
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        m_pView->SubclassWindow(m_hWnd);
        m_pOld = AfxSetUiAnswerer(&m_answerer);
        m_out = FolderFromEnvironment(L"VUDADAR_PRINT_OUT", L"pdfaspaper-out") + L"pdf-as-paper\\";
        ::CreateDirectoryW(m_out.c_str(), nullptr);
    }
    void TearDown() override
    {
        AfxSetUiAnswerer(m_pOld);
        if (m_pView != nullptr) {
            m_pView->UnsubclassWindow();
            ::DestroyWindow(m_hWnd);
            delete m_pView;
        }
        g_strUserDataRoot = m_savedRoot;
        g_strProgramVersion = m_strSavedVersion;
        g_nCurrentDirection = m_nSavedDirection;
        if (m_nToken != 0)
            Gdiplus::GdiplusShutdown(m_nToken);
    }

    // The report on paper and to PDF, each through its own command.
    void PrintBoth(int nReportType, const std::wstring& name)
    {
        SCOPED_TRACE(Narrow(name));
        const std::wstring paper = m_out + name + L".paper.ps";
        const std::wstring pdf = m_out + name + L".pdf";
        ::DeleteFileW(paper.c_str());
        ::DeleteFileW(pdf.c_str());
        m_answerer.strOutput = paper;
        EXPECT_TRUE(m_pView->PrintReport(nReportType));
        const int nPaperPages = m_pView->m_nTotalPages;
        m_answerer.ReplyToFileDialog(pdf);
        m_pView->PdfReport(nReportType);
        EXPECT_EQ(m_pView->m_nTotalPages, nPaperPages);
        EXPECT_TRUE(FileExists(paper));
        EXPECT_TRUE(FileExists(pdf));
    }

    ULONG_PTR m_nToken = 0;
    CString m_savedRoot;
    CString m_strSavedVersion;
    std::wstring m_folder;
    std::wstring m_out;
    CSimbrel1View* m_pView = nullptr;
    HWND m_hWnd = nullptr;
    CAnswerer m_answerer;
    CUiAnswerer* m_pOld = nullptr;
    int m_nSavedDirection = g_nCurrentDirection;
};

// Each test file that opens gives its test report and graph report, and its
// zone data report when it has zones, each on paper and as a PDF. The
// equipment table's heading and, under ISO 9972, the coefficient of
// determination with its r² as the results page shows it are among the
// lines of both.
TEST_F(PdfAsPaperTest, EveryReportOfEveryTestFileOnPaperAndAsPdf)
{
    std::vector<std::wstring> files;
    FindTestFiles(FixturePath(std::wstring()), std::wstring(), files);
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 11u) << "the test files under tests/ were not found";
    int nReports = 0;
    int nIsoReports = 0;
    for (const std::wstring& file : files) {
        SCOPED_TRACE(Narrow(file));
        m_pView->OpenFile(0, FixturePath(file).c_str());
        EXPECT_EQ(m_pView->m_bTestOpen, 1) << "the file did not open";
        if (m_pView->m_bTestOpen != 1)
            continue;
        const std::wstring stem = OutputStem(file);
        const CReportCommandInput input = m_pView->GetReportCommandInput();
        if (IsReportCommandEnabled(ID_PRINT_TEST_REPORT, input)) {
            PrintBoth(kReportTest, stem + L"-test-report");
            std::string must = "Custom Calibration Date\n";
            if (m_pView->m_pSettings->m_nStandard == 3) {
                must += "Coefficient of Determination (r\xC2\xB2)\n";
                ++nIsoReports;
            }
            EXPECT_TRUE(WriteBytes(m_out + stem + L"-test-report.must", must));
            ++nReports;
        }
        if (IsReportCommandEnabled(ID_PRINT_GRAPH, input)) {
            PrintBoth(kReportGraph, stem + L"-graph-report");
            ++nReports;
        }
        if (IsReportCommandEnabled(ID_PRINT_ZONE_DATA_REPORT, input)) {
            PrintBoth(kReportZoneData, stem + L"-zone-data-report");
            ++nReports;
        }
    }
    EXPECT_TRUE(m_answerer.messages.empty()) << Narrow(m_answerer.messages.front().text);
    EXPECT_TRUE(m_answerer.AllRepliesUsed());
    EXPECT_GE(nIsoReports, 3);
    std::printf("[ REPORTS  ] %d reports of %zu test files on paper and as PDF\n", nReports, files.size());
}

}  // namespace
