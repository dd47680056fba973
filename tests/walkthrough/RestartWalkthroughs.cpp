// What the program keeps from one run to the next, as a technician finds it:
// each walkthrough starts from a fresh install (nothing kept), sees what the
// first start shows, changes it through the program's own dialogs, ends the
// program with File > Exit, starts it again on the same Wine prefix and sees
// the change. The test writes nothing the program keeps; it only removes it
// before the first start (walkthrough::RemoveProgramState).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;

namespace {

std::string Describe(const RECT& rc)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", static_cast<long>(rc.left), static_cast<long>(rc.top),
                  static_cast<long>(rc.right), static_cast<long>(rc.bottom));
    return text;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class RestartTest : public walkthrough::ProgramTest {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(walkthrough::TestFolderName());
        ProgramTest::SetUp();
    }

    void Restart()
    {
        EndProgram();
        StartProgramOnWhatItKept();
    }

    // A short manual EN 13829 test typed into the grid, to its results
    // page; returns the page.
    Window ManualTestToItsResults()
    {
        const Window grid = m_technician.NewManualTest(L"EN 13829");
        m_technician.EnterBaselineReadings(grid, L"0.3\n-0.2", L"0.1\n0.2");
        m_technician.EnterManualEnvironment(grid);
        m_technician.EnterManualRows(grid, {{L"-50.2", 1, L"58.0"}, {L"-40.1", 1, L"44.0"}, {L"-30.3", 2, L"230.0"}});
        Close(grid);
        const Window screen = m_program.WaitWindow(L"Test Graph (Manual Method)");
        const Window next = screen.Child(IDC_TG_NEXT);
        next.WaitEnabled();
        next.Click();
        return m_program.WaitWindow(L"Results");
    }

    Window OpenDeviceConnection()
    {
        m_program.Menu({L"Options", L"Device Connection"});
        return m_program.WaitWindow(L"Device Connection");
    }

    void Close(const Window& dialog)
    {
        dialog.Click(IDOK);
        dialog.WaitGone();
    }

    std::wstring m_folder;
    std::unique_ptr<walkthrough::SimulatedGauge> m_noGauge;
    walkthrough::Technician m_technician{m_program, m_noGauge};
};

}  // namespace

// The main window opens maximised on a first start; moved and resized, it
// opens there, not maximised, on the next start; left maximised, it opens
// maximised and restores to the place it had.
TEST_F(RestartTest, TheMainWindowOpensWhereItWasLeft)
{
    EXPECT_TRUE(m_main.IsMaximized()) << "a first start opens the main window maximised";

    m_main.RestoreFromMaximized();
    m_main.Move(37, 29);
    m_main.Resize(700, 520);
    const RECT left = m_main.Rect();

    Restart();
    EXPECT_FALSE(m_main.IsMaximized());
    const RECT now = m_main.Rect();
    EXPECT_TRUE(SameRect(now, left)) << "left at " << Describe(left) << ", opened at " << Describe(now);

    m_main.Maximize();
    Restart();
    EXPECT_TRUE(m_main.IsMaximized());
    m_main.RestoreFromMaximized();
    const RECT restored = m_main.Rect();
    EXPECT_TRUE(SameRect(restored, left)) << "left at " << Describe(left) << ", restored to " << Describe(restored);
}


// Device Connection's switches and ports, the reference pressure of the
// results and whether the deviations go into the report: the first start's
// settings, then the technician's, kept through a restart.
TEST_F(RestartTest, TheDeviceConnectionAndTheResultsChoicesAreKept)
{
    {
        const Window results = ManualTestToItsResults();
        const Window reference = results.Child(IDC_REFERENCE_PRESSURE);
        EXPECT_EQ(reference.SelectedText(), L"50 Pa");
        reference.Select(L"10 Pa");
        results.Click(IDC_RESULTS_NEXT);
        results.WaitGone();
    }
    {
        const Window deviations = m_program.WaitWindow(L"Deviation from Standard");
        const Window include = deviations.Child(IDC_DEVIATIONS_INCLUDE);
        EXPECT_TRUE(include.IsChecked());
        include.SetChecked(false);
        // Out of the page, which takes its check box as it closes.
        m_program.Menu({L"Goto", L"Comments"});
        deviations.WaitGone();
    }

    // Device Connection last: a new test leaves off-line mode.
    std::wstring primary;
    std::wstring aux1;
    {
        const Window connection = OpenDeviceConnection();
        EXPECT_TRUE(connection.Child(IDC_PORT_AUTO_SELECT).IsChecked());
        EXPECT_FALSE(connection.Child(IDC_PORT_OFF_LINE).IsChecked());
        connection.Child(IDC_PORT_AUTO_SELECT).SetChecked(false);
        const Window primaryList = connection.Child(IDC_PORT_PRIMARY);
        primaryList.WaitEnabled();
        // Ports other than the first start's choice.
        const std::wstring first = primaryList.SelectedText();
        auto another = [&](const Window& list, size_t from) {
            const std::vector<std::wstring> ports = list.Items();
            for (size_t i = from; i < ports.size(); ++i) {
                if (ports[i] != first && ports[i] != primary)
                    return ports[i];
            }
            throw drive::Failure(L"no other port offered in " + list.Describe());
        };
        primary = another(primaryList, 2);
        primaryList.Select(primary);
        const Window aux1List = connection.Child(IDC_PORT_AUX1);
        aux1List.WaitEnabled();
        aux1 = another(aux1List, 4);
        aux1List.Select(aux1);
        connection.Child(IDC_PORT_OFF_LINE).SetChecked(true);
        Close(connection);
    }

    Restart();
    {
        const Window connection = OpenDeviceConnection();
        EXPECT_FALSE(connection.Child(IDC_PORT_AUTO_SELECT).IsChecked());
        EXPECT_TRUE(connection.Child(IDC_PORT_OFF_LINE).IsChecked());
        EXPECT_EQ(connection.Child(IDC_PORT_PRIMARY).SelectedText(), primary);
        EXPECT_EQ(connection.Child(IDC_PORT_AUX1).SelectedText(), aux1);
        Close(connection);
    }
    {
        const Window results = ManualTestToItsResults();
        EXPECT_EQ(results.Child(IDC_REFERENCE_PRESSURE).SelectedText(), L"10 Pa");
        results.Click(IDC_RESULTS_NEXT);
        results.WaitGone();
    }
    EXPECT_FALSE(m_program.WaitWindow(L"Deviation from Standard").Child(IDC_DEVIATIONS_INCLUDE).IsChecked());
}

// The defaults a new test starts from, each saved by its own dialog's
// "Set as Default" switch: the standard, the fan, the units and the test
// settings. A restart begins the next new test from them.
TEST_F(RestartTest, TheDefaultsForNewTestsAreKept)
{
    std::wstring fan;
    m_program.Menu({L"File", L"New Test"});
    {
        const Window selection = m_program.WaitWindow(L"Test Standard Selection");
        const Window standards = selection.Child(IDC_STANDARD_LIST);
        // A fresh install offers ISO 9972.
        EXPECT_EQ(standards.SelectedText(), L"ISO 9972-15");
        standards.Select(L"EN 13829");
        selection.Child(IDC_STANDARD_SET_DEFAULT).SetChecked(true);
        Close(selection);
    }
    {
        const Window equipment = m_program.WaitWindow(L"Equipment Information");
        const Window fans = equipment.Child(IDC_EQUIP_FAN);
        const std::vector<std::wstring> offered = fans.Items();
        ASSERT_GE(offered.size(), 2u);
        fan = offered.back() != fans.SelectedText() ? offered.back() : offered.front();
        fans.Select(fan);
        equipment.Child(IDC_EQUIP_SET_AS_DEFAULTS).SetChecked(true);
        Close(equipment);
    }
    m_program.WaitWindow(L"Building Test Info");
    m_program.Menu({L"Options", L"Units Selection"});
    {
        const Window units = m_program.WaitWindow(L"Units Selection");
        EXPECT_TRUE(units.Child(IDC_UNITS_FLOW_CFM).IsChecked());
        EXPECT_TRUE(units.Child(IDC_UNITS_TEMPERATURE_F).IsChecked());
        units.Child(IDC_UNITS_FLOW_LS).SetChecked(true);
        units.Child(IDC_UNITS_TEMPERATURE_C).SetChecked(true);
        units.Child(IDC_UNITS_BUILDING_M).SetChecked(true);
        units.Child(IDC_UNITS_LEAKAGE_CM).SetChecked(true);
        units.Child(IDC_UNITS_SET_DEFAULTS).SetChecked(true);
        Close(units);
    }
    m_program.Menu({L"Goto", L"Test Settings"});
    {
        const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
        const Window samples = settings.Child(IDC_SETTINGS_SAMPLES);
        EXPECT_NE(samples.Text(), L"17");
        samples.Type(L"17");
        settings.Child(IDC_SETTINGS_SET_AS_DEFAULTS).SetChecked(true);
        // Out of the page, which writes the defaults as it closes.
        m_program.Menu({L"Goto", L"Comments"});
        settings.WaitGone();
    }

    Restart();
    m_program.Menu({L"File", L"New Test"});
    {
        const Window selection = m_program.WaitWindow(L"Test Standard Selection");
        EXPECT_EQ(selection.Child(IDC_STANDARD_LIST).SelectedText(), L"EN 13829");
        Close(selection);
    }
    {
        const Window equipment = m_program.WaitWindow(L"Equipment Information");
        EXPECT_EQ(equipment.Child(IDC_EQUIP_FAN).SelectedText(), fan);
        Close(equipment);
    }
    m_program.WaitWindow(L"Building Test Info");
    m_program.Menu({L"Options", L"Units Selection"});
    {
        const Window units = m_program.WaitWindow(L"Units Selection");
        EXPECT_TRUE(units.Child(IDC_UNITS_FLOW_LS).IsChecked());
        EXPECT_TRUE(units.Child(IDC_UNITS_TEMPERATURE_C).IsChecked());
        EXPECT_TRUE(units.Child(IDC_UNITS_BUILDING_M).IsChecked());
        EXPECT_TRUE(units.Child(IDC_UNITS_LEAKAGE_CM).IsChecked());
        Close(units);
    }
    m_program.Menu({L"Goto", L"Test Settings"});
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    EXPECT_EQ(settings.Child(IDC_SETTINGS_SAMPLES).Text(), L"17");
    EXPECT_EQ(settings.Child(IDC_SETTINGS_STANDARD_LIST).SelectedText(), L"EN 13829");
}

// The folders the file dialogs start in: where the last test file was saved
// and where the last PDF report went, each its own. After a restart a test
// file is opened, and a report written, by its bare name, as the dialogs
// offer those folders again.
TEST_F(RestartTest, TheFoldersOfTestFilesAndReportsAreKept)
{
    const std::wstring tests = m_folder + L"\\kept-tests";
    const std::wstring reports = m_folder + L"\\kept-reports";
    std::filesystem::create_directories(std::filesystem::path(tests));
    std::filesystem::create_directories(std::filesystem::path(reports));
    // A finished test from elsewhere, saved into the test folder.
    walkthrough::OpenTestFile(m_program, FixturePath(L"walkthrough/fixtures/maple-house.bld"));
    m_program.Menu({L"File", L"Save Current Test File"});
    m_program.ChooseFile(tests + L"\\kept.bld");
    m_program.WaitWindow(Match::TitleContains(L"kept - "));
    m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
    m_program.ChooseFile(reports + L"\\first.pdf");
    drive::WaitUntil([&] { return walkthrough::FileExists(reports + L"\\first.pdf"); }, L"the first PDF report",
                     m_program.Timeout());
    m_main.WaitEnabled();

    Restart();
    m_program.Menu({L"File", L"Retrieve Existing Test"});
    m_program.ChooseFile(L"kept.bld");
    m_program.WaitWindow(Match::TitleContains(L"kept - "));
    m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
    m_program.ChooseFile(L"second.pdf");
    drive::WaitUntil([&] { return walkthrough::FileExists(reports + L"\\second.pdf"); },
                     L"the second PDF report in the folder of the first", m_program.Timeout());
    // Not where the file dialog was last used (the test file's folder).
    EXPECT_FALSE(walkthrough::FileExists(tests + L"\\second.pdf"));
    EXPECT_TRUE(walkthrough::FileExists(tests + L"\\kept.bld"));
}
