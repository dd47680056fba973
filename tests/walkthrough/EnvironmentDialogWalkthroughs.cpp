// Edit Environmental Data on the test screen of an automated test opened from
// a file, for each standard: the environment page opens over the test screen
// and the display shows it, with its fields, while the test screen carries on
// underneath (without a gauge it looks for one again and again, and after each
// search it puts its buttons back). The test screen does not work while the
// page is open: the keyboard stays with the page. The test screen's own
// question (Clear) stays in front of it in the same way.
//
// It judges what the display shows, so it runs in walkthrough_onscreen (the
// suite's name ends in "OnScreen"), at whatever size the display has: the
// main window, and the pages with it, follow the screen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Walkthrough.h"
#include "tools/WindowCapture.h"

using drive::Match;
using drive::Window;

namespace {

using walkthrough::CaptureScreen;
using walkthrough::ScreenArea;

// The area once its painting has settled: two copies in a row alike (or the
// last of a few, where something on it keeps changing).
ScreenArea SettledCapture(const RECT& rect)
{
    ScreenArea shown = CaptureScreen(rect);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ScreenArea again = CaptureScreen(rect);
        const bool same = again.pixels == shown.pixels;
        shown = std::move(again);
        if (same)
            break;
    }
    return shown;
}

RECT Inset(RECT rect, int by)
{
    InflateRect(&rect, -by, -by);
    return rect;
}

bool IsDark(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
}

std::string Describe(const RECT& rc)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%ld, %ld) %ld x %ld", static_cast<long>(rc.left), static_cast<long>(rc.top),
                  static_cast<long>(rc.right - rc.left), static_cast<long>(rc.bottom - rc.top));
    return text;
}

// An automated test of one standard, as saved by the program, and what its
// environment page shows in edit mode.
struct StandardCase {
    const wchar_t* standard;
    const wchar_t* file;         // under tests/
    const wchar_t* title;        // the page's caption in edit mode
    std::vector<int> edits;      // its entry fields, enabled for every file here
    std::vector<int> labels;     // captions beside them
};

const std::vector<StandardCase>& Standards()
{
    static const std::vector<StandardCase> cases = {
        {L"CGSB", L"walkthrough/fixtures/maple-house.bld", L"Edit Temperature Data",
         {IDC_ENV_INDOOR, IDC_ENV_OUTDOOR}, {IDC_ENV_INDOOR_LABEL, IDC_ENV_OUTDOOR_LABEL}},
        {L"EN 13829", L"report/files/en13829-both-directions.bld",
         L"Edit Temperature and Barometric Pressure Data", {IDC_ENV_INDOOR, IDC_ENV_OUTDOOR},
         {IDC_ENV_INDOOR_LABEL, IDC_ENV_OUTDOOR_LABEL}},
        {L"ISO 9972", L"report/files/iso9972-depressurization.bld",
         L"Edit Temperature and Barometric Pressure Data", {IDC_ENV_INDOOR, IDC_ENV_OUTDOOR},
         {IDC_ENV_INDOOR_LABEL, IDC_ENV_OUTDOOR_LABEL}},
        {L"ASTM E779", L"report/files/astm-e779-depressurization.bld", L"Edit Temperature and Altitude Data",
         {IDC_ENV_PRE_INDOOR, IDC_ENV_PRE_OUTDOOR, IDC_ENV_POST_INDOOR, IDC_ENV_POST_OUTDOOR, IDC_ENV_ALTITUDE},
         {IDC_ENV_INDOOR_ROW_LABEL, IDC_ENV_OUTDOOR_ROW_LABEL, IDC_ENV_ALTITUDE_LABEL}},
    };
    return cases;
}

constexpr const wchar_t* kScanning = L"Scanning for Connected Devices";

class EnvironmentDialogOnScreen : public walkthrough::DeviceTest {
protected:
    // The file through File > Retrieve Existing Test, from a copy in the
    // test's folder; its test screen, in front of the main window.
    Window OpenTestScreen(const StandardCase& c)
    {
        walkthrough::OpenFixtureCopy(m_program, c.file, m_folder);
        m_program.Menu({L"Goto", L"Test Graph"});
        const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
        drive::WaitUntil([&] { return m_program.IsAbove(screen, m_main); }, L"the test screen in front",
                         drive::Ms(5000), [this] { return m_program.Listing(false); });
        return screen;
    }

    // While the page is open, the test screen looks for a gauge and gives up
    // (its status line says so and then clears); then it puts its buttons
    // back and would give its Next button the focus, which must not take
    // the keyboard from the page nor bring the screen over it. Waits for one
    // such search to end.
    void WaitForOneSearch(const Window& screen)
    {
        const Window status = screen.Child(IDC_TG_STATUS);
        drive::WaitUntil([&] { return status.Text().find(kScanning) != std::wstring::npos; },
                         L"the test screen to look for a gauge", drive::Ms(30000),
                         [&] { return L"status \"" + status.Text() + L"\""; });
        drive::WaitUntil([&] { return status.Text().find(kScanning) == std::wstring::npos; },
                         L"the test screen's search to end", drive::Ms(60000),
                         [&] { return L"status \"" + status.Text() + L"\""; });
        // What the end of the search set off has been handled, and the
        // display has caught up.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }

    // The window is the program's topmost and has the keyboard.
    void ExpectInFrontWithTheKeyboard(const Window& window)
    {
        EXPECT_EQ(m_program.Top(), window) << "topmost first:\n" << drive::Utf8(m_program.Listing(false));
        const Window focus = m_program.Focus();
        EXPECT_TRUE(focus.Exists() && focus.TopLevel() == window)
            << "the keyboard is with " << (focus.Exists() ? drive::Utf8(focus.Describe()) : std::string("nothing"));
    }

    // The share of the window's client area on the display that differs
    // from what was there before it opened.
    double ChangedShare(const std::wstring& name, const Window& window, const ScreenArea& before)
    {
        const RECT client = window.ClientRect();
        const ScreenArea shown = SettledCapture(client);
        SaveScreenPng(m_folder + L"\\" + name + L".png");
        size_t compared = 0;
        size_t changed = 0;
        for (int y = shown.rect.top; y < shown.rect.bottom; ++y)
            for (int x = shown.rect.left; x < shown.rect.right; ++x)
                if (before.Contains(x, y)) {
                    ++compared;
                    if (before.At(x, y) != shown.At(x, y))
                        ++changed;
                }
        if (compared == 0)
            throw drive::Failure(name + L" lies outside the test screen");
        const double fraction = static_cast<double>(changed) / compared;
        std::printf("[ figures  ] %s: %.0f %% of its area %s differs from the test screen under it\n",
                    drive::Utf8(name).c_str(), 100.0 * fraction, Describe(client).c_str());
        return fraction;
    }

    // The page on the display: its area is no longer the test screen that
    // was there before, its entry fields are white boxes and its captions
    // are drawn.
    void ExpectPageShown(const StandardCase& c, const Window& page, const ScreenArea& before)
    {
        EXPECT_GT(ChangedShare(std::wstring(c.standard) + L" - " + c.title, page, before), 0.3)
            << "the display shows the test screen where the page " << Describe(page.ClientRect()) << " is";
        for (int id : c.edits) {
            const Window edit = page.Child(id);
            const ScreenArea field = CaptureScreen(Inset(edit.ClientRect(), 2));
            const size_t white = static_cast<size_t>(std::count(field.pixels.begin(), field.pixels.end(), 0xFFFFFFu));
            EXPECT_GE(white * 2, field.pixels.size())
                << "field " << id << " " << Describe(field.rect) << ": " << white << " white pixels of "
                << field.pixels.size();
        }
        for (int id : c.labels) {
            const Window label = page.Child(id);
            const ScreenArea caption = CaptureScreen(label.Rect());
            const size_t dark = static_cast<size_t>(std::count_if(caption.pixels.begin(), caption.pixels.end(), IsDark));
            EXPECT_GE(dark, 10u) << "caption " << id << " \"" << drive::Utf8(label.Text()) << "\" "
                                 << Describe(caption.rect) << " shows no text";
        }
    }
};

}  // namespace

TEST_F(EnvironmentDialogOnScreen, EditEnvironmentalDataOfAnOpenedAutomatedTestIsDrawnOverTheTestScreen)
{
    StartProgram(nullptr);
    for (const StandardCase& c : Standards()) {
        SCOPED_TRACE(drive::Utf8(c.standard));
        const Window screen = OpenTestScreen(c);
        const ScreenArea before = SettledCapture(screen.Rect());

        screen.Click(IDC_TG_EDIT_ENVIRONMENT);
        const Window page = m_program.WaitWindow(Match::Title(c.title).AndClass(L"#32770"));
        WaitForOneSearch(screen);

        ExpectInFrontWithTheKeyboard(page);
        EXPECT_TRUE(m_program.IsAbove(page, screen));
        EXPECT_FALSE(screen.IsEnabled()) << "the test screen works under the open page";
        for (int id : c.edits)
            EXPECT_TRUE(page.Child(id).IsVisible()) << "field " << id;
        for (int id : {IDOK, IDCANCEL, IDC_ENV_HELP})
            EXPECT_TRUE(page.Child(id).IsVisible()) << "button " << id;
        ExpectPageShown(c, page, before);

        // Cancel keeps the recorded values; the test screen works again.
        page.Click(IDCANCEL);
        page.WaitGone();
        screen.WaitEnabled();
        if (HasFatalFailure())
            return;
    }
}

TEST_F(EnvironmentDialogOnScreen, TheClearQuestionStaysInFrontOfTheTestScreenWithTheKeyboard)
{
    StartProgram(nullptr);
    const Window screen = OpenTestScreen(Standards().front());
    const ScreenArea before = SettledCapture(screen.Rect());

    screen.Click(IDC_TG_CLEAR);
    const drive::Message question = m_program.WaitMessage(L"This will clear all of the Current Test Data");
    WaitForOneSearch(screen);

    ExpectInFrontWithTheKeyboard(question.window);
    EXPECT_TRUE(m_program.IsAbove(question.window, screen));
    EXPECT_GT(ChangedShare(L"Clear question", question.window, before), 0.3)
        << "the display shows the test screen where the question " << Describe(question.window.ClientRect())
        << " is";

    // No keeps the test.
    question.Answer(L"No");
    EXPECT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
}
