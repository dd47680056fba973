// The help panel a dialog's Help button opens: the whole panel, "Exit Help"
// included, lies on the screen (also when the main window has been dragged
// to the screen's bottom-right corner), and Esc closes it while the dialog
// it came from stays open. The help texts themselves are not judged here.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "res/resource.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;

namespace {

// The main window's view: its one child below the menu, the pane id of
// every single-view frame.
constexpr int kViewId = 0xE900;

std::wstring Text(const RECT& rc)
{
    return L"(" + std::to_wstring(rc.left) + L", " + std::to_wstring(rc.top) + L") " +
           std::to_wstring(rc.right - rc.left) + L" x " + std::to_wstring(rc.bottom - rc.top);
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The work area of the monitor that holds most of rc, as this process
// reads it (the program's windows share the desktop).
RECT WorkAreaOf(const RECT& rc)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoW(MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST), &mi))
        throw drive::Failure(L"no monitor for " + Text(rc));
    return mi.rcWork;
}

// A window of the program with a Help button, how a technician opens it
// and closes it again.
struct HelpDialogCase {
    const wchar_t* title;  // part of its caption
    int helpId;            // its Help button
    std::function<void(drive::Program&)> open;
    // Empty for a page, which stays open.
    std::function<void(const Window&)> close;
};

void OpenByMenu(drive::Program& program, const wchar_t* item)
{
    program.Menu({L"Options", item});
}

class HelpPanelTest : public walkthrough::ProgramTest {
protected:
    // Opens the dialog, presses its Help, checks the panel and closes it
    // with Esc; the dialog must then still be open, and is closed.
    void CheckHelpOf(const HelpDialogCase& c)
    {
        SCOPED_TRACE(drive::Utf8(c.title));
        c.open(m_program);
        const Window dialog = m_program.WaitWindow(c.title);
        dialog.Click(c.helpId);
        // The panel: a new dialog window with "Exit Help" (its caption is
        // the help topic's title).
        Window panel;
        drive::WaitUntil(
            [&] {
                for (const Window& w : m_program.Windows(Match::Class(L"#32770"))) {
                    if (!(w == dialog) && w.Find(Match::Id(IDOK).AndTitle(L"Exit Help"))) {
                        panel = w;
                        return true;
                    }
                }
                return false;
            },
            L"the help panel", m_program.Timeout(), [&] { return m_program.Listing(false); });
        if (c.close) {
            // A modal dialog lends the panel its place and waits for it.
            EXPECT_EQ(panel.Owner(), dialog) << drive::Utf8(m_program.Listing(false));
            EXPECT_FALSE(dialog.IsEnabled());
        }

        const RECT rcPanel = panel.Rect();
        const RECT rcWork = WorkAreaOf(rcPanel);
        const RECT rcScreen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        EXPECT_TRUE(Inside(rcPanel, rcWork)) << "panel " << drive::Utf8(Text(rcPanel)) << ", work area "
                                             << drive::Utf8(Text(rcWork));
        EXPECT_TRUE(Inside(rcPanel, rcScreen)) << "panel " << drive::Utf8(Text(rcPanel)) << ", screen "
                                               << drive::Utf8(Text(rcScreen));
        const Window exitHelp = panel.Child(IDOK);
        EXPECT_EQ(exitHelp.Text(), L"Exit Help");
        EXPECT_TRUE(exitHelp.IsVisible());
        const RECT rcExit = exitHelp.Rect();
        EXPECT_TRUE(Inside(rcExit, rcPanel)) << "Exit Help " << drive::Utf8(Text(rcExit)) << ", panel "
                                             << drive::Utf8(Text(rcPanel));
        EXPECT_TRUE(Inside(rcExit, rcWork)) << "Exit Help " << drive::Utf8(Text(rcExit));

        // The panel still fits the view (the main window's client below its
        // menu) and is as large as the view or the work area lets it be:
        // the fix moves it, it does not shrink it needlessly.
        const RECT rcView = m_main.Child(kViewId).Rect();
        const long panelW = rcPanel.right - rcPanel.left, panelH = rcPanel.bottom - rcPanel.top;
        const long fitW = std::min(rcView.right - rcView.left, rcWork.right - rcWork.left);
        const long fitH = std::min(rcView.bottom - rcView.top, rcWork.bottom - rcWork.top);
        EXPECT_LE(panelW, fitW);
        EXPECT_LE(panelH, fitH);
        EXPECT_TRUE(panelW >= fitW - 2 || panelH >= fitH - 2)
            << "panel " << drive::Utf8(Text(rcPanel)) << ", view " << drive::Utf8(Text(rcView));

        // Esc, pressed where the keyboard is: in the panel.
        const Window focus = m_program.Focus();
        ASSERT_TRUE(focus) << drive::Utf8(m_program.Listing(false));
        EXPECT_EQ(focus.TopLevel(), panel) << drive::Utf8(focus.Describe());
        focus.Key(VK_ESCAPE);
        panel.WaitGone();
        EXPECT_TRUE(dialog.Exists() && dialog.IsVisible()) << "Esc closed the dialog the panel came from";
        dialog.WaitEnabled();
        if (c.close) {
            c.close(dialog);
            dialog.WaitGone();
        }
    }

    // Options > Units Selection and Options > Device Connection: the
    // dialogs the menu opens whatever page is open.
    static HelpDialogCase Units()
    {
        return {L"Units Selection", IDC_UNITS_HELP, [](drive::Program& p) { OpenByMenu(p, L"Units Selection"); },
                [](const Window& d) { d.Click(IDCANCEL); }};
    }
    static HelpDialogCase DeviceConnection()
    {
        // Only its OK closes it (AUTO SELECT, as a fresh install has it).
        return {L"Device Connection", IDC_PORT_HELP, [](drive::Program& p) { OpenByMenu(p, L"Device Connection"); },
                [](const Window& d) { d.Click(IDOK); }};
    }
};

TEST_F(HelpPanelTest, TheHelpOfTheMenusDialogsLiesOnTheScreenAndEscClosesIt)
{
    // The main window opens maximised: the view, and so the panel, is
    // nearly as large as the screen, and the dialogs open well inside it.
    CheckHelpOf(Units());
    CheckHelpOf(DeviceConnection());
}

TEST_F(HelpPanelTest, TheHelpOfTheStandardSelectionLiesOnTheScreenAndEscClosesIt)
{
    CheckHelpOf({L"Test Standard Selection", IDC_STANDARD_HELP,
                 [](drive::Program& p) { p.Menu({L"File", L"New Test"}); },
                 [](const Window& d) {
                     // Its Cancel is hidden: the new test goes on.
                     d.Click(IDOK);
                 }});
    m_program.WaitWindow(L"Equipment Information");
}

// The test settings page, a new test's fourth page, and the zonal set-up
// dialog its zone switch makes available.
void OpenTestSettings(drive::Program& program)
{
    std::unique_ptr<walkthrough::SimulatedGauge> noGauge;
    walkthrough::Technician technician(program, noGauge);
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    technician.NewTest(choices);
}

HelpDialogCase ZonalSetUp(const Window& settings)
{
    return {L"Zonal Pressure Set-Up", IDC_ZONE_SETUP_HELP,
            [settings](drive::Program&) {
                settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(true);
                const Window zoneSettings = settings.Child(IDC_SETTINGS_ZONAL_SETTINGS);
                zoneSettings.WaitEnabled();
                zoneSettings.Click();
            },
            [](const Window& d) { d.Click(IDCANCEL); }};
}

TEST_F(HelpPanelTest, TheHelpOfTheZonalSetUpLiesOnTheScreenAndEscClosesIt)
{
    OpenTestSettings(m_program);
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    CheckHelpOf(ZonalSetUp(settings));
    // The settings page is still there to go on with.
    EXPECT_TRUE(settings.IsVisible());
}

TEST_F(HelpPanelTest, AfterTheMainWindowIsDraggedToTheBottomRightTheHelpStillLiesOnTheScreen)
{
    const RECT rcWork = WorkAreaOf(m_main.Rect());
    // Its caption stays on the screen (a drag cannot leave it elsewhere);
    // most of the window is beyond the bottom-right corner.
    const int x = rcWork.right - 320;
    const int y = rcWork.bottom - 240;
    m_main.Move(x, y);
    EXPECT_EQ(m_main.Rect().left, x);
    EXPECT_EQ(m_main.Rect().top, y);
    CheckHelpOf(Units());
    CheckHelpOf(DeviceConnection());

    // The pages open over the main window's client, so beyond the corner
    // too: the panel of the settings page, opened at its top-left corner,
    // must come back onto the screen, as must that of the zonal set-up.
    OpenTestSettings(m_program);
    const Window settings = m_program.WaitWindow(Match::Title(L"Test Settings"));
    EXPECT_GT(settings.Rect().right, rcWork.right) << "the page is not where the main window is";
    CheckHelpOf(ZonalSetUp(settings));
    CheckHelpOf({L"Test Settings", IDC_SETTINGS_HELP, [](drive::Program&) {}, nullptr});
    // Nothing moved the main window back meanwhile.
    EXPECT_EQ(m_main.Rect().left, x);
}

}  // namespace
