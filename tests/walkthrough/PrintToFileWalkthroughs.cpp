// File > Print Report with "Print to file" ticked in the system's print
// dialog: the report goes into the file the technician names, and nothing
// reaches the printer's port. The printer here (tools/add-printer.exe, in
// the walkthrough prefix for this test only) prints to a port that is
// itself a file, so that a job sent to the port would be seen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;

constexpr const wchar_t* kPrinterName = L"Vudadar Walkthrough Printer";
constexpr int kPrintToFileBox = 0x410;   // chx1 of the system's print dialog

// Runs tools/add-printer.exe with the arguments and waits for it.
void RunAddPrinter(const std::wstring& arguments)
{
    const wchar_t* pszTool = _wgetenv(L"VUDADAR_ADD_PRINTER");
    if (pszTool == nullptr || *pszTool == L'\0')
        throw drive::Failure(L"VUDADAR_ADD_PRINTER is not set: run the walkthrough tests through ctest");
    std::wstring command = L"\"" + drive::WindowsPath(pszTool) + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw drive::Failure(L"add-printer.exe cannot be started: " + command);
    ::WaitForSingleObject(pi.hProcess, 30000);
    DWORD rc = 1;
    ::GetExitCodeProcess(pi.hProcess, &rc);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    if (rc != 0)
        throw drive::Failure(L"add-printer.exe failed: " + command);
}

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PrintToFileTest : public walkthrough::ProgramTest {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(walkthrough::TestFolderName());
        m_port = m_folder + L"\\printer-port.prn";
        RunAddPrinter(std::wstring(L"\"") + kPrinterName + L"\" \"" + m_port + L"\"");
        m_bPrinter = true;
        ProgramTest::SetUp();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        if (m_bPrinter)
            RunAddPrinter(std::wstring(L"/remove \"") + kPrinterName + L"\"");
    }

    void OpenFinishedTest()
    {
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/maple-house.bld", m_folder);
    }

    std::wstring m_folder;
    std::wstring m_port;
    bool m_bPrinter = false;
};

TEST_F(PrintToFileTest, TickedPrintToFileWritesTheNamedFileNotThePort)
{
    OpenFinishedTest();
    const std::wstring named = m_folder + L"\\maple-house-report.prn";
    m_program.Menu({L"File", L"Print Report", L"Test Report"});
    const Window print = m_program.WaitWindow(Match::Title(L"Print").AndClass(L"#32770"));
    EXPECT_EQ(print.Child(0x473).SelectedText(), kPrinterName);
    print.Child(kPrintToFileBox).SetChecked(true);
    print.Click(IDOK);
    // The program asks where the printer's output goes.
    const Window name = m_program.WaitWindow(Match::Title(L"Print to File").AndClass(L"#32770"));
    m_program.ChooseFile(named);
    name.WaitGone();
    m_main.WaitEnabled();
    drive::WaitUntil([&] { return ReadAll(named).find("%%EOF") != std::string::npos; },
                     L"the printed report in " + named, m_program.Timeout());
    const std::string printed = ReadAll(named);
    EXPECT_EQ(printed.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(printed.find("%%Pages:"), std::string::npos);
    EXPECT_FALSE(walkthrough::FileExists(m_port)) << "the report also went to the printer's port";
}

// Without the tick the same job goes to the port, so the test above can
// tell the two apart.
TEST_F(PrintToFileTest, WithoutTheTickTheReportGoesToThePort)
{
    OpenFinishedTest();
    m_program.Menu({L"File", L"Print Report", L"Test Report"});
    const Window print = m_program.WaitWindow(Match::Title(L"Print").AndClass(L"#32770"));
    print.Child(kPrintToFileBox).SetChecked(false);
    print.Click(IDOK);
    print.WaitGone();
    m_main.WaitEnabled();
    drive::WaitUntil([&] { return ReadAll(m_port).find("%%EOF") != std::string::npos; },
                     L"the printed report at the port " + m_port, m_program.Timeout());
    EXPECT_EQ(ReadAll(m_port).rfind("%!PS-Adobe", 0), 0u);
}

}  // namespace
