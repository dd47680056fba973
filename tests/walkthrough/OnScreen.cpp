/*
 * Tests that a program's pages really show on the display, working from screen pixels, the
 * stacking of the program's windows and real mouse and key input. CaptureScreen copies a screen
 * rectangle, StillPicture repeats it until two copies agree, and Compare counts matching pixels in
 * a region. OnScreenTest::Start records the main window's settled empty client, which
 * ExpectPageInFront later compares a page's area against. EffectsBehind and LookAt turn what
 * happened around a prompt into short text lines, built from ReadTestScreen, TestScreenChanges,
 * ShownAt and the gauge's fan log. ClickFileMenu, CloseMenu and RealClick drive the menu bar with
 * real input.
 */
#include "tests/walkthrough/OnScreen.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "res/resource.h"
#include "tests/walkthrough/Walkthrough.h"
#include "tools/DriverFrame.h"
#include "tools/WindowCapture.h"

using drive::Match;
using drive::Window;

namespace walkthrough {

namespace {

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A window manager's frame (title bar and border) may reach a little beyond
// the rectangle Wine gives a window.
constexpr int kFrameMargin = 8;

}  // namespace

ScreenArea CaptureScreen(RECT rect)
{
    // Clamp to the primary screen first, so a window partly off screen still yields the part that
    // can be copied; the clamped rectangle is what area.rect records.
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, GetSystemMetrics(SM_CXSCREEN));
    rect.bottom = std::min<LONG>(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    ScreenArea area;
    area.rect = rect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        throw drive::Failure(L"nothing of the rectangle lies on the screen");
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so the pixels come out in rows from the top of
    // the rectangle.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // SelectObject is skipped when the section could not be made, and copied stays false, which
    // leads to the throw further down once everything is released.
    HGDIOBJ previous = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
    const bool copied =
        previous != nullptr && BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    if (copied) {
        // GDI may batch drawing; flushing makes sure the BitBlt has written the bits before they
        // are read.
        GdiFlush();
        const auto* source = static_cast<const std::uint32_t*>(bits);
        area.pixels.assign(source, source + static_cast<size_t>(width) * height);
        // Only the low 24 bits (the colour) are kept, so the unused top byte can never make two
        // equal colours compare as different.
        for (std::uint32_t& pixel : area.pixels)
            pixel &= 0xFFFFFF;
    }
    // The old bitmap is selected back before the DC is deleted, and the throw waits until every
    // handle is released.
    if (previous != nullptr)
        SelectObject(memory, previous);
    DeleteDC(memory);
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    if (!copied)
        throw drive::Failure(L"the screen could not be copied (no display?)");
    return area;
}

ScreenArea CaptureWholeScreen()
{
    return CaptureScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

// Counts pixels over the part of the region both pictures cover, skipping any point inside a
// covered rectangle; if the pictures or the region do not overlap, it returns both counts at zero.
Likeness Compare(const ScreenArea& shown, const ScreenArea& other, const RECT& region, const std::vector<RECT>& covered)
{
    Likeness likeness;
    RECT both{};
    if (!IntersectRect(&both, &shown.rect, &other.rect) || !IntersectRect(&both, &both, &region))
        return likeness;
    for (int y = both.top; y < both.bottom; ++y) {
        for (int x = both.left; x < both.right; ++x) {
            const POINT point{x, y};
            if (std::any_of(covered.begin(), covered.end(), [&](const RECT& r) { return PtInRect(&r, point); }))
                continue;
            ++likeness.compared;
            if (shown.At(x, y) == other.At(x, y))
                ++likeness.same;
        }
    }
    return likeness;
}

// Copies again every 100 ms until two copies in a row are equal, at most 20 times (about 2 s), and
// returns the latest copy even if the picture never settled.
ScreenArea StillPicture(const RECT& rect)
{
    ScreenArea shown = CaptureScreen(rect);
    for (int i = 0; i < 20; ++i) {
        Pause(100);
        ScreenArea again = CaptureScreen(rect);
        const bool same = again.pixels == shown.pixels;
        shown = std::move(again);
        if (same)
            break;
    }
    return shown;
}

// A control that cannot be found reads as an empty string, and fanValueShown records only whether
// the fan speed control exists, so a screen in another state can still be read.
TestScreenState ReadTestScreen(const Window& screen)
{
    auto text = [&](int id) {
        const Window w = screen.Find(Match::Id(id));
        return w ? w.Text() : std::wstring();
    };
    TestScreenState state;
    state.status = text(IDC_TG_STATUS);
    state.start = text(IDC_TG_START);
    state.sample = text(IDC_TG_SAMPLE);
    state.pause = text(IDC_TG_PAUSE);
    state.cruise = text(IDC_TG_CRUISE);
    const Window ring = screen.Find(Match::Id(IDC_TG_RING_LIST));
    state.ring = ring ? ring.SelectedText() : std::wstring();
    state.fanValueShown = static_cast<bool>(screen.Find(Match::Id(IDC_TG_FAN_SPEED)));
    return state;
}

// Appends one line per field that differs, in the form status 'a' > 'b'; nothing is appended when
// the states are equal.
void TestScreenChanges(const TestScreenState& was, const TestScreenState& now, std::vector<std::wstring>& changes)
{
    auto compare = [&](const wchar_t* what, const std::wstring& a, const std::wstring& b) {
        if (a != b)
            changes.push_back(std::wstring(what) + L" '" + a + L"' > '" + b + L"'");
    };
    compare(L"status", was.status, now.status);
    compare(L"Start", was.start, now.start);
    compare(L"Sample", was.sample, now.sample);
    compare(L"Pause", was.pause, now.pause);
    compare(L"Cruise", was.cruise, now.cruise);
    compare(L"ring", was.ring, now.ring);
    if (was.fanValueShown != now.fanValueShown)
        changes.push_back(now.fanValueShown ? L"fan value shown" : L"fan value hidden");
}

// Turns line breaks into spaces, then drops leading spaces and collapses each run of spaces into
// one: "\r\n  Save?\r\nYes" becomes "Save? Yes".
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    std::wstring squeezed;
    for (wchar_t c : text)
        if (c != L' ' || (!squeezed.empty() && squeezed.back() != L' '))
            squeezed += c;
    return squeezed;
}

std::wstring PromptName(const Window& prompt)
{
    // (A message's title is the program's name and "Message".)
    const bool bMessage = prompt.Text().find(L"Message") != std::wstring::npos;
    // A message box is named by its text, since its title alone would not tell two messages apart;
    // any other dialog is named by its title.
    std::wstring name = bMessage ? L"Message" : prompt.Text();
    const std::wstring squeezed = OneLine(prompt.StaticTexts());
    if (!squeezed.empty() && bMessage)
        name += L": " + squeezed;
    return name;
}

void SaveScreen(const std::wstring& folder, std::wstring name)
{
    // Characters that Windows does not allow in file names become '-', so a window title can serve
    // as the picture's name.
    for (wchar_t& c : name)
        if (std::wstring(L"<>:\"/\\|?*\r\n").find(c) != std::wstring::npos)
            c = L'-';
    SaveScreenPng(folder + L"\\" + FittedName(folder, name, 4) + L".png");
}

void RealClick(POINT at)
{
    if (!SetCursorPos(at.x, at.y))
        throw drive::Failure(L"the pointer cannot be moved");
    // The click goes to wherever the pointer is, so it waits until the pointer reports the new
    // position before pressing.
    drive::WaitUntil(
        [&] {
            POINT now{};
            return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
        },
        L"the pointer at " + std::to_wstring(at.x) + L"," + std::to_wstring(at.y), drive::Ms(3000));
    // The two events carry no coordinates, so the button goes down and up at the pointer's current
    // place.
    INPUT input[2]{};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(2, input, sizeof(INPUT)) != 2)
        throw drive::Failure(L"the mouse click could not be sent");
}

void OnScreenTest::Start(std::unique_ptr<SimulatedGauge> gauge)
{
    StartProgram(std::move(gauge));
    // The empty client, once its paint has settled (two equal copies).
    const RECT client = m_main.ClientRect();
    ScreenArea previous = CaptureScreen(client);
    drive::WaitUntil(
        [&] {
            Pause(100);
            ScreenArea now = CaptureScreen(client);
            const bool same = now.pixels == previous.pixels;
            previous = std::move(now);
            return same;
        },
        L"the main window's painting to settle", drive::Ms(5000));
    m_emptyClient = std::move(previous);
}

std::vector<RECT> OnScreenTest::WindowsAbove(const Window& page) const
{
    std::vector<RECT> above;
    // Windows listed before page are taken as lying above it; each is grown by the frame margin
    // and a caption height so a window manager's frame is also covered.
    for (const Window& w : m_program.Windows()) {
        if (w == page)
            break;
        RECT rect = w.Rect();
        InflateRect(&rect, kFrameMargin, kFrameMargin);
        // A title bar drawn by the window manager sits above the window.
        rect.top -= GetSystemMetrics(SM_CYCAPTION);
        above.push_back(rect);
    }
    return above;
}

void OnScreenTest::ExpectPageInFront(const Window& page, const std::wstring& after)
{
    SCOPED_TRACE("after " + drive::Utf8(after));
    // The program may restack once the dialog's end has been handled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (m_program.Top() != page && std::chrono::steady_clock::now() < deadline)
        Pause(25);
    // And it stays there once the program has settled.
    Pause(700);
    EXPECT_EQ(m_program.Top(), page) << "topmost first:\n" << drive::Utf8(m_program.Listing(false));
    EXPECT_TRUE(m_program.IsAbove(page, m_main));
    // The display has caught up with the stacking when two copies agree.
    const ScreenArea shown = StillPicture(page.Rect());
    SaveScreen(m_folder, after + L" - closed");
    // A page area of one or two colours suggests a blank or unpainted page rather than its
    // controls.
    const std::set<std::uint32_t> colours(shown.pixels.begin(), shown.pixels.end());
    EXPECT_GE(colours.size(), 3u) << "the page's area shows one or two colours only";
    // If half or more of the page's pixels match the empty client, the display is still showing
    // the main window where the page should be.
    const Likeness empty = Compare(shown, m_emptyClient, shown.rect);
    ASSERT_GT(empty.compared, 0u);
    EXPECT_LT(empty.Fraction(), 0.5) << empty.same << " of " << empty.compared
                                     << " pixels of the page's area show the main window's empty client";
}

std::vector<Window> OnScreenTest::ProgramDialogs() const
{
    std::vector<Window> dialogs;
    // The main window and windows of class #32770, the system dialog class, in the order
    // m_program.Windows() gives them.
    for (const Window& w : m_program.Windows())
        if (w == m_main || _wcsicmp(w.ClassName().c_str(), L"#32770") == 0)
            dialogs.push_back(w);
    return dialogs;
}

std::set<HWND> OnScreenTest::ProgramDialogHandles() const
{
    std::set<HWND> now;
    for (const Window& w : ProgramDialogs())
        now.insert(w.Handle());
    return now;
}

std::wstring OnScreenTest::ShownAt(POINT at, const Window& screen) const
{
    // Matches the display's window at the point to one of the program's windows by display id; a
    // window whose id cannot be read is skipped, and with no match the raw id is returned.
    const std::wstring id = drive::DisplayWindowAt(at);
    for (const Window& w : m_program.Windows()) {
        try {
            if (drive::DisplayWindowOf(w) == id)
                return screen && w == screen ? std::wstring(L"the screen")
                       : w == m_main          ? std::wstring(L"the main window")
                                              : w.Text();
        } catch (const drive::Failure&) {
        }
    }
    return id;
}

std::vector<std::wstring> OnScreenTest::EffectsBehind(const Window& prompt, const std::set<HWND>& before,
                                                      const Window& screen, const TestScreenState& was)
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
        // The first dialog ahead of the prompt in stacking order that covers the prompt's centre
        // is reported as above it.
        for (const Window& w : ProgramDialogs()) {
            if (w == prompt)
                break;
            const RECT rect = w.Rect();
            if (PtInRect(&rect, centre)) {
                above = screen && w == screen ? std::wstring(L"the screen")
                        : w == m_main         ? std::wstring(L"the main window")
                                              : w.Text();
                break;
            }
        }
        // Only asked when the display shows some other window at the centre than the prompt's own.
        const std::wstring shown = drive::DisplayWindowAt(centre) != drive::DisplayWindowOf(prompt)
                                       ? ShownAt(centre, screen)
                                       : std::wstring();
        // Over it in the program's stacking, in front on the display, or both.
        if (!above.empty() && above == shown)
            effects.push_back(above + L" over it");
        else if (!above.empty() || !shown.empty())
            effects.push_back((above.empty() ? L"" : above + L" above it") +
                              (!above.empty() && !shown.empty() ? L", " : L"") +
                              (shown.empty() ? L"" : shown + L" in front on the display"));
    }
    // Any dialog whose handle was not in before counts as opened by the action.
    for (const Window& w : ProgramDialogs())
        if (before.count(w.Handle()) == 0)
            effects.push_back(L"opened '" + PromptName(w) + L"'");
    if (screen) {
        if (screen.Exists())
            TestScreenChanges(was, ReadTestScreen(screen), effects);
        else
            effects.push_back(L"the screen gone");
    }
    // Each fan speed the simulated gauge logged is reported on one line, e.g. "fan 0 40".
    if (m_gauge != nullptr) {
        const std::vector<int> fan = m_gauge->FanLog();
        if (!fan.empty()) {
            std::wstring speeds = L"fan";
            for (int speed : fan)
                speeds += L" " + std::to_wstring(speed);
            effects.push_back(speeds);
        }
    }
    return effects;
}

std::wstring OnScreenTest::LookAt(const Window& prompt, const ScreenArea& before, const Window& screen)
{
    if (!prompt.Exists() || !prompt.IsVisible())
        return L"gone";
    std::vector<std::wstring> seen;
    const RECT client = prompt.ClientRect();
    const std::wstring mine = drive::DisplayWindowOf(prompt);
    const int inset = 6;
    // Five probe points: the client's centre and its four corners moved 6 pixels inward; only the
    // first one covered by another display window is reported.
    const POINT points[] = {{(client.left + client.right) / 2, (client.top + client.bottom) / 2},
                            {client.left + inset, client.top + inset},
                            {client.right - inset, client.top + inset},
                            {client.left + inset, client.bottom - inset},
                            {client.right - inset, client.bottom - inset}};
    for (const POINT& p : points) {
        if (drive::DisplayWindowAt(p) != mine) {
            seen.push_back(ShownAt(p, screen) + L" over it at " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
            break;
        }
    }
    // The picture before, where the prompt stands now.
    ScreenArea earlier = before;
    // The earlier picture is moved to where the prompt's client stands now, so a moved prompt is
    // still compared with its own earlier look.
    OffsetRect(&earlier.rect, client.left - before.rect.left, client.top - before.rect.top);
    const ScreenArea now = StillPicture(client);
    const Likeness likeness = Compare(now, earlier, client);
    // Reported only below 90 percent, rounded to whole percents: a fraction of 0.834 gives 83.4 +
    // 0.5, truncated to "83% as before".
    if (likeness.Fraction() < 0.9)
        seen.push_back(std::to_wstring(static_cast<int>(100.0 * likeness.Fraction() + 0.5)) + L"% as before");
    std::wstring picture;
    for (const std::wstring& s : seen)
        picture += (picture.empty() ? L"" : L"; ") + s;
    return picture;
}

void OnScreenTest::BringBack(const Window& prompt) const
{
    if (!prompt.Exists() || !prompt.IsVisible() || m_program.Top() == prompt)
        return;
    // A failed press or wait is swallowed: bringing the prompt back is attempted, not required.
    try {
        drive::PressOnDisplay(prompt, L"shift");
        drive::WaitUntil([&] { return m_program.Top() == prompt; }, L"the prompt back on top", drive::Ms(3000));
    } catch (const drive::Failure&) {
    }
}

Window OnScreenTest::ClickFileMenu()
{
    const RECT window = m_main.Rect();
    const RECT client = m_main.ClientRect();
    // The menu bar lies just above the client area; "File" is its first item.
    const POINT file{client.left + 12, client.top - GetSystemMetrics(SM_CYMENU) / 2};
    if (file.y <= window.top)
        throw drive::Failure(L"no menu bar above the main window's client area");
    RealClick(file);
    // #32768 is the system class of popup menus, so this waits for the dropped-down File menu.
    return m_program.WaitWindow(Match::Class(L"#32768"));
}

void OnScreenTest::CloseMenu()
{
    // Esc closes the menu, and a second Esc leaves the menu bar, whose item
    // stays highlighted until then.
    const DWORD thread = m_main.ThreadId();
    auto inMenu = [thread] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
    };
    // At most four Esc presses, stopping as soon as no popup remains and the thread is out of menu
    // mode.
    for (int i = 0; i < 4 && (m_program.Find(Match::Class(L"#32768")) || inMenu()); ++i) {
        PostMessageW(m_main.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
        // 0xC0000001 sets the previous-state and transition bits a key-up message carries, with a
        // repeat count of one.
        PostMessageW(m_main.Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
        Pause(200);
    }
    m_program.WaitNoWindow(Match::Class(L"#32768"));
    drive::WaitUntil([&] { return !inMenu(); }, L"the menu bar to be left", drive::Ms(3000));
}

void WaitPlaced(const Window& window)
{
    // Returns once the window's rectangle has stayed the same for 700 ms, once it no longer
    // exists, or quietly at the 5 s deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    RECT last = window.Rect();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!window.Exists())
            return;
        const RECT now = window.Rect();
        if (!::EqualRect(&now, &last)) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(700)) {
            return;
        }
    }
}

}  // namespace walkthrough
