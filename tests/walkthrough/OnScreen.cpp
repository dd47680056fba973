#include "tests/walkthrough/OnScreen.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "tests/walkthrough/Walkthrough.h"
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
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
    const bool copied =
        previous != nullptr && BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    if (copied) {
        GdiFlush();
        const auto* source = static_cast<const std::uint32_t*>(bits);
        area.pixels.assign(source, source + static_cast<size_t>(width) * height);
        for (std::uint32_t& pixel : area.pixels)
            pixel &= 0xFFFFFF;
    }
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

void SaveScreen(const std::wstring& folder, std::wstring name)
{
    for (wchar_t& c : name)
        if (std::wstring(L"<>:\"/\\|?*\r\n").find(c) != std::wstring::npos)
            c = L'-';
    SaveScreenPng(folder + L"\\" + FittedName(folder, name, 4) + L".png");
}

void RealClick(POINT at)
{
    if (!SetCursorPos(at.x, at.y))
        throw drive::Failure(L"the pointer cannot be moved");
    drive::WaitUntil(
        [&] {
            POINT now{};
            return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
        },
        L"the pointer at " + std::to_wstring(at.x) + L"," + std::to_wstring(at.y), drive::Ms(3000));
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
    ScreenArea shown = CaptureScreen(page.Rect());
    for (int i = 0; i < 20; ++i) {
        Pause(100);
        ScreenArea again = CaptureScreen(page.Rect());
        const bool same = again.pixels == shown.pixels;
        shown = std::move(again);
        if (same)
            break;
    }
    SaveScreen(m_folder, after + L" - closed");
    const std::set<std::uint32_t> colours(shown.pixels.begin(), shown.pixels.end());
    EXPECT_GE(colours.size(), 3u) << "the page's area shows one or two colours only";
    const Likeness empty = Compare(shown, m_emptyClient, shown.rect);
    ASSERT_GT(empty.compared, 0u);
    EXPECT_LT(empty.Fraction(), 0.5) << empty.same << " of " << empty.compared
                                     << " pixels of the page's area show the main window's empty client";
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
    for (int i = 0; i < 4 && (m_program.Find(Match::Class(L"#32768")) || inMenu()); ++i) {
        PostMessageW(m_main.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(m_main.Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
        Pause(200);
    }
    m_program.WaitNoWindow(Match::Class(L"#32768"));
    drive::WaitUntil([&] { return !inMenu(); }, L"the menu bar to be left", drive::Ms(3000));
}

void WaitPlaced(const Window& window)
{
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
