// Every dialog and message box of a whole automatic test and of a manual
// entry closed as a person closes a window on a Linux desktop: the close
// box of the window manager's frame clicked with the mouse, Alt+F4 pressed
// on the display (both reach the program through the window manager), and
// the close a program's own close sends (SC_CLOSE). A window that offers a
// way to cancel ends as its Cancel does; every other one stays, so that a
// close never answers OK, Proceed or a choice: above all it never starts
// the fan, which the simulator's log of fan commands shows. The test prints
// a table of the windows met: what the frame offers as the window manager
// says, and what each close did.
//
// An on-screen suite (see StackingWalkthroughs.cpp): it runs only in the
// CTest test walkthrough_onscreen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"
#include "tools/DriverFrame.h"

using drive::Match;
using drive::Window;

namespace {

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What one close did to the window.
const wchar_t kStayed[] = L"stayed";
const wchar_t kClosed[] = L"closed";
const wchar_t kWentItself[] = L"went by itself";

struct Row {
    std::wstring window;
    std::wstring offers;
    std::wstring closeBox;
    std::wstring altF4;
    std::wstring scClose;
};

class CloseBoxOnScreen : public walkthrough::OnScreenTest {
public:
    // The program pauses a run whose station has not settled within two
    // minutes of its own time, and the seconds a window's closes take while
    // the fan adjusts count towards them. At the walkthroughs' usual rate
    // that is 24 s of real time; at this rate it is 40 s, which the closes
    // of a prompt (some seconds) leave ample on a busy machine.
    static void SetUpTestSuite()
    {
        wchar_t rate[16] = {};
        if (::GetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE", rate, 16) > 0)
            s_walkthroughRate = rate;
        ::SetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE", L"3");
    }
    static void TearDownTestSuite()
    {
        ::SetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE",
                                  s_walkthroughRate.empty() ? nullptr : s_walkthroughRate.c_str());
    }

protected:
    static inline std::wstring s_walkthroughRate;

    // The window's name in the table: its title, and for a message box the
    // start of its text.
    static std::wstring NameOf(const Window& window)
    {
        std::wstring name = window.Text();
        std::wstring text = window.StaticTexts();
        const size_t end = text.find_first_of(L"\r\n");
        if (end != std::wstring::npos)
            text.resize(end);
        if (!text.empty() && name.find(L"Message") != std::wstring::npos)
            name += L": " + text;
        if (name.size() > 58)
            name = name.substr(0, 55) + L"...";
        return name;
    }

    // Waits a moment for the window to go after a close.
    static std::wstring Outcome(const Window& window)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                if (!window.Exists() || !window.IsVisible())
                    return kClosed;
            } catch (const drive::Failure&) {
                return kClosed;  // gone between the two looks
            }
            Pause(50);
        }
        return kStayed;
    }

    // The three closes, each while the window is still there: the frame's
    // close box clicked (or, where the frame offers none, SC_CLOSE sent in
    // its place), Alt+F4 on the display, SC_CLOSE. Returns the row; the
    // fan commands logged meanwhile must all be the stopped fan's.
    Row TryCloses(const Window& window)
    {
        Row row;
        row.window = NameOf(window);
        walkthrough::WaitPlaced(window);
        walkthrough::SaveScreen(m_folder, row.window);
        m_gauge->FanLog();
        std::vector<std::wstring> offers;
        try {
            offers = drive::FrameOffers(window);
        } catch (const drive::Failure&) {
            if (window.Exists())
                throw;
        }
        for (const std::wstring& action : offers)
            if (action == L"close" || action == L"minimize" || action.rfind(L"maximize", 0) == 0)
                row.offers += (row.offers.empty() ? L"" : L" ") + action;
        if (row.offers.empty())
            row.offers = L"-";
        const bool bCloseBox = std::find(offers.begin(), offers.end(), L"close") != offers.end();
        std::wstring clicked;
        struct Way {
            std::wstring* result;
            std::function<void()> close;
        } ways[] = {
            {&row.closeBox,
             [&] {
                 if (bCloseBox)
                     clicked = drive::ClickFrameButton(window, L"close");
                 else
                     window.Close();
             }},
            {&row.altF4, [&] { drive::PressOnDisplay(window, L"alt+F4"); }},
            {&row.scClose, [&] { window.Close(); }},
        };
        bool bGone = false;
        for (Way& way : ways) {
            if (bGone) {
                *way.result = L"-";
                continue;
            }
            if (!window.Exists()) {
                *way.result = kWentItself;
                bGone = true;
                continue;
            }
            try {
                way.close();
            } catch (const drive::Failure&) {
                if (window.Exists())
                    throw;
            }
            *way.result = Outcome(window);
            bGone = *way.result != kStayed;
            // A close that stays must not bring anything over the window
            // either (a check run by the focus it moved, say).
            if (!bGone && !window.IsEnabled()) {
                walkthrough::SaveScreen(m_folder, row.window + L" - covered after a close");
                std::wstring over;
                for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                    if (w != window && w.IsEnabled())
                        over += NameOf(w) + L"\n";
                ADD_FAILURE() << "something opened over " << drive::Utf8(row.window) << " at a close ("
                              << drive::Utf8(clicked) << "):\n"
                              << drive::Utf8(over) << drive::Utf8(m_program.Listing(false));
                *way.result += L" (covered)";
                bGone = true;
            }
        }
        if (!bCloseBox)
            row.closeBox += L" (no close box: SC_CLOSE)";
        const std::vector<int> fan = m_gauge->FanLog();
        for (int speed : fan)
            EXPECT_LE(speed, walkthrough::kSerialFanOff)
                << "the fan was commanded to " << speed << " while " << drive::Utf8(row.window) << " was closed";
        walkthrough::SaveScreen(m_folder, row.window + L" - after the closes");
        m_rows.push_back(row);
        return row;
    }

    // A window that must stay through every close.
    void ExpectStays(const Window& window)
    {
        const Row row = TryCloses(window);
        if (row.closeBox.find(kWentItself) != std::wstring::npos || row.altF4 == kWentItself)
            return;
        for (const std::wstring* result : {&row.closeBox, &row.altF4, &row.scClose})
            EXPECT_EQ(result->substr(0, 6), kStayed) << drive::Utf8(row.window);
        EXPECT_TRUE(window.Exists() && window.IsVisible()) << drive::Utf8(row.window);
    }

    // One line a window, each marked as a table for scripts/test's closing
    // figures.
    void PrintTable() const
    {
        std::wostringstream table;
        table << L"[ table ] windows closed: what the frame offers as the window manager says, what each close did\n";
        table << std::left << L"[ table ] " << std::setw(60) << L"window" << std::setw(30) << L"frame offers"
              << std::setw(36) << L"close box" << std::setw(16) << L"Alt+F4" << L"SC_CLOSE\n";
        for (const Row& row : m_rows)
            table << L"[ table ] " << std::setw(60) << row.window << std::setw(30) << row.offers << std::setw(36)
                  << row.closeBox << std::setw(16) << row.altF4 << row.scClose << L"\n";
        std::cout << drive::Utf8(table.str()) << std::flush;
    }

    // The fan at rest: every command so far the stopped fan's.
    void ExpectFanNeverStarted(const std::wstring& when)
    {
        const std::vector<int>& fan = m_gauge->AllFanCommands();
        for (int speed : fan)
            ASSERT_LE(speed, walkthrough::kSerialFanOff) << "the fan was started " << drive::Utf8(when);
    }

    // The start's environment page: a close is its Cancel, which ends the
    // start with the fan at rest and Start Test offered again.
    void CloseTheStartsEnvironmentPage(const Window& screen, bool bCloseBox)
    {
        const Window start = screen.Child(IDC_TG_START);
        start.Click();
        Window page;
        drive::WaitUntil(
            [&] {
                for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                    if (w.IsEnabled() && (w.Find(Match::Id(IDC_ENV_OUTDOOR)) || w.Find(Match::Id(IDC_ENV_PRE_OUTDOOR))))
                        page = w;
                return static_cast<bool>(page);
            },
            L"the environment page of the start", drive::Ms(15000), [&] { return m_program.Listing(false); });
        Row row;
        row.window = NameOf(page);
        const std::vector<std::wstring> offers = drive::FrameOffers(page);
        for (const std::wstring& action : offers)
            if (action == L"close" || action == L"minimize" || action.rfind(L"maximize", 0) == 0)
                row.offers += (row.offers.empty() ? L"" : L" ") + action;
        if (bCloseBox) {
            drive::ClickFrameButton(page, L"close");
            row.closeBox = Outcome(page);
            row.altF4 = L"-";
        } else {
            row.closeBox = L"-";
            drive::PressOnDisplay(page, L"alt+F4");
            row.altF4 = Outcome(page);
        }
        row.scClose = L"-";
        m_rows.push_back(row);
        EXPECT_FALSE(page.Exists() && page.IsVisible()) << "the page stayed through its close";
        // The start ended there: no prompt of the run follows.
        Pause(1500);
        EXPECT_EQ(start.Text(), L"Start Test");
        for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
            EXPECT_TRUE(w == screen || !w.IsEnabled()) << "after the close: " << drive::Utf8(w.Describe());
        ExpectFanNeverStarted(L"by the close of the environment page");
    }

    // A window whose close is its Cancel: opened by open(), then closed by
    // its close box, and opened again and closed by Alt+F4; each close ends
    // it, and the fan stays at rest.
    void ExpectEachCloseCancels(const std::function<Window()>& open)
    {
        Row row;
        row.scClose = L"-";
        for (bool bCloseBox : {true, false}) {
            m_gauge->FanLog();
            const Window window = open();
            row.window = NameOf(window);
            row.offers.clear();
            for (const std::wstring& action : drive::FrameOffers(window))
                if (action == L"close" || action == L"minimize" || action.rfind(L"maximize", 0) == 0)
                    row.offers += (row.offers.empty() ? L"" : L" ") + action;
            if (bCloseBox)
                drive::ClickFrameButton(window, L"close");
            else
                drive::PressOnDisplay(window, L"alt+F4");
            std::wstring& result = bCloseBox ? row.closeBox : row.altF4;
            result = Outcome(window);
            EXPECT_EQ(result, kClosed) << drive::Utf8(row.window);
            Pause(500);
            for (int speed : m_gauge->FanLog())
                EXPECT_LE(speed, walkthrough::kSerialFanOff) << "a close of " << drive::Utf8(row.window)
                                                             << " started the fan";
        }
        m_rows.push_back(row);
    }

    std::vector<Row> m_rows;
};

}  // namespace

TEST_F(CloseBoxOnScreen, NoCloseOfADialogOrMessageAnswersItOrStartsTheFan)
{
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    choices.samples = std::to_wstring(walkthrough::kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(screen);
    screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
    m_technician.InstallRing(1);
    m_gauge->FanLog();

    // The start's environment page, closed by its close box and by Alt+F4.
    CloseTheStartsEnvironmentPage(screen, true);
    CloseTheStartsEnvironmentPage(screen, false);
    if (HasFatalFailure())
        return;

    // The whole run: every prompt is closed every way first, then answered
    // as the technician answers it; the run is paused once.
    bool bFanStarted = false;
    bool bPaused = false;
    // Each window is closed the first time it comes: a pause that comes
    // again (a station slow to settle) is answered at once.
    std::set<std::wstring> closed;
    m_technician.onDialog = [&](const Window& dialog) {
        if (dialog.Text() != L"Test Pause")
            return false;
        if (closed.insert(L"Test Pause").second)
            ExpectStays(dialog);
        dialog.Click(IDC_PAUSE_PROCEED);
        dialog.WaitGone();
        return true;
    };
    m_technician.onPromptOpen = [&](const Window& prompt) {
        if (prompt.Find(Match::Id(IDC_ENV_OUTDOOR)) || prompt.Find(Match::Id(IDC_ENV_PRE_OUTDOOR)))
            return;
        // A message without buttons closes itself.
        if (!prompt.Find(Match::Class(L"Button")))
            return;
        if (!closed.insert(NameOf(prompt)).second)
            return;
        ExpectStays(prompt);
        if (!bFanStarted)
            ExpectFanNeverStarted(L"by a close of " + NameOf(prompt));
    };
    m_technician.onPromptClosed = [&](const std::wstring& name) {
        if (name.find(L"Designate Installed Flow Ring") != std::wstring::npos)
            bFanStarted = true;
        if (name.find(L"Remove fan inlet cover") != std::wstring::npos)
            m_gauge->Require("plant lag 1");
    };
    const Window pauseButton = screen.Child(IDC_TG_PAUSE);
    m_technician.RunTest(screen, [&] {
        if (!bPaused && bFanStarted && pauseButton.IsEnabled()) {
            pauseButton.Click();
            bPaused = true;
        }
    });
    m_technician.onDialog = nullptr;
    m_technician.onPromptOpen = nullptr;
    m_technician.onPromptClosed = nullptr;
    EXPECT_TRUE(bPaused) << "the run was never paused";
    EXPECT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1") << "asked:\n"
                                                                 << drive::Utf8(m_technician.PromptsText());

    // The cruise's conditions: a close is its Cancel; no cruise starts.
    for (bool bCloseBox : {true, false}) {
        m_gauge->FanLog();
        screen.Click(IDC_TG_CRUISE);
        const Window cruise = m_program.WaitWindow(L"Cruise Test Conditions");
        Row row;
        row.window = NameOf(cruise);
        for (const std::wstring& action : drive::FrameOffers(cruise))
            if (action == L"close" || action == L"minimize" || action.rfind(L"maximize", 0) == 0)
                row.offers += (row.offers.empty() ? L"" : L" ") + action;
        if (bCloseBox)
            drive::ClickFrameButton(cruise, L"close");
        else
            drive::PressOnDisplay(cruise, L"alt+F4");
        (bCloseBox ? row.closeBox : row.altF4) = Outcome(cruise);
        (bCloseBox ? row.altF4 : row.closeBox) = L"-";
        row.scClose = L"-";
        m_rows.push_back(row);
        EXPECT_EQ(bCloseBox ? row.closeBox : row.altF4, kClosed);
        Pause(1000);
        EXPECT_EQ(screen.Child(IDC_TG_CRUISE).Text(), L"Cruise");
        for (int speed : m_gauge->FanLog())
            EXPECT_LE(speed, walkthrough::kSerialFanOff) << "a close of the cruise's conditions started the fan";
    }

    PrintTable();
}

// A manual entry: the grid stays through every close, and so do the
// warnings typed numbers bring; its baseline and environment pages end as
// their Cancel does. The test screen behind the grid takes no close while
// the grid is up (its close box would leave the screen under the grid).
TEST_F(CloseBoxOnScreen, TheManualGridAndItsWarningsStayTheirPagesCancel)
{
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    const Window grid = m_technician.NewManualTest(L"EN 13829");
    ExpectStays(grid);

    // The test screen's own close: the screen stays under the grid, and the
    // grid over it. The grid fills the main window's client area and so
    // covers the screen's frame; the screen is then disabled too, so that
    // no close reaches it from anywhere.
    Window screen;
    for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
        if (w.Text().find(L"Test Graph (Manual Method)") != std::wstring::npos)
            screen = w;
    ASSERT_TRUE(screen) << drive::Utf8(m_program.Listing(false));
    {
        Row row;
        row.window = NameOf(screen) + L" behind the grid";
        std::wstring clicked;
        try {
            clicked = drive::ClickFrameButton(screen, L"close");
            row.closeBox = Outcome(screen);
            row.scClose = L"-";
        } catch (const drive::Failure& covered) {
            if (std::string(covered.what()).find("shows the frame") == std::string::npos)
                throw;
            clicked = L"its close box covered: " + drive::Wide(covered.what());
            row.closeBox = L"covered by the grid";
            // Disabled, it takes no close from anywhere; enabled, it is sent one.
            EXPECT_FALSE(screen.IsEnabled()) << "the screen takes input behind the grid";
            if (screen.IsEnabled()) {
                screen.Close();
                row.scClose = Outcome(screen);
            } else {
                row.scClose = L"- (disabled)";
            }
        }
        row.offers = row.altF4 = L"-";
        m_rows.push_back(row);
        walkthrough::SaveScreen(m_folder, row.window + L" - after its close");
        EXPECT_NE(row.closeBox, kClosed) << "the screen went from under the grid (" << drive::Utf8(clicked) << ")";
        EXPECT_NE(row.scClose, kClosed) << "the screen went from under the grid (" << drive::Utf8(clicked) << ")";
        EXPECT_TRUE(screen.Exists() && screen.IsVisible()) << drive::Utf8(clicked);
        EXPECT_TRUE(grid.Exists() && grid.IsVisible() && grid.IsEnabled());
    }

    // A comma in a fan pressure, then the cell left: the warnings they
    // bring (the comma's, and the refusal of a fan pressure without a ring
    // once the cell is read), each closed every way, then answered. A
    // warning is any other window enabled while the grid is up: the grid
    // itself, enabled over its disabled screen, is a dialog waiting for an
    // answer too, which a wait for the program's message would take.
    int nWarnings = 0;
    auto closeWarnings = [&] {
        for (;;) {
            Window warning;
            try {
                drive::WaitUntil(
                    [&] {
                        for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                            if (w != grid && w.IsEnabled() && w.IsVisible())
                                warning = w;
                        return static_cast<bool>(warning);
                    },
                    L"a warning over the grid", drive::Ms(4000));
            } catch (const drive::Failure&) {
                return;
            }
            ExpectStays(warning);
            ++nWarnings;
            drive::Message message;
            message.window = warning;
            for (const Window& button : warning.Children(Match::Class(L"Button")))
                if (button.IsVisible() && button.IsEnabled() && message.buttons.empty())
                    message.buttons.push_back(button.Text());
            if (message.buttons.empty()) {
                ADD_FAILURE() << drive::Utf8(NameOf(warning)) << " has no button";
                return;
            }
            message.Answer(message.buttons.front());
        }
    };
    const Window fanPressure = grid.Child(walkthrough::ManualGrid(0).fanPressure);
    fanPressure.Click();
    fanPressure.Chars(L"1,");
    closeWarnings();
    grid.Child(walkthrough::ManualGrid(1).building).Click();
    closeWarnings();
    EXPECT_GE(nWarnings, 1) << "no warning came of the comma";
    ExpectStays(grid);

    ExpectEachCloseCancels([&] {
        grid.Click(IDC_MANUAL_BASELINE_BUTTON);
        return m_program.WaitWindow(L"Baseline Data Entry");
    });
    ExpectEachCloseCancels([&] {
        return m_technician.OpenManualEnvironment(grid);
    });
    EXPECT_TRUE(grid.Exists() && grid.IsVisible());
    EXPECT_TRUE(m_gauge->AllFanCommands().empty() ||
                *std::max_element(m_gauge->AllFanCommands().begin(), m_gauge->AllFanCommands().end()) <=
                    walkthrough::kSerialFanOff);
    PrintTable();
}
