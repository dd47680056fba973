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

// The building of the README's run without an instrument (the simulator's
// defaults): Q = 600·|p|^0.65 cfm, which the open fan of the program's
// default fan measures at every station; 0.2 Pa of noise on each reading.
constexpr double kOpenFanC = 600.0;
constexpr double kOpenFanN = 0.65;
const char kOpenFanPlant[] = "plant on cb 600 nb 0.65 baseline 0 noise 0.2 seed 11 flow 0.65 lag 0.5 dir D";
// The open fan's calibration exponent of that fan (the program's factory
// calibration, tools/PlantModel.h).
constexpr double kOpenFanRingN = 0.4848;
// What Technician::NewTest types as the building's volume (ft³).
constexpr double kVolume = 12000.0;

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

// What the screen shows that a click or key behind a prompt could change.
struct ScreenState {
    std::wstring status, start, sample, pause, cruise, ring;
    bool fanValueShown = false;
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
        // (A message's title is the program's name and "Message".)
        std::wstring name = m_run + L": " + (Contains(window.Text(), L"Message") ? L"Message" : window.Text());
        std::wstring text = window.StaticTexts();
        for (wchar_t& c : text)
            if (c == L'\r' || c == L'\n')
                c = L' ';
        std::wstring squeezed;
        for (wchar_t c : text)
            if (c != L' ' || (!squeezed.empty() && squeezed.back() != L' '))
                squeezed += c;
        if (!squeezed.empty() && Contains(window.Text(), L"Message"))
            name += L": " + squeezed;
        if (name.size() > 66)
            name = name.substr(0, 63) + L"...";
        return name;
    }

    // (A control the screen does not show reads as empty: the manual
    // method's screen hides the run's.)
    ScreenState Read() const
    {
        auto control = [&](int id) { return m_screen.Find(Match::Id(id)); };
        auto text = [&](int id) {
            const Window w = control(id);
            return w ? w.Text() : std::wstring();
        };
        ScreenState state;
        state.status = text(IDC_TG_STATUS);
        state.start = text(IDC_TG_START);
        state.sample = text(IDC_TG_SAMPLE);
        state.pause = text(IDC_TG_PAUSE);
        state.cruise = text(IDC_TG_CRUISE);
        const Window ring = control(IDC_TG_RING_LIST);
        state.ring = ring ? ring.SelectedText() : std::wstring();
        state.fanValueShown = static_cast<bool>(control(IDC_TG_FAN_SPEED));
        return state;
    }

    // The program's dialogs and its main window, topmost first (not the
    // tooltips a pointer over a button brings).
    std::vector<Window> Dialogs() const
    {
        std::vector<Window> dialogs;
        for (const Window& w : m_program.Windows())
            if (w == m_main || _wcsicmp(w.ClassName().c_str(), L"#32770") == 0)
                dialogs.push_back(w);
        return dialogs;
    }

    static void Changes(const ScreenState& was, const ScreenState& now, std::vector<std::wstring>& effects)
    {
        auto compare = [&](const wchar_t* what, const std::wstring& a, const std::wstring& b) {
            if (a != b)
                effects.push_back(std::wstring(what) + L" '" + a + L"' > '" + b + L"'");
        };
        compare(L"status", was.status, now.status);
        compare(L"Start", was.start, now.start);
        compare(L"Sample", was.sample, now.sample);
        compare(L"Pause", was.pause, now.pause);
        compare(L"Cruise", was.cruise, now.cruise);
        compare(L"ring", was.ring, now.ring);
        if (was.fanValueShown != now.fanValueShown)
            effects.push_back(now.fanValueShown ? L"fan value shown" : L"fan value hidden");
    }

    // The area as the display shows it once two copies agree.
    static walkthrough::ScreenArea StillPicture(const RECT& rect)
    {
        walkthrough::ScreenArea shown = walkthrough::CaptureScreen(rect);
        for (int i = 0; i < 20; ++i) {
            Pause(100);
            walkthrough::ScreenArea again = walkthrough::CaptureScreen(rect);
            const bool same = again.pixels == shown.pixels;
            shown = std::move(again);
            if (same)
                break;
        }
        return shown;
    }

    // The program's window the display shows at a point, by name.
    std::wstring ShownAt(POINT at) const
    {
        const std::wstring id = drive::DisplayWindowAt(at);
        for (const Window& w : m_program.Windows()) {
            try {
                if (drive::DisplayWindowOf(w) == id)
                    return w == m_screen ? std::wstring(L"the screen") : w == m_main ? L"the main window" : w.Text();
            } catch (const drive::Failure&) {
            }
        }
        return id;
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

    // The visible top-level windows of the program now.
    std::set<HWND> WindowsNow() const
    {
        std::set<HWND> now;
        for (const Window& w : Dialogs())
            now.insert(w.Handle());
        return now;
    }

    // What one click or key did, besides nothing: the prompt gone or
    // covered, the screen or another window over it (Wine's stacking and the
    // display's), a window opened, the screen changed, a fan command.
    std::vector<std::wstring> Effects(const Window& prompt, const ScreenState& was, const std::set<HWND>& before)
    {
        std::vector<std::wstring> effects;
        if (!prompt.Exists() || !prompt.IsVisible()) {
            effects.push_back(L"prompt gone");
        } else {
            if (!prompt.IsEnabled())
                effects.push_back(L"prompt disabled");
            const RECT r = prompt.Rect();
            const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            std::wstring above;
            for (const Window& w : Dialogs()) {
                if (w == prompt)
                    break;
                const RECT r = w.Rect();
                if (::PtInRect(&r, centre)) {
                    above = w == m_screen ? std::wstring(L"the screen") : w.Text();
                    break;
                }
            }
            const std::wstring shown = drive::DisplayWindowAt(centre) != drive::DisplayWindowOf(prompt)
                                           ? ShownAt(centre)
                                           : std::wstring();
            // Over it in the program's stacking, in front on the display, or both.
            if (!above.empty() && above == shown)
                effects.push_back(above + L" over it");
            else if (!above.empty() || !shown.empty())
                effects.push_back((above.empty() ? L"" : above + L" above it") +
                                  (!above.empty() && !shown.empty() ? L", " : L"") +
                                  (shown.empty() ? L"" : shown + L" in front on the display"));
        }
        for (const Window& w : Dialogs())
            if (before.count(w.Handle()) == 0)
                effects.push_back(L"opened '" + NameOf(w) + L"'");
        if (m_screen.Exists())
            Changes(was, Read(), effects);
        else
            effects.push_back(L"the screen gone");
        const std::vector<int> fan = m_gauge->FanLog();
        if (!fan.empty()) {
            std::wstring speeds = L"fan";
            for (int speed : fan)
                speeds += L" " + std::to_wstring(speed);
            effects.push_back(speeds);
        }
        return effects;
    }

    // Every click and key behind the prompt, each judged; then the prompt as
    // the display shows it. Returns false when the prompt went meanwhile.
    bool Behind(const Window& prompt)
    {
        Row row;
        row.prompt = NameOf(prompt);
        walkthrough::WaitPlaced(prompt);
        const RECT client = prompt.ClientRect();
        const walkthrough::ScreenArea first = StillPicture(client);
        m_gauge->FanLog();
        bool bGone = false;
        for (const Action& action : kActions) {
            if (bGone) {
                row.cells.push_back(L"-");
                continue;
            }
            std::wstring cell;
            std::wstring done;
            const ScreenState was = Read();
            const std::set<HWND> before = WindowsNow();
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
                const std::vector<std::wstring> effects = Effects(prompt, was, before);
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
            row.picture = LookAt(prompt, client, first, row.prompt);
        else
            row.picture = L"-";
        walkthrough::SaveScreen(m_folder, row.prompt + L" - after the clicks");
        m_rows.push_back(row);
        // A prompt that the screen came over is brought back as a person
        // does (its window activated), so that the run can be answered.
        if (prompt.Exists() && prompt.IsVisible() && m_program.Top() != prompt) {
            try {
                drive::PressOnDisplay(prompt, L"shift");
                drive::WaitUntil([&] { return m_program.Top() == prompt; }, L"the prompt back on top", drive::Ms(3000));
            } catch (const drive::Failure&) {
            }
        }
        return prompt.Exists() && prompt.IsVisible();
    }

    // What a person sees of the prompt after the clicks: the display shows
    // the prompt at its centre and near each corner, and its area as it was
    // before them (a field's caret or a button's focus aside).
    std::wstring LookAt(const Window& prompt, const RECT& client, const walkthrough::ScreenArea& first,
                        const std::wstring& name)
    {
        std::vector<std::wstring> seen;
        const std::wstring mine = drive::DisplayWindowOf(prompt);
        const int inset = 6;
        const POINT points[] = {{(client.left + client.right) / 2, (client.top + client.bottom) / 2},
                                {client.left + inset, client.top + inset},
                                {client.right - inset, client.top + inset},
                                {client.left + inset, client.bottom - inset},
                                {client.right - inset, client.bottom - inset}};
        for (const POINT& p : points) {
            if (drive::DisplayWindowAt(p) != mine) {
                seen.push_back(ShownAt(p) + L" over it at " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
                break;
            }
        }
        const walkthrough::ScreenArea now = StillPicture(client);
        const walkthrough::Likeness likeness = walkthrough::Compare(now, first, client);
        if (likeness.Fraction() < 0.9) {
            std::wostringstream text;
            text << std::fixed << std::setprecision(0) << 100.0 * likeness.Fraction() << L"% as before";
            seen.push_back(text.str());
        }
        std::wstring picture;
        for (const std::wstring& s : seen)
            picture += (picture.empty() ? L"" : L"; ") + s;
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

    // The saved file holds the one test of the run, whole: one test of the
    // direction and none of the other, its environment, the opening and the
    // closing baseline markers around every station of the run, each at its
    // target. Returns the points.
    std::vector<walkthrough::SavedPoint> ExpectOneWholeTest(const std::wstring& text)
    {
        EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"1") << drive::Utf8(text);
        const std::wstring other = walkthrough::FileValue(text, L"P_Completed_Tests:");
        EXPECT_TRUE(other.empty() || other == L"0") << "pressurization tests: " << drive::Utf8(other);
        EXPECT_TRUE(Contains(text, L"\nDEPRESSURIZATION TEST 1")) << drive::Utf8(text);
        EXPECT_FALSE(Contains(text, L"\nDEPRESSURIZATION TEST 2")) << drive::Utf8(text);
        // The pre-test environment: with the barometric pressure for the
        // European standards, temperatures alone for the others.
        EXPECT_TRUE(!walkthrough::FileValue(text, L"D_Pretest_InTemp_OutTemp_BarPr_for_Test_1:").empty() ||
                    !walkthrough::FileValue(text, L"D_Pretest_InTemp_OutTemp_for_Test_1:").empty())
            << drive::Utf8(text);
        const std::vector<walkthrough::SavedPoint> points = walkthrough::SavedPoints(text, L"D_");
        // The direction's entries, its two baseline markers included.
        const int entries = std::stoi(L"0" + walkthrough::FileValue(text, L"D_Station_count:"));
        EXPECT_GE(entries, 5 + 2);
        EXPECT_EQ(static_cast<int>(points.size()), entries) << drive::Utf8(text);
        if (points.size() < 3)
            return points;
        // The markers: the pre- and post-test baselines, the fan at rest.
        for (const walkthrough::SavedPoint* marker : {&points.front(), &points.back()}) {
            EXPECT_EQ(marker->ring, -1) << drive::Utf8(text);
            EXPECT_LT(std::fabs(marker->p), 1.0) << "a baseline of " << marker->p << " Pa";
        }
        std::set<double> targets;
        for (size_t k = 1; k + 1 < points.size(); ++k) {
            const walkthrough::SavedPoint& point = points[k];
            EXPECT_GE(point.ring, 0) << "a marker inside the test, point " << k << "\n" << drive::Utf8(text);
            EXPECT_TRUE(targets.insert(point.target).second) << "the target " << point.target << " Pa twice";
            EXPECT_LE(std::fabs(std::fabs(point.p) - point.target), 3.0)
                << "a station at " << point.p << " Pa for its target of " << point.target << " Pa";
            EXPECT_LT(point.p, 0.0);
        }
        return points;
    }

    // The screen's n50 readout once the run is over; the results C, n and
    // n50 as the file has them are checked against the simulated building.
    struct Results {
        double c = 0.0, n = 0.0, n50 = 0.0;
    };
    static Results ReadResults(const std::wstring& text)
    {
        Results results;
        const std::wstring c = walkthrough::FileValue(text, L"D_C:");
        const std::wstring n = walkthrough::FileValue(text, L"D_n:");
        const std::wstring n50 = walkthrough::FileValue(text, L"D_ACH_at_Selected_Pressure:");
        EXPECT_FALSE(c.empty() || n.empty() || n50.empty()) << "no results in the file:\n" << drive::Utf8(text);
        if (c.empty() || n.empty() || n50.empty())
            return results;
        results.c = std::stod(c);
        results.n = std::stod(n);
        results.n50 = std::stod(n50);
        return results;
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
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{kOpenFanPlant}));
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
    const std::vector<walkthrough::SavedPoint> points = ExpectOneWholeTest(text);
    const Results results = ReadResults(text);
    int samples = 0;
    std::swscanf(walkthrough::FileValue(text, L"Data_samples:").c_str(), L"%d", &samples);
    ASSERT_GT(samples, 0);
    const walkthrough::FitTolerance tolerance =
        walkthrough::ToleranceFromNoise(points, kOpenFanN, kOpenFanRingN, walkthrough::kNoisePa, walkthrough::kNoisePa,
                                        samples);
    const double expectedN50 = 60.0 * kOpenFanC * std::pow(50.0, kOpenFanN) / kVolume;
    std::printf("[ INFO ] C %.2f n %.4f n50 %.3f (the building: C %.0f n %.2f n50 %.3f; tolerance n %.4f, C %.2f %%)\n",
                results.c, results.n, results.n50, kOpenFanC, kOpenFanN, expectedN50, tolerance.n,
                100.0 * tolerance.relativeC);
    EXPECT_NEAR(results.n, kOpenFanN, tolerance.n);
    EXPECT_NEAR(results.c, kOpenFanC, tolerance.relativeC * kOpenFanC);
    EXPECT_NEAR(results.n50, expectedN50, expectedN50 * (tolerance.relativeC + 4.0 * tolerance.n));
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
