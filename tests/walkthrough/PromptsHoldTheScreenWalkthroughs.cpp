// A prompt of a run holds the test screen behind it: while a message or
// dialog of the program is up over the test screen, a person who clicks the
// screen's buttons with the mouse (Start/Stop Test, Sample, Pause, Cruise),
// or presses its keys on the keyboard (Esc, S for a sample, F for the fan's
// readout, a ring's letter, a fan-speed key), reaches nothing: the prompt
// stays up, unanswered and in front on the display, the screen's status and
// buttons stay as they were, and the fan takes no command. Clicked, the
// screen must not come over the prompt either, and a run's result must not
// change for it: the saved test is the one the same run gives untouched.
//
// Every prompt of a whole automatic run with the program's defaults (ISO
// 9972, the open fan), of a run on flow rings (CGSB, ring A) and of a
// manual entry (the grid, the warnings typed numbers bring, its baseline
// and environment pages) is met so. The clicks are the mouse's on the X
// display (the window manager sees them first, as a person's), at the
// buttons' places on the screen; the keys go where the keyboard is, as a
// person's typing does. The test prints a table: what each click and key
// did behind each prompt.
//
// An on-screen suite (see StackingWalkthroughs.cpp): it runs only in the
// CTest test walkthrough_onscreen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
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

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// What the person does behind a prompt: a click on one of the screen's
// buttons, or a key.
struct Action {
    const wchar_t* name;
    int button;         // the screen's button clicked, or 0
    const wchar_t* key; // else the key pressed (xdotool's name)
};
const Action kActions[] = {
    {L"Start", IDC_TG_START, nullptr},  {L"Sample", IDC_TG_SAMPLE, nullptr}, {L"Pause", IDC_TG_PAUSE, nullptr},
    {L"Cruise", IDC_TG_CRUISE, nullptr}, {L"Esc", 0, L"Escape"},             {L"S", 0, L"s"},
    {L"F", 0, L"f"},                     {L"A", 0, L"a"},                    {L"PgUp", 0, L"Prior"},
};
constexpr size_t kActionCount = sizeof kActions / sizeof kActions[0];

// What nothing is.
const wchar_t kNothing[] = L"nothing";

struct Row {
    std::wstring prompt;
    std::vector<std::wstring> cells;  // one an action
    std::wstring picture;             // after the actions: covered or not
};

class PromptsHoldTheScreenOnScreen : public walkthrough::OnScreenTest {
protected:
    void TearDown() override
    {
        PrintTable();
        OnScreenTest::TearDown();
    }

    // The prompt's name in the table: the run, its title, and for a message
    // its text on one line.
    std::wstring NameOf(const Window& window) const
    {
        std::wstring name = m_run + L": " + walkthrough::PromptName(window);
        if (name.size() > 66)
            name = name.substr(0, 63) + L"...";
        return name;
    }

    // A point of the screen's button that no window above the screen covers
    // (the prompt's frame included); none when the whole button is covered.
    bool FreePointOf(const Window& button, POINT& point) const
    {
        const std::vector<RECT> above = WindowsAbove(m_screen);
        const RECT r = button.Rect();
        for (int j = 1; j <= 5; ++j) {
            for (int i = 1; i <= 7; ++i) {
                const POINT p{r.left + (r.right - r.left) * i / 8, r.top + (r.bottom - r.top) * j / 6};
                if (std::none_of(above.begin(), above.end(), [&](const RECT& a) { return ::PtInRect(&a, p); })) {
                    point = p;
                    return true;
                }
            }
        }
        return false;
    }

    // Why this key is not pressed behind the prompt: it is the prompt's own
    // (Esc where the prompt has a Cancel, a letter or Page Up in the field
    // of the prompt that has the keyboard); empty when it is pressed.
    static std::wstring PromptsOwnKey(const Window& prompt, const Action& action)
    {
        if (std::wstring(action.key) == L"Escape") {
            const Window cancel = prompt.Find(Match::Id(IDCANCEL));
            return cancel && cancel.IsVisible() && cancel.IsEnabled() ? L"- (the prompt's Cancel)" : L"";
        }
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!::GetGUIThreadInfo(prompt.ThreadId(), &info) || info.hwndFocus == nullptr ||
            !::IsChild(prompt.Handle(), info.hwndFocus))
            return L"";
        const std::wstring focus = Window(info.hwndFocus).ClassName();
        if (_wcsicmp(focus.c_str(), L"Edit") == 0 || _wcsicmp(focus.c_str(), L"ComboBox") == 0)
            return L"- (the prompt's field)";
        return L"";
    }

    // Every click and key behind the prompt, each judged; then the prompt as
    // the display shows it. Returns false when the prompt went meanwhile.
    bool Behind(const Window& prompt)
    {
        Row row;
        row.prompt = NameOf(prompt);
        walkthrough::WaitPlaced(prompt);
        const RECT client = prompt.ClientRect();
        const walkthrough::ScreenArea first = walkthrough::StillPicture(client);
        m_gauge->FanLog();
        bool bGone = false;
        for (const Action& action : kActions) {
            if (bGone) {
                row.cells.push_back(L"-");
                continue;
            }
            std::wstring cell;
            std::wstring done;
            const walkthrough::TestScreenState was = walkthrough::ReadTestScreen(m_screen);
            const std::set<HWND> before = ProgramDialogHandles();
            try {
                if (action.button != 0) {
                    const Window button = m_screen.Find(Match::Id(action.button));
                    POINT at{};
                    if (!button)
                        cell = L"- (hidden)";
                    else if (!FreePointOf(button, at))
                        cell = L"- (covered)";
                    else
                        done = drive::ClickOnDisplay(at) + (button.IsEnabled() ? L"" : L" (greyed)");
                } else {
                    cell = PromptsOwnKey(prompt, action);
                    if (cell.empty()) {
                        drive::TypeOnDisplay(action.key);
                        done = L"pressed";
                    }
                }
            } catch (const drive::Failure& failure) {
                if (prompt.Exists())
                    throw;
                bGone = true;
                cell = L"prompt gone";
                done = drive::Wide(failure.what());
            }
            if (cell.empty()) {
                Pause(600);
                const std::vector<std::wstring> effects = EffectsBehind(prompt, before, m_screen, was);
                for (const std::wstring& effect : effects)
                    cell += (cell.empty() ? L"" : L"; ") + effect;
                if (cell.empty())
                    cell = kNothing;
                if (Contains(done, L"(greyed)") && cell == kNothing)
                    cell += L" (greyed)";
                bGone = bGone || !prompt.Exists() || !prompt.IsVisible();
            }
            EXPECT_TRUE(cell.rfind(kNothing, 0) == 0 || cell.rfind(L"- (", 0) == 0)
                << drive::Utf8(action.name) << " behind " << drive::Utf8(row.prompt) << " (" << drive::Utf8(done)
                << "): " << drive::Utf8(cell);
            row.cells.push_back(cell);
        }
        if (!bGone)
            row.picture = LookAt(prompt, first, row.prompt);
        else
            row.picture = L"-";
        walkthrough::SaveScreen(m_folder, row.prompt + L" - after the clicks");
        m_rows.push_back(row);
        // (A prompt that the screen came over, so that the run can be answered.)
        BringBack(prompt);
        return prompt.Exists() && prompt.IsVisible();
    }

    // What a person sees of the prompt after the clicks: the prompt whole,
    // as it was before them.
    std::wstring LookAt(const Window& prompt, const walkthrough::ScreenArea& first, const std::wstring& name)
    {
        const std::wstring picture = OnScreenTest::LookAt(prompt, first, m_screen);
        EXPECT_TRUE(picture.empty()) << "what the display shows of " << drive::Utf8(name)
                                     << " after the clicks: " << drive::Utf8(picture);
        return picture.empty() ? std::wstring(L"shown whole") : picture;
    }

    void PrintTable() const
    {
        if (m_rows.empty())
            return;
        std::wostringstream table;
        table << L"[ table ] clicks on the test screen's buttons (real pointer clicks on the display) and keys typed "
                 L"(where the keyboard is) behind each prompt: what each did; Enter is never pressed (it is the "
                 L"prompt's own key, its focused button's), nor Esc where the prompt has a Cancel, nor a letter in "
                 L"the prompt's own field\n";
        table << std::left << L"[ table ] " << std::setw(68) << L"prompt";
        for (const Action& action : kActions)
            table << L" | " << std::setw(action.button != 0 ? 22 : 16) << action.name;
        table << L" | the prompt after them\n";
        for (const Row& row : m_rows) {
            table << L"[ table ] " << std::setw(68) << row.prompt;
            for (size_t i = 0; i < kActionCount; ++i)
                table << L" | " << std::setw(kActions[i].button != 0 ? 22 : 16)
                      << (i < row.cells.size() ? row.cells[i] : L"");
            table << L" | " << row.picture << L"\n";
        }
        std::cout << drive::Utf8(table.str()) << std::flush;
    }

    // The whole run, every prompt met behind first; a Test Pause (a station
    // slow to settle) is met once and then proceeded.
    void RunWithClicksBehindEachPrompt()
    {
        m_gauge->FanLog();
        bool bPauseMet = false;
        m_technician.onDialog = [&](const Window& prompt) {
            // A message without buttons closes itself.
            if (!prompt.Find(Match::Class(L"Button")))
                return false;
            if (Contains(prompt.StaticTexts(), L"ending building") && m_fanAtClosingCover == kNever)
                m_fanAtClosingCover = m_gauge->AllFanCommands().size();
            const bool bPause = prompt.Text() == L"Test Pause";
            if (bPause && bPauseMet) {
                prompt.Click(IDC_PAUSE_PROCEED);
                prompt.WaitGone();
                return true;
            }
            if (!Behind(prompt))
                return true;  // (a click or key behind it answered it)
            if (bPause) {
                bPauseMet = true;
                prompt.Click(IDC_PAUSE_PROCEED);
                prompt.WaitGone();
                return true;
            }
            return false;
        };
        m_technician.onPromptClosed = [&](const std::wstring& name) {
            if (Contains(name, L"Designate Installed Flow Ring") && m_fanAtProceed == kNever)
                m_fanAtProceed = m_gauge->AllFanCommands().size();
        };
        try {
            m_technician.RunTest(m_screen);
        } catch (const drive::Failure& failure) {
            ADD_FAILURE() << failure.what();
        }
        m_technician.onDialog = nullptr;
        m_technician.onPromptClosed = nullptr;
    }

    // The simulator's fan log: the stopped fan until the ring was confirmed,
    // and nothing but the stopped fan from the closing baseline's cover
    // message on.
    void ExpectOnlyTheRunsFanCommands()
    {
        const std::vector<int> fan = m_gauge->AllFanCommands();
        std::ostringstream log;
        for (int speed : fan)
            log << ' ' << speed;
        ASSERT_NE(m_fanAtProceed, kNever) << "the ring was never confirmed; fan log:" << log.str();
        ASSERT_NE(m_fanAtClosingCover, kNever) << "no closing baseline's cover message; fan log:" << log.str();
        for (size_t i = 0; i < fan.size(); ++i) {
            if (i < m_fanAtProceed || i >= m_fanAtClosingCover) {
                EXPECT_LE(fan[i], walkthrough::kSerialFanOff)
                    << "fan command " << i << " (" << fan[i] << ") "
                    << (i < m_fanAtProceed ? "before the ring was confirmed" : "after the closing cover message")
                    << "; fan log:" << log.str();
            }
        }
        EXPECT_GT(*std::max_element(fan.begin(), fan.end()), walkthrough::kSerialFanOff + 100) << "the fan never ran";
    }

    // The run over with its one test, the fan only ever as the run drove it,
    // and nothing more coming (a stop asked for behind a prompt would ask
    // now).
    void ExpectTheRunOverWithOneTest()
    {
        EXPECT_EQ(m_screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1") << "asked:\n"
                                                                       << drive::Utf8(m_technician.PromptsText());
        EXPECT_EQ(m_screen.Child(IDC_TG_START).Text(), L"Start Test");
        ExpectOnlyTheRunsFanCommands();
        Pause(2000);
        for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
            EXPECT_TRUE(w == m_screen) << "after the run: " << drive::Utf8(w.Describe()) << " "
                                       << drive::Utf8(w.StaticTexts());
    }

    std::wstring m_run;
    Window m_screen;
    std::vector<Row> m_rows;
    // How many fan commands the log held when the ring was confirmed and
    // when the closing baseline's cover message came (kNever: not yet).
    static constexpr size_t kNever = static_cast<size_t>(-1);
    size_t m_fanAtProceed = kNever;
    size_t m_fanAtClosingCover = kNever;
};

}  // namespace

// A whole run with the program's defaults (ISO 9972, the Auto method, the
// program's default fan with its open fan) on the README's building. The
// results are checked against that building, not against a second run
// without the clicks: such a run recovers it within the same noise (its
// own walkthrough, ReadmeWalkthroughs.cpp, holds it to the tolerance used
// here), and a second run would add minutes.
TEST_F(PromptsHoldTheScreenOnScreen, AWholeRunWithTheDefaults)
{
    m_run = L"ISO";
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{walkthrough::kOpenFanPlant}));
    walkthrough::NewTestChoices choices;
    choices.standard = L"ISO 9972-15";
    choices.fan = L"Type S (230V)";
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    m_screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(m_screen);
    // The open fan, as the ring page proposes; 20 °C inside and out, so that
    // the flows need no correction at the standard barometric pressure.
    m_technician.ring = 0;
    m_technician.environment.outdoorC = 20.0;
    const auto began = std::chrono::steady_clock::now();
    RunWithClicksBehindEachPrompt();
    std::printf("[ INFO ] the run with its clicks took %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    EXPECT_EQ(m_screen.Child(IDC_TG_STATUS).Text(), L"Idle - Monitoring");
    ExpectTheRunOverWithOneTest();
    if (HasFailure())
        walkthrough::SaveScreen(m_folder, L"after the run");

    const std::wstring path = SaveAs(L"iso-defaults.bld");
    const std::wstring text = walkthrough::ReadTestFile(path);
    ASSERT_FALSE(text.empty()) << "no test file at " << drive::Utf8(path);
    ExpectOpenFanBuilding(text, ExpectOneWholeTest(text));
}

// A run on the flow rings (CGSB, ring A on the fan): the ring prompts come
// too. The building and its check are the other whole runs' (DeviceTest).
TEST_F(PromptsHoldTheScreenOnScreen, ARunOnFlowRings)
{
    m_run = L"Rings";
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    choices.samples = std::to_wstring(walkthrough::kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    m_screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(m_screen);
    m_screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
    m_technician.InstallRing(1);
    const auto began = std::chrono::steady_clock::now();
    RunWithClicksBehindEachPrompt();
    std::printf("[ INFO ] the run with its clicks took %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    ExpectTheRunOverWithOneTest();

    const std::wstring text = walkthrough::ReadTestFile(SaveAs(L"rings.bld"));
    ASSERT_FALSE(text.empty());
    ExpectOneWholeTest(text);
    ExpectBuildingFit(text, walkthrough::kNoisePa, walkthrough::kNoisePa);
}

// A manual entry: the grid over its screen, the warnings a comma and a fan
// pressure without a ring bring, the grid's baseline and environment pages.
TEST_F(PromptsHoldTheScreenOnScreen, AManualEntry)
{
    m_run = L"Manual";
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    const Window grid = m_technician.NewManualTest(L"EN 13829");
    for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
        if (Contains(w.Text(), L"Test Graph (Manual Method)"))
            m_screen = w;
    ASSERT_TRUE(m_screen) << drive::Utf8(m_program.Listing(false));
    ASSERT_TRUE(Behind(grid));

    // The warnings over the grid: any other window enabled while it is up.
    int nWarnings = 0;
    auto warnings = [&] {
        for (;;) {
            Window warning;
            try {
                drive::WaitUntil(
                    [&] {
                        for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                            if (w != grid && w != m_screen && w.IsEnabled() && w.IsVisible())
                                warning = w;
                        return static_cast<bool>(warning);
                    },
                    L"a warning over the grid", drive::Ms(4000));
            } catch (const drive::Failure&) {
                return;
            }
            ++nWarnings;
            if (!Behind(warning))
                continue;
            drive::Message message;
            message.window = warning;
            for (const Window& button : warning.Children(Match::Class(L"Button")))
                if (button.IsVisible() && button.IsEnabled() && message.buttons.empty())
                    message.buttons.push_back(button.Text());
            ASSERT_FALSE(message.buttons.empty()) << drive::Utf8(NameOf(warning)) << " has no button";
            message.Answer(message.buttons.front());
        }
    };
    const Window fanPressure = grid.Child(walkthrough::ManualGrid(0).fanPressure);
    fanPressure.Click();
    fanPressure.Chars(L"1,");
    warnings();
    grid.Child(walkthrough::ManualGrid(1).building).Click();
    warnings();
    EXPECT_GE(nWarnings, 1) << "no warning came of the comma";

    // The grid's pages, each met and then cancelled.
    grid.Click(IDC_MANUAL_BASELINE_BUTTON);
    const Window baseline = m_program.WaitWindow(L"Baseline Data Entry");
    if (Behind(baseline)) {
        baseline.Click(IDCANCEL);
        baseline.WaitGone();
    }
    // (Its close is its Cancel.)
    const Window environment = m_technician.OpenManualEnvironment(grid);
    if (Behind(environment)) {
        drive::PressOnDisplay(environment, L"alt+F4");
        environment.WaitGone();
    }
    EXPECT_TRUE(grid.Exists() && grid.IsVisible() && grid.IsEnabled());
    const std::vector<int>& fan = m_gauge->AllFanCommands();
    for (int speed : fan)
        EXPECT_LE(speed, walkthrough::kSerialFanOff) << "the fan was started in a manual entry";
}
