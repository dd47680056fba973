// Edit Environmental Data, as a technician changes the temperatures of a
// recorded test: what the program keeps when the changes are declined, kept,
// cancelled or the page closed, judged by the page shown next, the saved
// file and the printed report (pdftotext, run on the Linux side as a reader
// would). Both tests come from files; the manual test's page is reached from
// its data table, where it is a plain entry.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;

constexpr const wchar_t* kKeepQuestion = L"Do you wish to keep the changes";
// The recorded depressurization test of both fixtures: 68 °F inside, 32 °F outside.
constexpr const wchar_t* kPageIndoorKey = L"D_Manual_Entry_Pretest_Indoor_Temperature_for_Test_1:";
constexpr const wchar_t* kStoreKey = L"D_Pretest_InTemp_OutTemp_for_Test_1:";

// The report's environment row: the first line after the temperature
// headings that holds a number.
std::string EnvironmentRow(const std::string& report)
{
    std::istringstream in(report);
    std::string line;
    bool headings = false;
    while (std::getline(in, line)) {
        if (line.find("Indoor Temperature") != std::string::npos) {
            headings = true;
            continue;
        }
        if (headings && line.find_first_of("0123456789") != std::string::npos)
            return line;
    }
    return std::string();
}

class EnvironmentEdit : public walkthrough::DeviceTest {
protected:
    // A copy of the fixture (or a file saved here) through File > Retrieve
    // Existing Test, then its test screen.
    void OpenTestScreen(const char* file, const std::wstring& screenTitle, bool fixture = true)
    {
        if (fixture)
            walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/" + drive::Wide(file), m_folder);
        else
            walkthrough::OpenTestFile(m_program, m_folder + L"\\" + drive::Wide(file));
        m_program.Menu({L"Goto", L"Test Graph"});
        m_program.WaitWindow(Match::TitleContains(screenTitle));
    }

    // The screen as it is now: printing a report puts up a new one.
    Window EditEnvironmentalData(const std::wstring& screenTitle)
    {
        const Window screen = m_program.WaitWindow(Match::TitleContains(screenTitle));
        screen.WaitEnabled();
        screen.Click(IDC_TG_EDIT_ENVIRONMENT);
        return m_program.WaitWindow(Match::Title(L"Edit Temperature Data").AndClass(L"#32770"));
    }

    // The page closes without asking anything: a question would hold it
    // open under it until answered.
    void ExpectGoneUnasked(const Window& page) { page.WaitGone(); }

    // Saved under name in the test's folder: the page's key and the test
    // data's temperatures.
    struct Saved {
        std::wstring pageIndoor;
        std::wstring storeTemperatures;
    };
    Saved Save(const std::wstring& name)
    {
        const std::wstring path = m_folder + L"\\" + name + L".bld";
        m_technician.SaveTest(path);
        const std::wstring text = walkthrough::ReadTestFile(path);
        return {walkthrough::FileValue(text, kPageIndoorKey), walkthrough::FileValue(text, kStoreKey)};
    }

    std::string PrintReport(const std::wstring& name)
    {
        const std::wstring pdf = m_folder + L"\\" + name + L".pdf";
        m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
        m_program.ChooseFile(pdf);
        drive::WaitUntil([&] { return walkthrough::FileExists(pdf); }, L"the PDF report " + pdf, m_program.Timeout());
        m_main.WaitEnabled();
        return walkthrough::PdfText(pdf);
    }

    // The manual test's data table.
    Window OpenGrid(const std::wstring& screenTitle)
    {
        const Window screen = m_program.WaitWindow(Match::TitleContains(screenTitle));
        screen.WaitEnabled();
        screen.Click(IDC_TG_DATA_TABLE);
        return m_program.WaitWindow(Match::TitleContains(L"Manual Text Data Entry"));
    }

    // The data table's temperature page: a plain entry, not the edit of a
    // recorded test.
    Window GridTemperaturePage(const Window& grid)
    {
        grid.WaitEnabled();
        grid.Click(IDC_MANUAL_ENVIRONMENT);
        const Window page = m_program.WaitWindow(Match::TitleContains(L"Temperature").AndClass(L"#32770"));
        EXPECT_EQ(page.Text(), L"CGSB Temperature Entry");
        EXPECT_FALSE(page.Child(IDC_ENV_TEST_LIST).IsVisible()) << "a test list on a plain entry";
        EXPECT_EQ(page.Child(IDCANCEL).Text(), L"Clear Entries");
        return page;
    }
};

}  // namespace

// Declined changes leave the test as it was; kept ones reach the file and
// the report; Cancel and the window's close end the edit, so the data
// table's page that follows is a plain entry that asks nothing.
TEST_F(EnvironmentEdit, DeclinedCancelledAndClosedEditsKeepTheRecordedTemperatures)
{
    StartProgram(nullptr);
    const std::wstring screen = L"Test Graph (Auto Method)";
    OpenTestScreen("maple-house.bld", screen);

    // No to keeping the changes.
    Window page = EditEnvironmentalData(screen);
    EXPECT_EQ(page.Child(IDC_ENV_INDOOR).Text(), L"68");
    page.Child(IDC_ENV_INDOOR).Type(L"71.3");
    page.Click(IDOK);
    m_program.WaitMessage(kKeepQuestion).Answer(L"No");
    page.WaitGone();

    // The page shows the recorded value again; Esc does nothing, Cancel
    // leaves.
    page = EditEnvironmentalData(screen);
    EXPECT_EQ(page.Child(IDC_ENV_INDOOR).Text(), L"68");
    page.Child(IDC_ENV_INDOOR).Type(L"72.4");
    page.Key(VK_ESCAPE);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(page.Exists()) << "Esc closed the page";
    page.Click(IDCANCEL);
    ExpectGoneUnasked(page);

    const Saved declined = Save(L"declined");
    EXPECT_EQ(declined.pageIndoor, L"68");
    EXPECT_EQ(declined.storeTemperatures, L"68.0 32.0");
    const std::string declinedReport = PrintReport(L"declined");
    SCOPED_TRACE("declined report:\n" + declinedReport);
    const std::string declinedRow = EnvironmentRow(declinedReport);
    EXPECT_NE(declinedRow.find("68.0"), std::string::npos) << declinedRow;
    EXPECT_NE(declinedRow.find("32.0"), std::string::npos) << declinedRow;
    EXPECT_EQ(declinedReport.find("71.3"), std::string::npos);
    EXPECT_EQ(declinedReport.find("72.4"), std::string::npos);

    // Yes keeps them.
    page = EditEnvironmentalData(screen);
    page.Child(IDC_ENV_INDOOR).Type(L"71.3");
    page.Click(IDOK);
    m_program.WaitMessage(kKeepQuestion).Answer(L"Yes");
    page.WaitGone();
    const Saved kept = Save(L"kept");
    EXPECT_EQ(kept.pageIndoor, L"71.3");
    EXPECT_EQ(kept.storeTemperatures, L"71.3 32.0");
    const std::string keptRow = EnvironmentRow(PrintReport(L"kept"));
    EXPECT_NE(keptRow.find("71.3"), std::string::npos) << keptRow;

    // The last edit ended with Cancel: a manual test's data table shows the
    // plain page, whose OK asks nothing.
    page = EditEnvironmentalData(screen);
    page.Click(IDCANCEL);
    page.WaitGone();
    if (HasFatalFailure())
        return;
    const std::wstring manualScreen = L"Test Graph (Manual Method)";
    OpenTestScreen("manual-house.bld", manualScreen);
    Window grid = OpenGrid(manualScreen);
    page = GridTemperaturePage(grid);
    page.Child(IDC_ENV_INDOOR).Type(L"70.5");
    page.Click(IDOK);
    ExpectGoneUnasked(page);

    // The window's close of the plain page (whose Cancel clears the whole
    // direction) leaves without a change.
    page = GridTemperaturePage(grid);
    EXPECT_EQ(page.Child(IDC_ENV_INDOOR).Text(), L"70.5");
    page.Child(IDC_ENV_INDOOR).Type(L"69.9");
    page.Close();
    ExpectGoneUnasked(page);
    page = GridTemperaturePage(grid);
    EXPECT_EQ(page.Child(IDC_ENV_INDOOR).Text(), L"70.5");
    EXPECT_EQ(page.Child(IDC_ENV_OUTDOOR).Text(), L"32");
    page.Click(IDOK);
    ExpectGoneUnasked(page);
    grid.Click(IDOK);
    grid.WaitGone();

    const Saved manual = Save(L"manual");
    EXPECT_EQ(manual.pageIndoor, L"70.5");
    const std::string manualRow = EnvironmentRow(PrintReport(L"manual"));
    EXPECT_NE(manualRow.find("70.5"), std::string::npos) << manualRow;
    EXPECT_NE(manualRow.find("32.0"), std::string::npos) << manualRow;

    // The automated test's edit left by the window's close: the data table's
    // page that follows is again a plain one.
    OpenTestScreen("kept.bld", screen, false);
    page = EditEnvironmentalData(screen);
    EXPECT_EQ(page.Child(IDC_ENV_INDOOR).Text(), L"71.3");
    page.Child(IDC_ENV_INDOOR).Type(L"60");
    page.Close();
    ExpectGoneUnasked(page);
    OpenTestScreen("manual.bld", manualScreen, false);
    grid = OpenGrid(manualScreen);
    page = GridTemperaturePage(grid);
    EXPECT_EQ(page.Child(IDC_ENV_INDOOR).Text(), L"70.5");
    page.Close();
    ExpectGoneUnasked(page);
    grid.Click(IDOK);
    grid.WaitGone();
}
