// A whole automatic test of each standard as the display shows it: at every
// prompt, dialog and message box of the run, while it is open and after it
// has gone, and once in each state of the run between them, the test screen
// is above the main window (in Wine's order and in the display's pixels),
// the prompt is on the screen and the screen's readouts show, not the main
// window's empty client. The File menu opened
// by a real click of the mouse and the Save dialog that the question at the
// program's end leads to are among the moments. Screenshots of each moment
// are kept in the test's folder.
//
// An on-screen suite (see StackingWalkthroughs.cpp): it runs only in the
// CTest test walkthrough_onscreen.
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::Compare;
using walkthrough::Likeness;
using walkthrough::ScreenArea;

namespace {

struct ScreenRun {
    const char* name;
    const wchar_t* standard;  // as the standard list shows it
};

// The readouts of the test screen. The first ones are always shown; the
// others only for some standards or states.
constexpr int kShownReadouts[] = {IDC_TG_BUILDING_PRESSURE, IDC_TG_FAN_PRESSURE, IDC_TG_FLOW, IDC_TG_STATUS,
                                  IDC_TG_BASELINE};
constexpr int kOtherReadouts[] = {IDC_TG_FAN_SPEED, IDC_TG_SAMPLE_COUNT, IDC_TG_COMPLETED_TESTS, IDC_TG_ELAPSED,
                                  IDC_TG_RESULTS};

// A prompt's area on the display differs from what was there before it
// opened by its frame, its buttons and its text at least.
constexpr double kPromptLikeBefore = 0.85;

std::wstring Percent(const Likeness& likeness)
{
    std::wostringstream text;
    text << std::fixed << std::setprecision(0) << 100.0 * likeness.Fraction() << L"% of " << likeness.compared;
    return text.str();
}

class WholeRunOnScreen : public walkthrough::OnScreenTest, public ::testing::WithParamInterface<ScreenRun> {
protected:
    // What the display shows wrong now; empty when it shows the test screen
    // above the main window with its readouts, and the prompt (when one is
    // open) on the screen.
    std::wstring Fault(const Window* prompt)
    {
        m_figures.clear();
        if (!m_program.IsAbove(m_screen, m_main))
            return L"the program stacks the main window above the test screen";
        RECT judged = m_screen.Rect();
        if (prompt != nullptr) {
            const RECT promptRect = prompt->Rect();
            UnionRect(&judged, &judged, &promptRect);
        }
        const ScreenArea shown = walkthrough::CaptureScreen(judged);
        const std::vector<RECT> covered = WindowsAbove(m_screen);
        // The part of the screen's area that no window above it covers.
        const Likeness empty = Compare(shown, m_emptyClient, m_screen.Rect(), covered);
        m_figures = L"the screen's area as the empty client " + Percent(empty);
        if (empty.compared > 0 && empty.Fraction() >= 0.5)
            return Percent(empty) + L" uncovered pixels of the test screen's area show the main window's empty client";
        // Each readout, where no window above covers it, looks as it does
        // with the screen in front rather than as the empty client there.
        const std::vector<Window> controls = m_screen.Children(Match().IncludingHidden());
        auto readoutFault = [&](int id, bool mustShow) -> std::wstring {
            const auto found =
                std::find_if(controls.begin(), controls.end(), [id](const Window& w) { return w.Id() == id; });
            const Window readout = found != controls.end() ? *found : Window();
            if (!readout || !readout.IsVisible())
                return mustShow ? L"the readout " + std::to_wstring(id) + L" is not visible" : std::wstring();
            RECT area = readout.Rect();
            InflateRect(&area, 3, 3);
            const Likeness page = Compare(shown, m_screenShown, area, covered);
            const Likeness blank = Compare(shown, m_emptyClient, area, covered);
            m_figures += L"; " + std::to_wstring(id) + L" " + Percent(page) + L" / " + Percent(blank);
            if (page.compared > 0 && blank.compared > 0 && page.Fraction() <= blank.Fraction())
                return L"the readout " + std::to_wstring(id) + L" (\"" + readout.Text() +
                       L"\") shows the main window's empty client: like the empty client " + Percent(blank) +
                       L", like the test screen " + Percent(page);
            return std::wstring();
        };
        for (int id : kShownReadouts)
            if (std::wstring fault = readoutFault(id, true); !fault.empty())
                return fault;
        for (int id : kOtherReadouts)
            if (std::wstring fault = readoutFault(id, false); !fault.empty())
                return fault;
        if (prompt == nullptr)
            return std::wstring();
        // The prompt shows where it is: its area is not what the display
        // showed there before, with the screen in front.
        if (!prompt->IsVisible())
            return prompt->Describe() + L" is not visible";
        const Likeness before = Compare(shown, m_screenShown, prompt->Rect(), WindowsAbove(*prompt));
        m_figures += L"; the prompt's area as before " + Percent(before);
        if (before.compared == 0 || before.Fraction() >= kPromptLikeBefore)
            return L"the prompt's area shows what was there before it opened (" + Percent(before) + L")";
        return std::wstring();
    }

    // One moment: what the display shows once the program has settled, and
    // still a moment later. The screenshot is kept.
    void ExpectShown(const std::wstring& moment, const Window* prompt)
    {
        ++m_moments;
        std::wostringstream name;
        name << std::setw(2) << std::setfill(L'0') << m_moments << L" " << moment;
        const auto started = std::chrono::steady_clock::now();
        std::wstring fault;
        int looks = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            fault = Fault(prompt);
            ++looks;
            if (fault.empty() || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (fault.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            fault = Fault(prompt);
        }
        const auto judged = std::chrono::steady_clock::now();
        walkthrough::SaveScreen(m_folder, name.str());
        std::cout << drive::Utf8(name.str()) << " (" << looks << (looks == 1 ? " look, " : " looks, ")
                  << std::chrono::duration_cast<std::chrono::milliseconds>(judged - started).count() << " + "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - judged).count()
                  << " ms): "
                  << drive::Utf8(m_figures) << std::endl;
        EXPECT_EQ(fault, L"") << drive::Utf8(name.str()) << "; the program's windows, topmost first:\n"
                              << drive::Utf8(m_program.Listing(false));
        m_seen.push_back(moment);
    }

    // How many moments checked so far end with this.
    int Seen(const std::wstring& ending) const
    {
        int count = 0;
        for (const std::wstring& moment : m_seen)
            if (moment.size() >= ending.size() && moment.compare(moment.size() - ending.size(), ending.size(), ending) == 0)
                ++count;
        return count;
    }

    std::wstring SeenText() const
    {
        std::wstring text;
        for (const std::wstring& moment : m_seen)
            text += L"  " + moment + L"\n";
        return text;
    }

    // The message box or dialog's name for a file name: its first line.
    static std::wstring PromptName(const Window& prompt)
    {
        std::wstring text = prompt.StaticTexts();
        if (text.empty() || prompt.Find(Match::Id(IDC_ENV_OUTDOOR)) || prompt.Find(Match::Id(IDC_ENV_PRE_OUTDOOR)) ||
            prompt.Text().find(L"Ring") != std::wstring::npos)
            text = prompt.Text();
        const size_t end = text.find_first_of(L"\r\n");
        if (end != std::wstring::npos)
            text.resize(end);
        if (text.size() > 60)
            text.resize(60);
        return text;
    }

    // The File menu opened by a click of the mouse, then closed with Esc.
    void ClickTheMenu(const std::wstring& when)
    {
        const Window menu = ClickFileMenu();
        ExpectShown(L"File menu clicked " + when + L" - open", &menu);
        CloseMenu();
        ExpectShown(L"File menu clicked " + when + L" - closed", nullptr);
    }

    // Closing the program with the test unsaved: its question, Yes, and
    // the Save dialog it opens, cancelled.
    void CloseToTheSaveDialog()
    {
        m_main.Close();
        Window dialog;
        drive::WaitUntil(
            [&] {
                for (const Window& w : m_program.Windows(Match::Class(L"#32770"))) {
                    if (w == m_screen || !w.IsEnabled())
                        continue;
                    if (w.Find(Match::Id(cmb13).AndClass(L"Edit")) || w.Find(Match::Id(edt1).AndClass(L"Edit"))) {
                        dialog = w;
                        return true;
                    }
                    const drive::Message message = m_program.WaitMessage();
                    const std::wstring name = PromptName(message.window);
                    ExpectShown(L"closing, " + name + L" - open", &message.window);
                    const bool save = message.text.find(L"save") != std::wstring::npos;
                    message.Answer(save ? L"Yes" : L"OK");
                    ExpectShown(L"closing, " + name + L" - closed", nullptr);
                    return false;
                }
                return false;
            },
            L"the Save dialog of the question at the end", drive::Ms(30000), [this] { return m_program.Listing(false); });
        ExpectShown(L"closing, Save dialog - open", &dialog);
        // Cancelled, the test is not saved and the program ends.
        dialog.Click(IDCANCEL);
        EXPECT_EQ(m_program.WaitExit(drive::Ms(20000)), 0u);
    }

    // How alike the last pictures were, for the test's log.
    std::wstring m_figures;
    Window m_screen;
    // The test screen in front, idle, as the display shows it.
    ScreenArea m_screenShown;
    int m_moments = 0;
    std::vector<std::wstring> m_seen;
};

}  // namespace

TEST_P(WholeRunOnScreen, TheTestScreenStaysInFrontOfEveryPromptOfTheRun)
{
    const ScreenRun& run = GetParam();
    Start(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    walkthrough::NewTestChoices choices;
    choices.standard = run.standard;
    choices.samples = std::to_wstring(walkthrough::kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    m_screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(m_screen);
    m_screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
    m_technician.InstallRing(1);
    ExpectPageInFront(m_screen, L"00 the test screen opened");
    if (HasFailure())
        return;
    m_screenShown = walkthrough::CaptureWholeScreen();

    ClickTheMenu(L"before the test");

    m_technician.onPromptOpen = [this](const Window& prompt) {
        ExpectShown(PromptName(prompt) + L" - open", &prompt);
    };
    m_technician.onPromptClosed = [this](const std::wstring& name) {
        // The simulated fan follows its commands at once, so that the
        // stations settle sooner: the display is judged here, not the
        // program's fan control.
        if (name.find(L"Remove fan inlet cover") != std::wstring::npos)
            m_gauge->Require("plant lag 1");
        ExpectShown(name.substr(0, 60) + L" - closed", nullptr);
    };
    // Between the prompts: once in each state the status line names (the
    // opening baseline, adjusting the fan, sampling ...).
    std::set<std::wstring> states;
    const Window status = m_screen.Child(IDC_TG_STATUS);
    m_technician.RunTest(m_screen, [&] {
        std::wstring state = status.Text();
        state.resize(std::min(state.find_first_of(L"0123456789"), state.size()));
        while (!state.empty() && state.back() == L' ')
            state.pop_back();
        // (A text read while it changes may come cut short.)
        if (!state.empty() && states.insert(state.substr(0, 16)).second)
            ExpectShown(L"while " + state, nullptr);
    });
    m_technician.onPromptOpen = nullptr;
    m_technician.onPromptClosed = nullptr;
    ASSERT_EQ(m_screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1")
        << "asked:\n" << drive::Utf8(m_technician.PromptsText());
    // The prompts of every run were among the moments checked: the inlet
    // covered for the opening and the closing baseline, the cover removed,
    // the ring.
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"Cover fan inlet to measure", 2}, {L"Remove fan inlet cover and", 1}, {L"Designate Installed Flow Ring", 1}};
    for (const auto& [prompt, times] : expected) {
        EXPECT_GE(Seen(prompt + L" - open"), times) << drive::Utf8(prompt) << "; checked:\n" << drive::Utf8(SeenText());
        EXPECT_GE(Seen(prompt + L" - closed"), times) << drive::Utf8(prompt) << "; checked:\n" << drive::Utf8(SeenText());
    }

    CloseToTheSaveDialog();
}

INSTANTIATE_TEST_SUITE_P(EveryStandard, WholeRunOnScreen,
                         ::testing::Values(ScreenRun{"CGSB", L"CGSB"}, ScreenRun{"EN13829", L"EN 13829"},
                                           ScreenRun{"ASTM", L"E779-10"}, ScreenRun{"ISO9972", L"ISO 9972-15"}),
                         [](const ::testing::TestParamInfo<ScreenRun>& info) { return std::string(info.param.name); });
