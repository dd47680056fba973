/*
 * Win32 helpers of the walkthrough driver: text forms for failure messages, reads of another
 * process's window classes and texts, enumeration of its windows, and keyboard messages posted
 * straight to a window. Reads go through SendTimeout, so a hung program delays a read by at most
 * kReadTimeoutMs instead of stopping the test. Posted keys carry the lParam a keyboard would give
 * them.
 */
#include "tools/DriverWin32.h"

#include <algorithm>
#include <cstdio>

namespace drive::detail {

namespace {

// The navigation keys of the separate cluster; the extended bit tells them apart from the same
// keys on the number pad.
bool IsExtendedKey(UINT vk)
{
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

LPARAM KeyLParam(UINT vk, bool up)
{
    // Repeat count 1 in the low word, the key's scan code in bits 16-23.
    LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
    if (IsExtendedKey(vk))
        lParam |= LPARAM{1} << 24;
    if (up)
        lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    return lParam;
}

}  // namespace

std::wstring Seconds(std::chrono::milliseconds ms)
{
    wchar_t text[32];
    // 1500 ms reads "1.5 s".
    swprintf(text, 32, L"%.1f s", static_cast<double>(ms.count()) / 1000.0);
    return text;
}

std::wstring Lower(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring WithoutMnemonic(const std::wstring& text)
{
    std::wstring out;
    // "&&A" gives "&A": the first '&' is skipped and the second copied; a lone trailing '&' is
    // dropped.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == L'&')
            continue;
        out += text[i];
    }
    return out;
}


std::wstring Quoted(const std::wstring& text)
{
    std::wstring out = L"\"";
    for (wchar_t ch : text) {
        if (ch == L'\r')
            out += L"\\r";
        else if (ch == L'\n')
            out += L"\\n";
        else
            out += ch;
    }
    return out + L"\"";
}

bool SendTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG gives up at once on a window the system finds hung; SMTO_ERRORONEXIT fails
    // if the program ends meanwhile.
    const LRESULT ok = SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                                           kReadTimeoutMs, &answer);
    result = static_cast<LRESULT>(answer);
    return ok != 0;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

bool IsClass(HWND hwnd, const wchar_t* className)
{
    return lstrcmpiW(ClassOf(hwnd).c_str(), className) == 0;
}

// The text the window's procedure gives (an edit's contents), or without
// an answer the text the system keeps for the window.
bool ReadText(HWND hwnd, std::wstring& text)
{
    LRESULT length = 0;
    // One more character than the length, for the terminating zero.
    if (SendTimeout(hwnd, WM_GETTEXTLENGTH, 0, 0, length) && length >= 0) {
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        LRESULT copied = 0;
        if (SendTimeout(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), copied)) {
            // The copied count is kept within 0 and the length asked for.
            buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
            text = buffer;
            return true;
        }
    }
    wchar_t fallback[1024] = {};
    // This read sends no message, so it cannot wait on the program; texts are cut at 1023
    // characters.
    InternalGetWindowText(hwnd, fallback, 1024);
    text = fallback;
    return false;
}

std::wstring TextOrEmpty(HWND hwnd)
{
    std::wstring text;
    ReadText(hwnd, text);
    return text;
}

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> all;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

std::vector<HWND> TopLevelWindows(DWORD pid)
{
    struct Walk {
        DWORD pid;
        std::vector<HWND> windows;
    } walk{pid, {}};
    // EnumWindows visits every top-level window on the desktop; only those of the process are
    // kept.
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == w->pid)
                w->windows.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    return walk.windows;
}

HWND TopVisibleWindow(DWORD pid)
{
    for (HWND top : TopLevelWindows(pid))
        if (IsWindowVisible(top))
            return top;
    return nullptr;
}

void PostKey(HWND hwnd, UINT vk)
{
    PostMessageW(hwnd, WM_KEYDOWN, vk, KeyLParam(vk, false));
    PostMessageW(hwnd, WM_KEYUP, vk, KeyLParam(vk, true));
}

void PostChars(HWND hwnd, const std::wstring& text)
{
    for (wchar_t ch : text) {
        const wchar_t typed = ch == L'\n' ? L'\r' : ch;
        const SHORT scan = VkKeyScanW(typed);
        // A character no key produces gets virtual key 0, so its scan code is 0 as well.
        const UINT vk = scan == -1 ? 0 : LOBYTE(scan);
        const LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
        // A WM_CHAR alone, without key down or up, so controls that act on those messages see
        // nothing.
        PostMessageW(hwnd, WM_CHAR, typed, lParam);
    }
}

// Where a menu item is: its index among the selectable (non-separator)

}  // namespace drive::detail
