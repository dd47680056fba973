// Reports printed to PDF files through the PDF printer driver, as the
// person does it: the file dialog, the driver's set-up and restore (on a
// recording of the options object's calls), the driver's messages, the
// file on disk (qpdf --check finds nothing wrong with it), and the writer's
// speed and file size against drawing the pages alone. Each written report
// also leaves <name>.pdf and <name>.expect in VUDADAR_PRINT_OUT for
// tests/report/check-printed-pages (pdftotext).
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/TestResultsDialog.h"
#include "framework/Print.h"
#include "pages/BusinessInfoDialog.h"
#include "pages/CommentsDialog.h"
#include "pdfdriver/PdfDriverOptions.h"
#include "pdfdriver/PdfPrinter.h"
#include "report/PrintFrame.h"
#include "report/TestReport.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/DamagedPictures.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/QpdfCheck.h"
#include "tests/report/ZoneReportFixture.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring PrintOutFolder()
{
    return FolderFromEnvironment(L"VUDADAR_PRINT_OUT", L"pdfprinted");
}

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

std::wstring Narrowed(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// A committed test file of tests/report/files.
std::wstring ReportFile(const wchar_t* pszName)
{
    const char* pszSource = std::getenv("VUDADAR_SOURCE_DIR");
    EXPECT_NE(pszSource, nullptr) << "VUDADAR_SOURCE_DIR must name the source folder";
    std::wstring path = L"Z:" + Narrowed(pszSource != nullptr ? pszSource : "") + L"/tests/report/files/" + pszName;
    for (wchar_t& ch : path)
        ch = ch == L'/' ? L'\\' : ch;
    return path;
}

// Records every call of the program on the options object and passes it on
// to the driver's own; open printer can be made to fail and the wait can be
// made to end as if the time-out had passed.
class CRecordingOptions : public IPdfDriverOptions {
public:
    explicit CRecordingOptions(IPdfDriverOptions* pReal) : m_pReal(pReal) {}
    virtual ~CRecordingOptions() = default;
    std::vector<std::string> calls;
    bool bFailOpen = false;
    bool bTimeOut = false;
    // A flag of the program read at every call, beside the call.
    const int* pWatched = nullptr;
    std::vector<int> watched;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return m_pReal->QueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OpenPrinter(const wchar_t* p) override
    {
        Log("open printer", p);
        return bFailOpen ? E_FAIL : m_pReal->OpenPrinter(p);
    }
    HRESULT STDMETHODCALLTYPE AddProcess(const wchar_t* p) override { Log("add process", p); return m_pReal->AddProcess(p); }
    HRESULT STDMETHODCALLTYPE RegisterMessage(const wchar_t* p) override
    {
        Log("register message", p);
        return m_pReal->RegisterMessage(p);
    }
    HRESULT STDMETHODCALLTYPE BeginProfileChanges() override { Log("set-up 1"); return m_pReal->BeginProfileChanges(); }
    HRESULT STDMETHODCALLTYPE AddProfile(const wchar_t* p, int n) override
    {
        Log("add profile", p, n);
        return m_pReal->AddProfile(p, n);
    }
    HRESULT STDMETHODCALLTYPE SetTextOption(const wchar_t* o, const wchar_t* v, const wchar_t* p, int n) override
    {
        Log("text " + Narrow(o) + "=" + Narrow(v), p, n);
        return m_pReal->SetTextOption(o, v, p, n);
    }
    HRESULT STDMETHODCALLTYPE SetNumberOption(const wchar_t* o, long v, const wchar_t* p, int n) override
    {
        Log("number " + Narrow(o) + "=" + std::to_string(v), p, n);
        return m_pReal->SetNumberOption(o, v, p, n);
    }
    HRESULT STDMETHODCALLTYPE GetActiveProfile(wchar_t** pp, long* pn) override
    {
        Log("get active profile");
        const HRESULT hr = m_pReal->GetActiveProfile(pp, pn);
        m_pGiven = *pp;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetActiveProfile(const wchar_t* p, long n) override
    {
        // The saved text goes back as the very text the driver gave.
        Log(std::string("set active profile") + (p == m_pGiven ? " (saved)" : ""), p, static_cast<int>(n));
        return m_pReal->SetActiveProfile(p, n);
    }
    HRESULT STDMETHODCALLTYPE SaveProfileChanges() override { Log("set-up 2"); return m_pReal->SaveProfileChanges(); }
    HRESULT STDMETHODCALLTYPE ApplyProfileChanges() override { Log("set-up 3"); return m_pReal->ApplyProfileChanges(); }
    HRESULT STDMETHODCALLTYPE RegisterWindow(HWND h) override
    {
        Log(h != nullptr ? "register window" : "register window (none)");
        return m_pReal->RegisterWindow(h);
    }
    HRESULT STDMETHODCALLTYPE WaitForFile(DWORD ms, long* pn) override
    {
        Log("wait for file " + std::to_string(ms));
        if (bTimeOut) {
            *pn = 0;
            return S_FALSE;
        }
        return m_pReal->WaitForFile(ms, pn);
    }
    HRESULT STDMETHODCALLTYPE BeginRestore() override { Log("end 1"); return m_pReal->BeginRestore(); }
    HRESULT STDMETHODCALLTYPE DeleteProfile(const wchar_t* p, int n) override
    {
        Log("delete profile", p, n);
        return m_pReal->DeleteProfile(p, n);
    }
    HRESULT STDMETHODCALLTYPE EndRestore() override { Log("end 2"); return m_pReal->EndRestore(); }
    HRESULT STDMETHODCALLTYPE CleanUp(const wchar_t* p, int n) override
    {
        Log("close printer", p, n);
        return m_pReal->CleanUp(p, n);
    }

private:
    void Log(const std::string& s, const wchar_t* p = nullptr, int n = -1)
    {
        std::string line = s;
        if (p != nullptr) {
            line += ' ';
            line += Narrow(p);
        }
        if (n >= 0)
            line += ", " + std::to_string(n);
        calls.push_back(line);
        if (pWatched != nullptr)
            watched.push_back(*pWatched);
    }
    IPdfDriverOptions* m_pReal;
    const wchar_t* m_pGiven = nullptr;
};

// The view (with a window for the driver's messages) and the driver's
// options object behind a recording.
class PdfOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_nToken, &input, nullptr));
        m_savedRoot = g_strUserDataRoot;
        m_folder = MakeTempFolder(L"pdfoutput");
        g_strUserDataRoot = m_folder.c_str();
        MakeView();
    }
    void TearDown() override
    {
        DeleteView();
        g_strUserDataRoot = m_savedRoot;
        if (m_nToken != 0)
            Gdiplus::GdiplusShutdown(m_nToken);
    }
    void MakeView()
    {
        m_pView = new CSimbrel1View;
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        m_pView->SubclassWindow(m_hWnd);
        m_pReal = m_pView->m_pPdfOptions;
        m_pRecording = new CRecordingOptions(m_pReal);
        m_pView->m_pPdfOptions = m_pRecording;
    }
    void DeleteView()
    {
        if (m_pView == nullptr)
            return;
        m_pView->m_pPdfOptions = m_pReal;
        m_pView->UnsubclassWindow();
        ::DestroyWindow(m_hWnd);
        delete m_pView;
        delete m_pRecording;
        m_pView = nullptr;
    }
    // The PDF command of the test report, the file dialog answered with path.
    void PdfTestReport(CTestAnswerer& answerer, const std::wstring& path)
    {
        answerer.ReplyToFileDialog(path);
        m_pView->PdfReport(kReportTest);
    }
    // The report texts pdftotext must find.
    static void Expect(const std::wstring& name, const std::vector<std::string>& texts)
    {
        std::string bytes;
        for (const std::string& s : texts)
            bytes += s + "\n";
        ASSERT_TRUE(WriteBytes(PrintOutFolder() + name + L".expect", bytes));
    }

    ULONG_PTR m_nToken = 0;
    CString m_savedRoot;
    std::wstring m_folder;
    CSimbrel1View* m_pView = nullptr;
    HWND m_hWnd = nullptr;
    IPdfDriverOptions* m_pReal = nullptr;
    CRecordingOptions* m_pRecording = nullptr;
};

TEST_F(PdfOutputTest, DriverCallsInTheirOrderAndTheFileWritten)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    m_pView->m_pBusinessInfo->m_strBusinessName = L"Tight Homes Testing";
    const std::wstring path = PrintOutFolder() + L"pdf-test-report.pdf";
    ::DeleteFileW(path.c_str());
    PdfTestReport(answerer, path);

    std::wstring folder = PrintOutFolder();
    folder.pop_back();
    const std::string f = Narrow(folder);
    const std::vector<std::string> expected = {
        "open printer Quillmar PDF Writer",
        "add process SPLWOW64.exe",
        "register message NOVAPDF2_FILESAVED",
        "register message NOVAPDF2_PRINTERROR",
        "set-up 1",
        "add profile Quillmar PDF Profile, 0",
        "text Document Title=Quillmar PDF Writer Quillmar PDF Profile, 0",
        "text Save Folder=" + f + " Quillmar PDF Profile, 0",
        "text Save File=pdf-test-report.pdf Quillmar PDF Profile, 0",
        "number Prompt Save Dialog=0 Quillmar PDF Profile, 0",
        "number Save Local=1 Quillmar PDF Profile, 0",
        "number Use Default Viewer=0 Quillmar PDF Profile, 0",
        "number Post Save Open=0 Quillmar PDF Profile, 0",
        "number File Conflict Strategy=3 Quillmar PDF Profile, 0",
        "get active profile",
        "set active profile Quillmar PDF Profile, 0",
        "set-up 2",
        "set-up 3",
        "register window",
        "wait for file 5000",
        "end 1",
        "set active profile (saved) , 0",
        "delete profile Quillmar PDF Profile, 0",
        "end 2",
        "close printer Quillmar PDF Writer, 1",
    };
    EXPECT_EQ(m_pRecording->calls, expected);
    ASSERT_EQ(answerer.fileDialogs.size(), 1u);
    const auto& dialog = answerer.fileDialogs[0];
    EXPECT_EQ(dialog.title, L"Save Building Test Report PDF File");
    EXPECT_EQ(dialog.filter, L"Building Test Report PDF File (*.pdf)|*.pdf||");
    EXPECT_EQ(dialog.defExt, L"pdf");
    EXPECT_EQ(dialog.dwFlags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_TRUE(answerer.messages.empty());
    EXPECT_EQ(ReadBytes(path).rfind("%PDF-1.4", 0), 0u);
    EXPECT_FALSE(FileExists(path + L".writing"));
    EXPECT_EQ(m_pView->m_bPdfRunning, 0);
    EXPECT_EQ(m_pView->m_strPdfFileName, L"pdf-test-report.pdf");
    EXPECT_EQ(m_pView->m_pPageWriter, nullptr);
    EXPECT_EQ(QpdfProblems(path), "");
    Expect(L"pdf-test-report", {"BUILDING LEAKAGE TEST", "Tight Homes Testing"});
}

// The pages, the timer and the dialogs read one flag to leave the screen
// alone while a report goes to a PDF file: it is set from the driver's
// set-up to its restore, and clear once the job has ended.
TEST_F(PdfOutputTest, PdfFlagIsSetForTheWholeJob)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    m_pRecording->pWatched = &m_pView->m_bPdfRunning;
    const std::wstring path = MakeTempFolder(L"pdfflag") + L"flag.pdf";
    PdfTestReport(answerer, path);
    ASSERT_TRUE(FileExists(path));
    const auto& calls = m_pRecording->calls;
    const auto& seen = m_pRecording->watched;
    ASSERT_EQ(calls.size(), seen.size());
    const auto restore = std::find(calls.begin(), calls.end(), "end 2");
    ASSERT_NE(restore, calls.end());
    ASSERT_NE(std::find(calls.begin(), restore, "set-up 3"), restore) << "the pages were printed";
    for (size_t i = 0; i <= static_cast<size_t>(restore - calls.begin()); ++i)
        EXPECT_EQ(seen[i], 1) << calls[i];
    EXPECT_EQ(m_pView->m_bPdfRunning, 0);
}

TEST_F(PdfOutputTest, CancelInTheFileDialogDoesNothing)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    const CString strFolder = m_pView->m_strPdfFolder;
    PdfTestReport(answerer, std::wstring());
    EXPECT_TRUE(m_pRecording->calls.empty());
    EXPECT_EQ(m_pView->m_strPdfFolder, strFolder);
    EXPECT_EQ(m_pView->m_bPdfRunning, 0);
    EXPECT_TRUE(answerer.messages.empty());
}

// The folder chosen is offered next time, also after the program starts
// again (through the folder file); one longer than the dialog takes is not.
TEST_F(PdfOutputTest, FolderIsKeptThroughTheFolderFile)
{
    std::wstring chosen = MakeTempFolder(L"pdfchosen");
    chosen.pop_back();
    {
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        PdfTestReport(answerer, chosen + L"\\first.pdf");
        EXPECT_TRUE(FileExists(chosen + L"\\first.pdf"));
    }
    EXPECT_EQ(m_pView->m_strPdfFolder, CString(chosen.c_str()));
    const std::wstring dataFolder = m_pView->m_strDataFolder.GetString();
    DeleteView();
    EXPECT_TRUE(FileExists(dataFolder + L"PdfSaveDirectoryPath.dat"));
    MakeView();
    EXPECT_EQ(m_pView->m_strPdfFolder, CString(chosen.c_str()));
    {
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        PdfTestReport(answerer, std::wstring());
        ASSERT_EQ(answerer.fileDialogs.size(), 1u);
        EXPECT_EQ(answerer.fileDialogs[0].initialDir, chosen);

        m_pView->m_strPdfFolder = CString(L"C:\\") + CString(std::wstring(300, L'a').c_str());
        m_pView->m_strTestTitle = CString(std::wstring(300, L'b').c_str()) + L".bld";
        PdfTestReport(answerer, std::wstring());
        ASSERT_EQ(answerer.fileDialogs.size(), 2u);
        EXPECT_EQ(answerer.fileDialogs[1].initialDir, L"");
        EXPECT_EQ(answerer.fileDialogs[1].fileName, L"");
    }
}

// A cancelled job (the driver's code 4): its message once, the driver put
// back once by the error, and no please-wait window nor wait after it.
TEST_F(PdfOutputTest, CancelledJobShowsItsMessageAndNoWaitWindow)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    answerer.ReplyToMessage(IDOK, L"The PDF Print job was canceled");
    const CPrintAbort previous = AfxSetPrintAbortCheck(CPrintAbort{[](void*) { return true; }, nullptr});
    const std::wstring path = MakeTempFolder(L"pdfcancel") + L"cancelled.pdf";
    PdfTestReport(answerer, path);
    AfxSetPrintAbortCheck(previous);
    EXPECT_TRUE(answerer.AllRepliesUsed());
    EXPECT_EQ(answerer.messages.size(), 1u);
    EXPECT_FALSE(FileExists(path));
    const auto& calls = m_pRecording->calls;
    for (const std::string& call : calls)
        EXPECT_EQ(call.rfind("wait for file", 0), std::string::npos);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end 2"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "close printer Quillmar PDF Writer, 1"), 1);
    EXPECT_EQ(m_pView->m_bPdfError, 1);
    EXPECT_EQ(m_pView->m_bPdfRunning, 0);
}

// Error codes by their messages: a file that cannot be written is code 3.
TEST_F(PdfOutputTest, TargetThatCannotBeWrittenIsCodeThree)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    answerer.ReplyToMessage(IDOK, L"There is an error in saving the PDF file.\n\nThe file with this name may be open\n in "
                                  L"another program such as the PDF Viewer.");
    const std::wstring folder = MakeTempFolder(L"pdflocked");
    const std::wstring path = folder + L"open.pdf";
    ASSERT_TRUE(WriteBytes(path, "kept"));
    HANDLE hLock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
    PdfTestReport(answerer, path);
    ::CloseHandle(hLock);
    EXPECT_TRUE(answerer.AllRepliesUsed());
    EXPECT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(ReadBytes(path), "kept");
    EXPECT_FALSE(FileExists(path + L".writing"));
}

TEST_F(PdfOutputTest, OpenPrinterFailingDisablesThePdfCommands)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    m_pView->m_bTestOpen = 1;
    answerer.ReplyToMessage(IDOK, L"The Quillmar PDF Writer Driver\nis not installed or is inoperative.");
    m_pRecording->bFailOpen = true;
    const std::wstring path = MakeTempFolder(L"pdfnodriver") + L"none.pdf";
    PdfTestReport(answerer, path);
    EXPECT_TRUE(answerer.AllRepliesUsed());
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_NE(answerer.messages[0].text.find(L"Please reinstall"), std::wstring::npos);
    EXPECT_EQ(m_pRecording->calls, std::vector<std::string>{"open printer Quillmar PDF Writer"});
    EXPECT_EQ(m_pView->m_bPdfDriverAvailable, 0);
    EXPECT_FALSE(IsReportCommandEnabled(ID_PDF_TEST_REPORT, m_pView->GetReportCommandInput()));
    EXPECT_FALSE(FileExists(path));
}

// A wait that ends without the file tells the person which file is missing.
TEST_F(PdfOutputTest, WaitWithoutAFileIsReported)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    m_pRecording->bTimeOut = true;
    const std::wstring path = MakeTempFolder(L"pdftimeout") + L"late.pdf";
    answerer.ReplyToMessage(IDOK, path + L"\nwas not written.");
    PdfTestReport(answerer, path);
    EXPECT_TRUE(answerer.AllRepliesUsed());
    EXPECT_EQ(answerer.messages.size(), 1u);
}

// Logos of every kind the program imports are images in the PDF; a damaged
// one is reported once and the file is written all the same.
TEST_F(PdfOutputTest, LogosAreImagesAndADamagedOneIsReportedOnce)
{
    const std::wstring logo = std::wstring(m_pView->m_strDataFolder.GetString()) + L"ReportLogo-Header.bmp";
    ASSERT_TRUE(WriteBytes(logo, SolidBitmap(40, 20, 0, 90, 170)));
    {
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        const std::wstring path = PrintOutFolder() + L"pdf-logo.pdf";
        PdfTestReport(answerer, path);
        EXPECT_TRUE(answerer.messages.empty());
        EXPECT_NE(ReadBytes(path).find("/Subtype/Image"), std::string::npos);
        EXPECT_EQ(QpdfProblems(path), "");
    }
    ASSERT_TRUE(WriteBytes(logo, "BM this is no bitmap"));
    {
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        answerer.ReplyToMessage(IDOK);
        const std::wstring path = PrintOutFolder() + L"pdf-damaged-logo.pdf";
        ::DeleteFileW(path.c_str());
        PdfTestReport(answerer, path);
        EXPECT_TRUE(answerer.AllRepliesUsed());
        EXPECT_EQ(answerer.messages.size(), 1u);
        EXPECT_EQ(ReadBytes(path).rfind("%PDF", 0), 0u);
        EXPECT_EQ(QpdfProblems(path), "");
        Expect(L"pdf-damaged-logo", {"BUILDING LEAKAGE TEST"});
    }
}

// Whether the report draws a picture of the table placed in the data folder
// as the header logo (JPEG and TIFF bytes under the bitmap's name), and
// whether it tells of an unreadable bitmap.
struct LogoInDataFolder {
    std::wstring file;   // ReportLogo-Header.bmp or .emf
    bool bDrawnBitmap;
    bool bProblem;
};
LogoInDataFolder PlaceInDataFolder(const DamagedPicture& picture)
{
    const std::wstring extension = picture.name.substr(picture.name.rfind(L'.'));
    if (extension == L".emf")
        return {L"ReportLogo-Header.emf", picture.outcome == DamagedPicture::kImported && picture.bDrawsBitmap, false};
    // Whole bitmaps are drawn; one wider than an import allows is read too,
    // but is more than the PDF writer takes as an image.
    const bool bImported = extension == L".bmp" && picture.outcome == DamagedPicture::kImported;
    const bool bReadable = bImported || picture.name == L"too-wide.bmp";
    return {L"ReportLogo-Header.bmp", bImported, !bReadable};
}

// Each picture of the table as the header logo: the test report still goes
// to PDF, with the logo as an image when it can be drawn and the problem
// of a bitmap that cannot be read told once for the whole job.
TEST_F(PdfOutputTest, EachDamagedLogoInTheDataFolderStillGivesThePdf)
{
    const std::wstring folder(m_pView->m_strDataFolder.GetString());
    // Each file is kept for qpdf, which checks them all at the end.
    const std::wstring kept = MakeTempFolder(L"pdfdamagedlogos");
    std::vector<std::wstring> files;
    std::vector<std::string> names;
    for (const DamagedPicture& picture : DamagedPictures()) {
        SCOPED_TRACE(std::string(picture.name.begin(), picture.name.end()));
        ::DeleteFileW((folder + L"ReportLogo-Header.bmp").c_str());
        ::DeleteFileW((folder + L"ReportLogo-Header.emf").c_str());
        const LogoInDataFolder logo = PlaceInDataFolder(picture);
        ASSERT_TRUE(WriteBytes(folder + logo.file, picture.bytes));
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        if (logo.bProblem)
            answerer.ReplyToMessage(IDOK);
        const std::wstring path = PrintOutFolder() + L"pdf-damaged-logo-table.pdf";
        ::DeleteFileW(path.c_str());
        PdfTestReport(answerer, path);
        EXPECT_TRUE(answerer.AllRepliesUsed());
        EXPECT_EQ(answerer.messages.size(), logo.bProblem ? 1u : 0u);
        const std::string pdf = ReadBytes(path);
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
        EXPECT_EQ(pdf.find("/Subtype/Image") != std::string::npos, logo.bDrawnBitmap);
        files.push_back(kept + std::to_wstring(files.size()) + L".pdf");
        names.push_back(std::string(picture.name.begin(), picture.name.end()));
        EXPECT_TRUE(::CopyFileW(path.c_str(), files.back().c_str(), FALSE));
    }
    ::DeleteFileW((PrintOutFolder() + L"pdf-damaged-logo-table.pdf").c_str());
    const std::vector<std::string> problems = QpdfProblems(files);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(problems[i], "") << names[i];
}

// Every report goes to a PDF file that qpdf finds nothing wrong with: the
// test report and the graph of each standard's test file (both
// directions), and the zone data report.
TEST_F(PdfOutputTest, EveryReportOfEveryStandardPassesQpdf)
{
    struct Standard {
        const wchar_t* file;
        const wchar_t* name;
        const char* text;
    };
    const Standard standards[] = {
        {L"cgsb-both-directions.bld", L"cgsb", "CGSB"},
        {L"en13829-both-directions.bld", L"en13829", "EN 13829"},
        {L"astm-e779-both-directions.bld", L"astm-e779", "E779-10"},
        {L"iso9972-both-directions.bld", L"iso9972", "ISO 9972"},
    };
    std::vector<std::wstring> files;
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    auto Pdf = [&](int nReport, const std::wstring& name) {
        const std::wstring path = PrintOutFolder() + name + L".pdf";
        ::DeleteFileW(path.c_str());
        answerer.ReplyToFileDialog(path);
        m_pView->PdfReport(nReport);
        EXPECT_TRUE(FileExists(path)) << Narrow(name);
        files.push_back(path);
    };
    // Zone pressures of one depressurization test, in the new view.
    FillZonePressureTest(*m_pView);
    const int nSavedDirection = g_nCurrentDirection;
    g_nCurrentDirection = 1;
    Pdf(kReportZoneData, L"pdf-zone-report");
    g_nCurrentDirection = nSavedDirection;
    Expect(L"pdf-zone-report", {"Zone Data Report", "Attic3-P3", "ZPD Input Table"});

    for (const Standard& standard : standards) {
        m_pView->OpenFile(0, ReportFile(standard.file).c_str());
        ASSERT_EQ(m_pView->m_bTestOpen, 1) << Narrow(standard.file);
        Pdf(kReportTest, L"pdf-report-" + std::wstring(standard.name));
        Expect(L"pdf-report-" + std::wstring(standard.name), {"BUILDING LEAKAGE TEST", standard.text});
        Pdf(kReportGraph, L"pdf-graph-" + std::wstring(standard.name));
        Expect(L"pdf-graph-" + std::wstring(standard.name), {"Building Leakage Curve"});
    }

    EXPECT_TRUE(answerer.messages.empty());
    const std::vector<std::string> problems = QpdfProblems(files);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(problems[i], "") << Narrow(files[i]);
}

// One closed test of slot d on Q = C P^n.
void AddTest(CTestGraph1& g, int d, double dC, double dN)
{
    int i = g.m_StationCount[d];
    const int t = g.m_CompletedTests[d];
    auto Entry = [&](int nRing, double dP, double dQ) {
        g.m_Ring[d][i] = nRing;
        g.m_Pavg[d][i] = dP;
        g.m_Qavg[d][i] = dQ;
        g.m_Pfan[d][i] = nRing < 0 ? 0.0 : 100.0 + dP;
        ++i;
    };
    const double dSign = d == 1 ? -1.0 : 1.0;
    Entry(-1, 0.5, 0.0);
    for (double dP : {60.0, 50.0, 40.0, 30.0, 20.0})
        Entry(1, 0.5 + dSign * dP, dC * std::pow(dP, dN));
    Entry(-1, 0.5, 0.0);
    g.m_StationCount[d] = i;
    g.m_FlowFactor[d][t] = 1.0;
    g.m_TestRowCount[d][t] = 7;
    g.m_CompletedTests[d] = t + 1;
}

// Draws each page into a metafile and drops it: the baseline of the writer.
class CDrawOnly : public CPrintPageWriter {
public:
    int nPages = 0;
    HDC BeginJob(CPageCaps& caps) override
    {
        caps = CPdfPrinter::Get().GetPageCaps();
        m_hDC = NewDC();
        return m_hDC;
    }
    int StartDoc(CDC*, const DOCINFOW*) override { return 1; }
    int StartPage(CDC*) override { return 1; }
    int EndPage(CDC* pDC) override
    {
        ::DeleteEnhMetaFile(::CloseEnhMetaFile(pDC->Detach()));
        ++nPages;
        m_hDC = NewDC();
        pDC->Attach(m_hDC);
        return 1;
    }
    int EndDoc(CDC* pDC) override
    {
        ::DeleteEnhMetaFile(::CloseEnhMetaFile(pDC->Detach()));
        return 1;
    }
    int AbortDoc(CDC* pDC) override { return EndDoc(pDC); }

private:
    static HDC NewDC()
    {
        const RECT rc{0, 0, 21590, 27940};
        return ::CreateEnhMetaFileW(nullptr, nullptr, &rc, nullptr);
    }
    HDC m_hDC = nullptr;
};

// A 20-page test report (8 tests each way, two comments pages) to PDF, and
// the same pages drawn into metafiles alone. Prints both times (each the
// best of three) and the file's size; the goals (at most 150 KB, at most 1.5 times the drawing)
// are reported, not enforced.
TEST_F(PdfOutputTest, Benchmark20PageTestReport)
{
    CTestGraph1& g = *m_pView->m_pTestGraph;
    m_pView->m_pSettings->m_chDirectionLetter[0] = L'P';
    m_pView->m_pSettings->m_chDirectionLetter[1] = L'D';
    m_pView->m_pSettings->m_chMethodLetter[0] = L'A';
    m_pView->m_pSettings->m_chMethodLetter[1] = L'A';
    for (int t = 0; t < 8; ++t) {
        AddTest(g, 0, 100.0 + t, 0.65);
        AddTest(g, 1, 110.0 + t, 0.62);
    }
    CString strComments;
    for (int i = 1; i <= 60; ++i) {
        CString strLine;
        strLine.Format(L"Comment line %d about the building envelope.\r\n", i);
        strComments += strLine;
    }
    m_pView->m_pComments->m_strComments = strComments;

    // Each the best of three runs: the machine's other work only adds.
    double dDraw = 1e9;
    double dPdf = 1e9;
    for (int nRun = 0; nRun < 3; ++nRun) {
        CDrawOnly drawOnly;
        m_pView->m_nReportType = kReportTest;
        m_pView->m_pPageWriter = &drawOnly;
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(m_pView->OnFilePrint());
        dDraw = std::min(dDraw, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        m_pView->m_pPageWriter = nullptr;
        ASSERT_EQ(m_pView->m_nTotalPages, 20);
        EXPECT_EQ(drawOnly.nPages, 20);
    }

    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    const std::wstring path = PrintOutFolder() + L"pdf-benchmark-20-pages.pdf";
    for (int nRun = 0; nRun < 3; ++nRun) {
        answerer.ReplyToFileDialog(path);
        const auto t0 = std::chrono::steady_clock::now();
        m_pView->PdfReport(kReportTest);
        dPdf = std::min(dPdf, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const std::string pdf = ReadBytes(path);
    size_t nPages = 0;
    for (size_t at = pdf.find("/Type/Page/"); at != std::string::npos; at = pdf.find("/Type/Page/", at + 1))
        ++nPages;
    EXPECT_EQ(nPages, 20u);
    EXPECT_EQ(QpdfProblems(path), "");
    std::printf("[ BENCH    ] 20-page test report: drawn into metafiles %.3f s, to PDF %.3f s, ratio %.2f "
                "(goal: at most 1.5); PDF file %.1f KB (goal: at most 150 KB)\n",
                dDraw, dPdf, dDraw > 0 ? dPdf / dDraw : 0.0, pdf.size() / 1024.0);
    Expect(L"pdf-benchmark-20-pages", {"BUILDING LEAKAGE TEST", "Comment line 60 about the building envelope."});
}

// Printing 1, 2, 4 and 8 MB of comments (lines of 64 characters): the
// times are printed, not judged; they grow with the length, not with its
// square. Each run checks its page count and the last page's last line.
TEST_F(PdfOutputTest, BenchmarkLongComments)
{
    AddTest(*m_pView->m_pTestGraph, 0, 100.0, 0.65);
    m_pView->m_pSettings->m_chDirectionLetter[0] = L'P';
    m_pView->m_pSettings->m_chMethodLetter[0] = L'A';
    double dPerMegabyte[4] = {};
    int k = 0;
    for (int nMegabytes : {1, 2, 4, 8}) {
        const int nLines = nMegabytes * 1024 * 1024 / (64 * sizeof(wchar_t));
        std::wstring text;
        text.reserve(static_cast<size_t>(nLines) * 64);
        wchar_t line[80];
        for (int i = 0; i < nLines; ++i) {
            std::swprintf(line, 80, L"Line %07d of the comments on the building envelope and fan....\r\n", i);
            text += line;
        }
        m_pView->m_pComments->m_strComments = CString(text.c_str());
        CDrawOnly drawOnly;
        m_pView->m_nReportType = kReportTest;
        m_pView->m_pPageWriter = &drawOnly;
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(m_pView->OnFilePrint());
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m_pView->m_pPageWriter = nullptr;
        const int nCommentPages = static_cast<int>(m_pView->m_nCommentLinesOnPage.size());
        EXPECT_EQ(drawOnly.nPages, m_pView->m_nTotalPages);
        EXPECT_EQ(m_pView->m_nFirstCommentsPage + nCommentPages - 1, m_pView->m_nTotalPages);
        int nPlanned = 0;
        for (int n : m_pView->m_nCommentLinesOnPage)
            nPlanned += n;
        EXPECT_EQ(nPlanned, nLines);
        // The last page holds the last line and nothing after it.
        const int nLast = nCommentPages - 1;
        const CString strLast = GetCommentPageText(m_pView->m_pComments->m_strComments, kCommentLinesPerPage * nLast,
                                                   m_pView->m_nCommentLinesOnPage[nLast]);
        CString strExpectedEnd;
        // (The comments page drops the last line break when it stores the text.)
        strExpectedEnd.Format(L"Line %07d of the comments on the building envelope and fan....", nLines - 1);
        EXPECT_EQ(strLast.Right(strExpectedEnd.GetLength()), strExpectedEnd);
        dPerMegabyte[k++] = dSeconds / nMegabytes;
        std::printf("[ BENCH    ] %d MB of comments: %d pages printed in %.3f s (%.3f s a megabyte)\n", nMegabytes,
                    drawOnly.nPages, dSeconds, dSeconds / nMegabytes);
    }
    std::printf("[ BENCH    ] seconds a megabyte from 1 to 8 MB: %.3f %.3f %.3f %.3f (linear: about equal)\n",
                dPerMegabyte[0], dPerMegabyte[1], dPerMegabyte[2], dPerMegabyte[3]);
}

}  // namespace
