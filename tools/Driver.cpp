#include "tools/Driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "tools/WindowCapture.h"

namespace drive {

namespace {

constexpr Ms kPoll{25};
// A read that a busy program does not answer in this time fails; a test
// must not hang on a program that hangs.
constexpr UINT kReadTimeoutMs = 5000;
// Control ids of the common file dialog's file name field: the combo box
// of the Explorer-style dialog and the edit of the old style.
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;

std::wstring Seconds(Ms ms)
{
    wchar_t text[32];
    swprintf(text, 32, L"%.1f s", static_cast<double>(ms.count()) / 1000.0);
    return text;
}

std::wstring Lower(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// "&Save" reads "Save"; "&&" stands for one '&'.
std::wstring WithoutMnemonic(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == L'&')
            continue;
        out += text[i];
    }
    return out;
}

// A menu item's text as a person reads it: no '&', no shortcut after a tab.
std::wstring MenuItemText(const std::wstring& text)
{
    std::wstring out = WithoutMnemonic(text.substr(0, text.find(L'\t')));
    while (!out.empty() && out.back() == L' ')
        out.pop_back();
    return out;
}

bool MenuTextMatches(const std::wstring& itemText, const std::wstring& wanted)
{
    const std::wstring item = MenuItemText(itemText);
    const std::wstring want = MenuItemText(wanted);
    if (item == want)
        return true;
    return item.size() > 3 && item.ends_with(L"...") && item.substr(0, item.size() - 3) == want;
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

std::wstring JoinPath(const std::vector<std::wstring>& path)
{
    std::wstring out;
    for (const std::wstring& part : path)
        out += (out.empty() ? L"" : L" > ") + part;
    return out;
}

bool SendTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    DWORD_PTR answer = 0;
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
    if (SendTimeout(hwnd, WM_GETTEXTLENGTH, 0, 0, length) && length >= 0) {
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        LRESULT copied = 0;
        if (SendTimeout(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), copied)) {
            buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
            text = buffer;
            return true;
        }
    }
    wchar_t fallback[1024] = {};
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
    LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
    if (IsExtendedKey(vk))
        lParam |= LPARAM{1} << 24;
    if (up)
        lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    return lParam;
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
        const UINT vk = scan == -1 ? 0 : LOBYTE(scan);
        const LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
        PostMessageW(hwnd, WM_CHAR, typed, lParam);
    }
}

// Where a menu item is: its index among the selectable (non-separator)
// items at each level, and its command id.
struct MenuPlace {
    std::vector<int> steps;
    int id = 0;
};

// False with the reason in why when the path is not in this menu; the
// menu's own texts are read with GetMenuItemInfo, which works only for a
// menu of the calling process under Wine.
bool FindMenuPlace(HMENU menu, const std::vector<std::wstring>& path, MenuPlace& place, std::wstring& why)
{
    HMENU level = menu;
    for (size_t depth = 0; depth < path.size(); ++depth) {
        const int count = GetMenuItemCount(level);
        if (count < 0) {
            why = L"the menu cannot be read";
            return false;
        }
        int selectable = 0;
        bool found = false;
        std::wstring seen;
        for (int i = 0; i < count && !found; ++i) {
            wchar_t text[256] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
            info.dwTypeData = text;
            info.cch = 255;
            if (!GetMenuItemInfoW(level, static_cast<UINT>(i), TRUE, &info))
                continue;
            if (info.fType & MFT_SEPARATOR)
                continue;
            seen += (seen.empty() ? L"" : L", ") + Quoted(MenuItemText(text));
            if (MenuTextMatches(text, path[depth])) {
                found = true;
                place.steps.push_back(selectable);
                if (depth + 1 == path.size()) {
                    if (info.hSubMenu != nullptr) {
                        why = L"\"" + JoinPath(path) + L"\" opens a submenu; name one of its items";
                        return false;
                    }
                    place.id = static_cast<int>(info.wID);
                } else if (info.hSubMenu == nullptr) {
                    why = L"\"" + path[depth] + L"\" is a command, not a submenu";
                    return false;
                } else {
                    level = info.hSubMenu;
                }
            }
            ++selectable;
        }
        if (!found) {
            const std::vector<std::wstring> above(path.begin(), path.begin() + static_cast<long>(depth));
            why = L"no item \"" + path[depth] + L"\" " + (above.empty() ? L"in the menu bar" : L"under \"" + JoinPath(above) + L"\"") +
                  L"; its items are " + seen;
            return false;
        }
    }
    return true;
}

// The menu resources of an executable file, looked up without running it.
bool FindMenuPlaceInResources(const std::wstring& exe, const std::vector<std::wstring>& path, MenuPlace& place,
                              std::wstring& why)
{
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        why = L"the menu of " + exe + L" cannot be read";
        return false;
    }
    std::vector<std::wstring> names;
    std::vector<WORD> ids;
    struct Names {
        std::vector<std::wstring>* names;
        std::vector<WORD>* ids;
    } collect{&names, &ids};
    EnumResourceNamesW(
        module, reinterpret_cast<LPCWSTR>(RT_MENU),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
            auto* c = reinterpret_cast<Names*>(param);
            if (IS_INTRESOURCE(name))
                c->ids->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
            else
                c->names->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&collect));
    bool found = false;
    why = L"the program's executable has no menu";
    auto tryMenu = [&](LPCWSTR name) {
        HMENU menu = LoadMenuW(module, name);
        if (menu == nullptr)
            return;
        MenuPlace candidate;
        std::wstring reason;
        if (FindMenuPlace(menu, path, candidate, reason)) {
            place = candidate;
            found = true;
        } else {
            why = reason;
        }
        DestroyMenu(menu);
    };
    for (WORD id : ids)
        if (!found)
            tryMenu(MAKEINTRESOURCEW(id));
    for (const std::wstring& name : names)
        if (!found)
            tryMenu(name.c_str());
    FreeLibrary(module);
    return found;
}

std::wstring ExeOfProcess(HANDLE process)
{
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process, 0, path, &size))
        return std::wstring();
    return path;
}

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring QuoteArgument(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    // The rules of CommandLineToArgvW: backslashes before a quote are doubled.
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

// ---------------------------------------------------------------------------

Failure::Failure(const std::wstring& message) : std::runtime_error(Utf8(message)) {}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::wstring WindowsPath(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/')
        return path;
    std::wstring out = L"Z:" + path;
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

void WaitUntil(const std::function<bool()>& pred, const std::wstring& what, Ms timeout,
               const std::function<std::wstring()>& detail)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    for (;;) {
        if (pred())
            return;
        if (GetTickCount64() >= deadline)
            break;
        Sleep(static_cast<DWORD>(kPoll.count()));
    }
    std::wstring message = L"timed out after " + Seconds(timeout) + L" waiting for " + what;
    if (detail)
        message += L"\n" + detail();
    throw Failure(message);
}

UINT KeyFromName(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        UINT vk;
    } keys[] = {
        {L"esc", VK_ESCAPE},       {L"escape", VK_ESCAPE}, {L"enter", VK_RETURN},     {L"return", VK_RETURN},
        {L"tab", VK_TAB},          {L"space", VK_SPACE},   {L"backspace", VK_BACK},   {L"delete", VK_DELETE},
        {L"del", VK_DELETE},       {L"insert", VK_INSERT}, {L"home", VK_HOME},        {L"end", VK_END},
        {L"pageup", VK_PRIOR},     {L"pagedown", VK_NEXT}, {L"up", VK_UP},            {L"down", VK_DOWN},
        {L"left", VK_LEFT},        {L"right", VK_RIGHT},
    };
    const std::wstring lower = Lower(name);
    for (const auto& key : keys)
        if (lower == key.name)
            return key.vk;
    if (lower.size() >= 2 && lower[0] == L'f') {
        const int n = _wtoi(lower.c_str() + 1);
        if (n >= 1 && n <= 12 && lower == L"f" + std::to_wstring(n))
            return VK_F1 + static_cast<UINT>(n - 1);
    }
    if (name.size() == 1 && std::iswalnum(name[0]))
        return static_cast<UINT>(std::towupper(name[0]));
    return 0;
}

// ---------------------------------------------------------------------------
// Match

Match Match::Title(const std::wstring& text)
{
    return Match().AndTitle(text);
}

Match Match::TitleContains(const std::wstring& part)
{
    return Match().AndTitleContains(part);
}

Match Match::Class(const std::wstring& name)
{
    return Match().AndClass(name);
}

Match Match::Id(int controlId)
{
    return Match().AndId(controlId);
}

Match Match::AndTitle(const std::wstring& text) const
{
    Match m = *this;
    m.title = text;
    return m;
}

Match Match::AndTitleContains(const std::wstring& part) const
{
    Match m = *this;
    m.titlePart = part;
    return m;
}

Match Match::AndClass(const std::wstring& name) const
{
    Match m = *this;
    m.className = name;
    return m;
}

Match Match::AndId(int controlId) const
{
    Match m = *this;
    m.id = controlId;
    return m;
}

Match Match::IncludingHidden() const
{
    Match m = *this;
    m.visibleOnly = false;
    return m;
}

bool Match::Matches(HWND hwnd) const
{
    if (visibleOnly && !IsWindowVisible(hwnd))
        return false;
    if (!className.empty() && !IsClass(hwnd, className.c_str()))
        return false;
    if (id != -1 && GetDlgCtrlID(hwnd) != id)
        return false;
    if (title.empty() && titlePart.empty())
        return true;
    const std::wstring text = WithoutMnemonic(TextOrEmpty(hwnd));
    if (!title.empty() && text != WithoutMnemonic(title))
        return false;
    return titlePart.empty() || Lower(text).find(Lower(WithoutMnemonic(titlePart))) != std::wstring::npos;
}

std::wstring Match::Describe() const
{
    std::wstring out;
    auto add = [&out](const std::wstring& part) { out += (out.empty() ? L"" : L", ") + part; };
    if (!className.empty())
        add(L"class " + className);
    if (id != -1)
        add(L"id " + std::to_wstring(id));
    if (!title.empty())
        add(L"text " + Quoted(title));
    if (!titlePart.empty())
        add(L"text containing " + Quoted(titlePart));
    if (out.empty())
        out = L"any";
    return (visibleOnly ? L"a visible window (" : L"a window (") + out + L")";
}

// ---------------------------------------------------------------------------
// Window

Window::Window(HWND hwnd, Ms timeout) : m_hwnd(hwnd), m_timeout(timeout) {}

bool Window::Exists() const
{
    return m_hwnd != nullptr && IsWindow(m_hwnd);
}

std::wstring Window::Text() const
{
    if (!Exists())
        throw Failure(L"cannot read the text of " + Describe() + L": the window has gone");
    std::wstring text;
    if (!ReadText(m_hwnd, text))
        throw Failure(L"no answer within " + Seconds(Ms(kReadTimeoutMs)) + L" reading the text of " + Describe() +
                      L" (the program is busy or hangs)");
    return text;
}

std::wstring Window::ClassName() const
{
    return ClassOf(m_hwnd);
}

int Window::Id() const
{
    return GetDlgCtrlID(m_hwnd);
}

bool Window::IsVisible() const
{
    return Exists() && IsWindowVisible(m_hwnd);
}

bool Window::IsEnabled() const
{
    return Exists() && IsWindowEnabled(m_hwnd);
}

int Window::CheckState() const
{
    LRESULT state = 0;
    if (!SendTimeout(m_hwnd, BM_GETCHECK, 0, 0, state))
        throw Failure(L"no answer reading the check state of " + Describe());
    return static_cast<int>(state);
}

RECT Window::Rect() const
{
    RECT rc{};
    GetWindowRect(m_hwnd, &rc);
    return rc;
}

RECT Window::ClientRect() const
{
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

Window Window::Parent() const
{
    return Window(GetAncestor(m_hwnd, GA_PARENT) == GetDesktopWindow() ? nullptr : GetAncestor(m_hwnd, GA_PARENT),
                  m_timeout);
}

Window Window::Owner() const
{
    return Window(GetWindow(m_hwnd, GW_OWNER), m_timeout);
}

Window Window::TopLevel() const
{
    return Window(GetAncestor(m_hwnd, GA_ROOT), m_timeout);
}

DWORD Window::ProcessId() const
{
    DWORD pid = 0;
    GetWindowThreadProcessId(m_hwnd, &pid);
    return pid;
}

DWORD Window::ThreadId() const
{
    return GetWindowThreadProcessId(m_hwnd, nullptr);
}

std::wstring Window::Describe() const
{
    if (m_hwnd == nullptr)
        return L"(no window)";
    if (!IsWindow(m_hwnd))
        return L"(a window that has gone)";
    if (!(GetWindowLongW(m_hwnd, GWL_STYLE) & WS_CHILD))
        return ClassName() + L" " + Quoted(TextOrEmpty(m_hwnd));
    // A field is named by its id: its text is what was typed.
    std::wstring out = ClassName();
    if (!IsClass(m_hwnd, L"Edit") && !IsClass(m_hwnd, L"ComboBox"))
        out += L" " + Quoted(TextOrEmpty(m_hwnd));
    out += L" (id " + std::to_wstring(Id()) + L")";
    return out + L" in " + Quoted(TextOrEmpty(GetAncestor(m_hwnd, GA_ROOT)));
}

std::wstring Window::Listing() const
{
    auto line = [](HWND hwnd, int depth) {
        const RECT rc = Window(hwnd).Rect();
        std::wstring out(static_cast<size_t>(depth) * 2, L' ');
        out += ClassOf(hwnd);
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
            out += L" id=" + std::to_wstring(GetDlgCtrlID(hwnd));
        out += L" " + Quoted(TextOrEmpty(hwnd));
        if (!IsWindowVisible(hwnd))
            out += L" hidden";
        if (!IsWindowEnabled(hwnd))
            out += L" disabled";
        if (IsClass(hwnd, L"Button")) {
            LRESULT state = 0;
            if (SendTimeout(hwnd, BM_GETCHECK, 0, 0, state) && state == BST_CHECKED)
                out += L" checked";
        }
        wchar_t geometry[64];
        swprintf(geometry, 64, L" %ldx%ld+%ld+%ld", rc.right - rc.left, rc.bottom - rc.top, rc.left, rc.top);
        return out + geometry + L"\n";
    };
    if (!Exists())
        return Describe() + L"\n";
    std::wstring out = line(m_hwnd, 0);
    for (HWND child : Descendants(m_hwnd)) {
        int depth = 0;
        for (HWND up = child; up != nullptr && up != m_hwnd; up = GetAncestor(up, GA_PARENT))
            ++depth;
        out += line(child, depth);
    }
    return out;
}

std::vector<Window> Window::Children(const Match& match) const
{
    std::vector<Window> out;
    if (!Exists())
        return out;
    for (HWND hwnd : Descendants(m_hwnd))
        if (match.Matches(hwnd))
            out.emplace_back(hwnd, m_timeout);
    return out;
}

Window Window::Find(const Match& match) const
{
    if (!Exists())
        return Window();
    for (HWND hwnd : Descendants(m_hwnd))
        if (match.Matches(hwnd))
            return Window(hwnd, m_timeout);
    return Window();
}

Window Window::Child(int id) const
{
    if (!Exists())
        throw Failure(L"no control with id " + std::to_wstring(id) + L": " + Describe());
    // A direct child first; among deeper ones with the same id a visible one.
    if (HWND direct = GetDlgItem(m_hwnd, id))
        return Window(direct, m_timeout);
    Window hidden;
    for (HWND hwnd : Descendants(m_hwnd)) {
        if (GetDlgCtrlID(hwnd) != id)
            continue;
        if (IsWindowVisible(hwnd))
            return Window(hwnd, m_timeout);
        if (!hidden)
            hidden = Window(hwnd, m_timeout);
    }
    if (hidden)
        return hidden;
    throw Failure(L"no control with id " + std::to_wstring(id) + L" in " + Describe() + L"; it has:\n" + Listing());
}

Window Window::Child(const std::wstring& text, const std::wstring& className) const
{
    Window found = Find(Match::Title(text).AndClass(className));
    if (!found)
        throw Failure(L"no visible control " + (className.empty() ? L"" : className + L" ") + L"with the text " +
                      Quoted(text) + L" in " + Describe() + L"; it has:\n" + Listing());
    return found;
}

Window Window::WaitChild(const Match& match) const
{
    Window found;
    WaitUntil([&] { return (found = Find(match)).Exists(); }, match.Describe() + L" in " + Describe(), m_timeout,
              [this] { return L"it has:\n" + Listing(); });
    return found;
}

std::wstring Window::StaticTexts() const
{
    std::wstring out;
    for (const Window& w : Children(Match::Class(L"Static"))) {
        const LONG type = GetWindowLongW(w.Handle(), GWL_STYLE) & SS_TYPEMASK;
        if (type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE || type == SS_OWNERDRAW)
            continue;
        const std::wstring text = TextOrEmpty(w.Handle());
        if (!text.empty())
            out += (out.empty() ? L"" : L"\n") + text;
    }
    return out;
}

// --- Combo and list boxes.

namespace {
struct ListMessages {
    UINT count, textLength, text, getSel, setSel;
    WORD selChange;
};

bool ListMessagesOf(HWND hwnd, ListMessages& m)
{
    if (IsClass(hwnd, L"ComboBox")) {
        m = {CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETCURSEL, CB_SETCURSEL, CBN_SELCHANGE};
        return true;
    }
    if (IsClass(hwnd, L"ListBox") || IsClass(hwnd, L"ComboLBox")) {
        m = {LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETCURSEL, LB_SETCURSEL, LBN_SELCHANGE};
        return true;
    }
    return false;
}
}  // namespace

std::vector<std::wstring> Window::Items() const
{
    ListMessages m{};
    if (!ListMessagesOf(m_hwnd, m))
        throw Failure(Describe() + L" is no combo box or list box");
    LRESULT count = 0;
    if (!SendTimeout(m_hwnd, m.count, 0, 0, count) || count < 0)
        throw Failure(L"no answer reading the items of " + Describe());
    std::vector<std::wstring> items;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = 0;
        if (!SendTimeout(m_hwnd, m.textLength, static_cast<WPARAM>(i), 0, length) || length < 0)
            throw Failure(L"no answer reading item " + std::to_wstring(i) + L" of " + Describe());
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        LRESULT copied = 0;
        if (!SendTimeout(m_hwnd, m.text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()), copied))
            throw Failure(L"no answer reading item " + std::to_wstring(i) + L" of " + Describe());
        text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
        items.push_back(text);
    }
    return items;
}

int Window::SelectedIndex() const
{
    ListMessages m{};
    if (!ListMessagesOf(m_hwnd, m))
        throw Failure(Describe() + L" is no combo box or list box");
    LRESULT index = 0;
    if (!SendTimeout(m_hwnd, m.getSel, 0, 0, index))
        throw Failure(L"no answer reading the selection of " + Describe());
    return static_cast<int>(index);
}

std::wstring Window::SelectedText() const
{
    const int index = SelectedIndex();
    const std::vector<std::wstring> items = Items();
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)]
                                                                  : std::wstring();
}

void Window::Select(const std::wstring& itemText) const
{
    const std::vector<std::wstring> items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == itemText) {
            SelectIndex(static_cast<int>(i));
            return;
        }
    }
    std::wstring list;
    for (const std::wstring& item : items)
        list += (list.empty() ? L"" : L", ") + Quoted(item);
    throw Failure(L"no item " + Quoted(itemText) + L" in " + Describe() + L"; its items are " + list);
}

void Window::SelectIndex(int index) const
{
    RequireUsable(L"select item " + std::to_wstring(index) + L" in");
    ListMessages m{};
    if (!ListMessagesOf(m_hwnd, m))
        throw Failure(Describe() + L" is no combo box or list box");
    const LONG style = GetWindowLongW(m_hwnd, GWL_STYLE);
    const bool isList = m.setSel == LB_SETCURSEL;
    const bool multiple = isList && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
    LRESULT result = 0;
    bool answered = false;
    if (multiple) {
        answered = SendTimeout(m_hwnd, LB_SETSEL, FALSE, -1, result) &&
                   SendTimeout(m_hwnd, LB_SETSEL, TRUE, index, result);
    } else {
        answered = SendTimeout(m_hwnd, m.setSel, static_cast<WPARAM>(index), 0, result);
    }
    if (!answered || result == (isList ? LB_ERR : CB_ERR))
        throw Failure(L"could not select item " + std::to_wstring(index) + L" in " + Describe());
    // A list box tells its parent only with LBS_NOTIFY; a combo box always.
    if (isList && !(style & LBS_NOTIFY))
        return;
    HWND parent = GetParent(m_hwnd);
    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hwnd), m.selChange), reinterpret_cast<LPARAM>(m_hwnd));
}

// --- Actions.

void Window::RequireUsable(const std::wstring& action) const
{
    if (!Exists())
        throw Failure(L"cannot " + action + L" " + Describe());
    if (!IsWindowVisible(m_hwnd))
        throw Failure(L"cannot " + action + L" " + Describe() + L": it is not visible");
    for (HWND up = m_hwnd; up != nullptr; up = GetAncestor(up, GA_PARENT)) {
        if (up == GetDesktopWindow())
            break;
        if (!IsWindowEnabled(up)) {
            std::wstring why = up == m_hwnd ? L"it is disabled" : Window(up).Describe() + L" is disabled";
            throw Failure(L"cannot " + action + L" " + Describe() + L": " + why);
        }
    }
}

void Window::PostClick(int x, int y, bool doubleClick) const
{
    // What the mouse would hit there: another window of the program on top
    // takes the click.
    POINT screen{x, y};
    ClientToScreen(m_hwnd, &screen);
    HWND hit = WindowFromPoint(screen);
    if (hit != nullptr) {
        HWND hitRoot = GetAncestor(hit, GA_ROOT);
        HWND ownRoot = GetAncestor(m_hwnd, GA_ROOT);
        DWORD hitPid = 0;
        GetWindowThreadProcessId(hit, &hitPid);
        if (hitRoot != ownRoot && hitPid == ProcessId())
            throw Failure(L"cannot click " + Describe() + L": " + Window(hitRoot).Describe() + L" covers it");
    }
    const LPARAM point = MAKELPARAM(x, y);
    PostMessageW(m_hwnd, WM_MOUSEMOVE, 0, point);
    PostMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(m_hwnd, WM_LBUTTONUP, 0, point);
    if (doubleClick) {
        const bool dblClks = (GetClassLongPtrW(m_hwnd, GCL_STYLE) & CS_DBLCLKS) != 0;
        PostMessageW(m_hwnd, dblClks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(m_hwnd, WM_LBUTTONUP, 0, point);
    }
}

void Window::Click() const
{
    RequireUsable(L"click");
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    PostClick((rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2, false);
}

void Window::ClickAt(int x, int y) const
{
    RequireUsable(L"click");
    PostClick(x, y, false);
}

void Window::DoubleClickAt(int x, int y) const
{
    RequireUsable(L"double-click");
    PostClick(x, y, true);
}

void Window::SetChecked(bool checked) const
{
    if (IsChecked() != checked)
        Click();
}

void Window::TypeUnchecked(const std::wstring& text) const
{
    // A combo box with an edit field is typed into through the field.
    if (IsClass(m_hwnd, L"ComboBox")) {
        if (Window field = Find(Match::Class(L"Edit"))) {
            field.TypeUnchecked(text);
            return;
        }
    }
    Click();
    const DWORD thread = ThreadId();
    auto focus = [thread] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
    };
    WaitUntil([&] { return focus() == m_hwnd; }, L"the focus on " + Describe() + L" after a click into it", m_timeout,
              [&] { return L"the focus is on " + Window(focus()).Describe(); });
    PostMessageW(m_hwnd, EM_SETSEL, 0, -1);
    PostChars(m_hwnd, text);
}

std::wstring Window::ReadBackText() const
{
    if (IsClass(m_hwnd, L"ComboBox"))
        if (Window field = Find(Match::Class(L"Edit")))
            return field.Text();
    return Text();
}

namespace {
HWND TopVisibleWindow(DWORD pid)
{
    for (HWND top : TopLevelWindows(pid))
        if (IsWindowVisible(top))
            return top;
    return nullptr;
}
}  // namespace

void Window::Type(const std::wstring& text) const
{
    const DWORD pid = ProcessId();
    const HWND topBefore = TopVisibleWindow(pid);
    TypeUnchecked(text);
    std::wstring expected;
    for (wchar_t ch : text)
        expected += ch == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, ch);
    const HWND root = GetAncestor(m_hwnd, GA_ROOT);
    std::wstring actual;
    WaitUntil(
        [&] {
            actual = ReadBackText();
            if (actual == expected)
                return true;
            // A window that comes up over the field (the program's answer
            // to what was typed) ends the wait at once.
            const HWND top = TopVisibleWindow(pid);
            if (top != nullptr && top != topBefore && top != root)
                throw Failure(L"typing " + Quoted(text) + L" into " + Describe() + L" brought up " +
                              Window(top).Describe() + L" reading " + Quoted(Window(top).StaticTexts()) +
                              L"; the field reads " + Quoted(actual));
            return false;
        },
        L"the text typed into " + Describe() + L" to read " + Quoted(expected), m_timeout,
        [&] { return L"it reads " + Quoted(actual); });
}

void Window::Chars(const std::wstring& text) const
{
    if (!Exists())
        throw Failure(L"cannot type into " + Describe());
    PostChars(m_hwnd, text);
}

void Window::Key(UINT vk) const
{
    if (!Exists())
        throw Failure(L"cannot press a key in " + Describe());
    PostKey(m_hwnd, vk);
}

void Window::PostCommand(int id) const
{
    if (!Exists())
        throw Failure(L"cannot send command " + std::to_wstring(id) + L" to " + Describe());
    PostMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void Window::Close() const
{
    if (!Exists())
        throw Failure(L"cannot close " + Describe());
    PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

void Window::SetText(const std::wstring& text) const
{
    LRESULT result = 0;
    if (!Exists() || !SendTimeout(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), result))
        throw Failure(L"could not set the text of " + Describe());
}

void Window::WaitText(const std::wstring& expected) const
{
    std::wstring actual;
    WaitUntil([&] { return (actual = TextOrEmpty(m_hwnd)) == expected; },
              Describe() + L" to read " + Quoted(expected), m_timeout, [&] { return L"it reads " + Quoted(actual); });
}

void Window::WaitTextContains(const std::wstring& part) const
{
    std::wstring actual;
    WaitUntil([&] { return (actual = TextOrEmpty(m_hwnd)).find(part) != std::wstring::npos; },
              Describe() + L" to contain " + Quoted(part), m_timeout, [&] { return L"it reads " + Quoted(actual); });
}

void Window::WaitEnabled(bool enabled) const
{
    WaitUntil([&] { return IsEnabled() == enabled; }, Describe() + (enabled ? L" to be enabled" : L" to be disabled"),
              m_timeout);
}

void Window::WaitVisible(bool visible) const
{
    WaitUntil([&] { return IsVisible() == visible; }, Describe() + (visible ? L" to show" : L" to hide"), m_timeout);
}

void Window::WaitGone() const
{
    const std::wstring what = Describe();
    WaitUntil([&] { return !Exists() || !IsWindowVisible(m_hwnd); }, what + L" to close", m_timeout);
}

void Window::Shot(const std::wstring& pngPath) const
{
    if (!Exists())
        throw Failure(L"cannot take a picture of " + Describe());
    switch (SaveWindowPng(m_hwnd, pngPath)) {
    case CaptureResult::kSaved:
        return;
    case CaptureResult::kCaptureFailed:
        throw Failure(L"could not copy " + Describe() +
                      L" (under Wine's null graphics driver another process's windows have no pixels)");
    case CaptureResult::kSaveFailed:
        throw Failure(L"could not save " + pngPath);
    }
}

// ---------------------------------------------------------------------------
// Message

void Message::Answer(const std::wstring& buttonText) const
{
    const std::wstring wanted = WithoutMnemonic(buttonText);
    for (const Window& button : window.Children(Match::Class(L"Button"))) {
        if (WithoutMnemonic(TextOrEmpty(button.Handle())) == wanted && button.IsEnabled()) {
            button.Click();
            window.WaitGone();
            return;
        }
    }
    throw Failure(L"no button " + Quoted(buttonText) + L" in " + Describe());
}

std::wstring Message::Describe() const
{
    std::wstring list;
    for (const std::wstring& button : buttons)
        list += (list.empty() ? L"" : L", ") + Quoted(button);
    return L"the message " + Quoted(title) + L" reading " + Quoted(text) + L" with the buttons " + list;
}

// ---------------------------------------------------------------------------
// Program

Program::~Program()
{
    if (m_owned)
        Kill();
    Release();
}

void Program::Release()
{
    if (m_input != nullptr)
        CloseHandle(m_input);
    if (m_process != nullptr)
        CloseHandle(m_process);
    m_input = nullptr;
    m_process = nullptr;
}

void Program::Start(const std::wstring& exe, const std::vector<std::wstring>& args, const std::wstring& workingFolder,
                    const StartIo& io)
{
    if (m_owned)
        Kill();
    Release();
    std::wstring commandLine = QuoteArgument(exe);
    for (const std::wstring& arg : args)
        commandLine += L" " + QuoteArgument(arg);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead = nullptr;
    HANDLE output = nullptr;
    const bool redirect = io.inputPipe || !io.outputFile.empty();
    if (redirect) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        if (io.inputPipe) {
            if (!CreatePipe(&inputRead, &m_input, &inherit, 0))
                throw Failure(L"could not make an input pipe for " + exe);
            SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
            startup.hStdInput = inputRead;
        }
        if (!io.outputFile.empty()) {
            output = CreateFileW(io.outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (output == INVALID_HANDLE_VALUE)
                throw Failure(L"could not make the output file " + io.outputFile);
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
    }
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, redirect ? TRUE : FALSE, 0,
                                       nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info);
    const DWORD error = GetLastError();
    if (inputRead != nullptr)
        CloseHandle(inputRead);
    if (output != nullptr)
        CloseHandle(output);
    if (!started)
        throw Failure(L"could not start " + commandLine + L" (error " + std::to_wstring(error) + L")");
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_pid = info.dwProcessId;
    m_exe = exe;
    m_outputFile = io.outputFile;
    m_owned = true;
}

void Program::Attach(DWORD pid)
{
    if (m_owned)
        Kill();
    Release();
    m_process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (m_process == nullptr)
        throw Failure(L"no process " + std::to_wstring(pid));
    m_pid = pid;
    m_exe = ExeOfProcess(m_process);
    m_outputFile.clear();
    m_owned = false;
}

void Program::AttachByName(const std::wstring& exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        throw Failure(L"cannot list the processes");
    std::vector<DWORD> pids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(FileNameOf(entry.szExeFile).c_str(), exeName.c_str()) == 0)
            pids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    if (pids.empty())
        throw Failure(L"no process " + exeName + L" is running");
    for (DWORD pid : pids) {
        for (HWND hwnd : TopLevelWindows(pid)) {
            if (IsWindowVisible(hwnd)) {
                Attach(pid);
                return;
            }
        }
    }
    Attach(pids.front());
}

bool Program::IsRunning() const
{
    return m_process != nullptr && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

DWORD Program::WaitExit(Ms timeout) const
{
    if (m_process == nullptr)
        throw Failure(L"no program to wait for");
    if (WaitForSingleObject(m_process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        throw Failure(L"timed out after " + Seconds(timeout) + L" waiting for " + Describe() + L" to end\n" +
                      Listing());
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return code;
}

void Program::Kill()
{
    if (IsRunning()) {
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 5000);
    }
}

std::wstring Program::Describe() const
{
    return (m_exe.empty() ? L"the program" : FileNameOf(m_exe)) + L" (process " + std::to_wstring(m_pid) + L")";
}

void Program::WriteInput(const std::string& line) const
{
    if (m_input == nullptr)
        throw Failure(L"no input pipe to " + Describe());
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!WriteFile(m_input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written != text.size())
        throw Failure(L"could not write to " + Describe());
}

void Program::CloseInput()
{
    if (m_input != nullptr)
        CloseHandle(m_input);
    m_input = nullptr;
}

std::string Program::Output() const
{
    if (m_outputFile.empty())
        throw Failure(L"the output of " + Describe() + L" goes to no file");
    HANDLE file = CreateFileW(m_outputFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void Program::WaitOutput(const std::string& part) const
{
    std::string output;
    WaitUntil(
        [&] {
            output = Output();
            if (output.find(part) != std::string::npos)
                return true;
            if (!IsRunning())
                throw Failure(Describe() + L" ended while waiting for " + Wide(part) + L" in its output:\n" +
                              Wide(output));
            return false;
        },
        Wide(part) + L" in the output of " + Describe(), m_timeout, [&] { return L"its output:\n" + Wide(output); });
}

// --- Windows.

std::vector<Window> Program::Windows(const Match& match) const
{
    std::vector<Window> out;
    for (HWND hwnd : TopLevelWindows(m_pid))
        if (match.Matches(hwnd))
            out.emplace_back(hwnd, m_timeout);
    return out;
}

Window Program::Find(const Match& match) const
{
    for (HWND hwnd : TopLevelWindows(m_pid))
        if (match.Matches(hwnd))
            return Window(hwnd, m_timeout);
    return Window();
}

std::wstring Program::Listing(bool controls) const
{
    std::wstring out;
    for (HWND hwnd : TopLevelWindows(m_pid)) {
        if (!IsWindowVisible(hwnd))
            continue;
        const Window w(hwnd, m_timeout);
        if (controls) {
            out += w.Listing();
        } else {
            const RECT rc = w.Rect();
            wchar_t geometry[64];
            swprintf(geometry, 64, L" %ldx%ld+%ld+%ld", rc.right - rc.left, rc.bottom - rc.top, rc.left, rc.top);
            out += w.ClassName() + L" " + Quoted(TextOrEmpty(hwnd)) + (IsWindowEnabled(hwnd) ? L"" : L" disabled") +
                   geometry + L"\n";
        }
    }
    return out.empty() ? L"(no visible windows)\n" : out;
}

std::wstring Program::WindowsNow() const
{
    return Describe() + L" has these windows, topmost first:\n" + Listing(false);
}

Window Program::WaitFor(const std::wstring& what, const std::function<Window()>& find) const
{
    Window found;
    WaitUntil(
        [&] {
            found = find();
            if (found)
                return true;
            if (!IsRunning())
                throw Failure(Describe() + L" ended while waiting for " + what);
            return false;
        },
        what, m_timeout, [this] { return WindowsNow(); });
    return found;
}

Window Program::WaitWindow(const Match& match) const
{
    return WaitFor(match.Describe() + L" of " + Describe(), [&] { return Find(match); });
}

void Program::WaitNoWindow(const Match& match) const
{
    WaitUntil([&] { return !Find(match); }, L"no more " + match.Describe() + L" of " + Describe(), m_timeout,
              [this] { return WindowsNow(); });
}

Window Program::MainWindow() const
{
    for (HWND hwnd : TopLevelWindows(m_pid))
        if (IsWindowVisible(hwnd) && GetMenu(hwnd) != nullptr)
            return Window(hwnd, m_timeout);
    return Window();
}

Window Program::WaitMainWindow() const
{
    return WaitFor(L"the main window (with a menu bar) of " + Describe(), [this] { return MainWindow(); });
}

Window Program::Top() const
{
    return Find(Match{});
}

Window Program::Foreground() const
{
    HWND hwnd = GetForegroundWindow();
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == m_pid ? Window(hwnd, m_timeout) : Window();
}

bool Program::IsAbove(const Window& a, const Window& b) const
{
    for (HWND hwnd : TopLevelWindows(m_pid)) {
        if (hwnd == a.Handle())
            return true;
        if (hwnd == b.Handle())
            return false;
    }
    throw Failure(L"neither " + a.Describe() + L" nor " + b.Describe() + L" is a top-level window of " + Describe());
}

Window Program::Focus() const
{
    Window top = Top();
    if (!top)
        throw Failure(Describe() + L" has no visible window to type into");
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(top.ThreadId(), &info))
        return top;
    if (info.hwndFocus != nullptr)
        return Window(info.hwndFocus, m_timeout);
    return Window(info.hwndActive != nullptr ? info.hwndActive : top.Handle(), m_timeout);
}

// --- Input.

namespace {
MenuPlace LocateMenuItem(const Window& frame, const std::wstring& exe, const std::vector<std::wstring>& path)
{
    if (path.empty())
        throw Failure(L"an empty menu path");
    MenuPlace place;
    std::wstring why;
    // The live menu where it can be read (on Windows); else the menu the
    // executable's resources hold, whose positions the program keeps (it
    // only appends items and changes texts).
    HMENU live = GetMenu(frame.Handle());
    if (live != nullptr && GetMenuItemCount(live) >= 0) {
        if (FindMenuPlace(live, path, place, why))
            return place;
    } else if (FindMenuPlaceInResources(exe, path, place, why)) {
        return place;
    }
    throw Failure(L"no menu item " + JoinPath(path) + L" in " + frame.Describe() + L": " + why);
}
}  // namespace

int Program::MenuId(const std::vector<std::wstring>& path) const
{
    return LocateMenuItem(WaitMainWindow(), m_exe, path).id;
}

void Program::Menu(const std::vector<std::wstring>& path) const
{
    const Window frame = WaitMainWindow();
    const MenuPlace place = LocateMenuItem(frame, m_exe, path);
    if (!frame.IsEnabled())
        throw Failure(L"cannot open the menu " + JoinPath(path) + L": " + frame.Describe() +
                      L" is disabled\n" + WindowsNow());
    const HWND hwnd = frame.Handle();
    // The keyboard's way into the menu bar: its first item is selected,
    // Right moves along the bar, Down opens a menu with its first item
    // selected, Down moves on (over separators), Right opens a submenu and
    // Enter runs the item.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    for (int i = 0; i < place.steps[0]; ++i)
        PostKey(hwnd, VK_RIGHT);
    PostKey(hwnd, VK_DOWN);
    for (size_t level = 1; level < place.steps.size(); ++level) {
        for (int i = 0; i < place.steps[level]; ++i)
            PostKey(hwnd, VK_DOWN);
        if (level + 1 < place.steps.size())
            PostKey(hwnd, VK_RIGHT);
    }
    PostKey(hwnd, VK_RETURN);
    // Later input must not reach the menu loop.
    WaitUntil([this] { return !Find(Match::Class(L"#32768")); },
              L"the menu " + JoinPath(path) + L" to close", m_timeout, [this] { return WindowsNow(); });
}

void Program::Key(UINT vk) const
{
    Focus().Key(vk);
}

void Program::Chars(const std::wstring& text) const
{
    Focus().Chars(text);
}

// --- Dialogs.

namespace {
// Topmost first: a dialog window the user can work now. A modal dialog
// disables its owner; one without owner counts when nothing is above it.
Window ActiveDialog(const std::vector<Window>& windows)
{
    bool first = true;
    for (const Window& w : windows) {
        const bool candidate = IsClass(w.Handle(), L"#32770") && w.IsEnabled();
        if (candidate) {
            const Window owner = w.Owner();
            if ((owner && !owner.IsEnabled()) || (!owner && first))
                return w;
        }
        first = false;
    }
    return Window();
}

Message ReadMessage(const Window& box)
{
    Message m;
    m.window = box;
    m.title = TextOrEmpty(box.Handle());
    m.text = box.StaticTexts();
    for (const Window& button : box.Children(Match::Class(L"Button"))) {
        const LONG type = GetWindowLongW(button.Handle(), GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_GROUPBOX || !button.IsEnabled())
            continue;
        m.buttons.push_back(WithoutMnemonic(TextOrEmpty(button.Handle())));
    }
    return m;
}
}  // namespace

Window Program::WaitDialog() const
{
    return WaitFor(L"a dialog of " + Describe() + L" waiting for an answer", [this] { return ActiveDialog(Windows()); });
}

Message Program::WaitMessage(const std::wstring& textPart) const
{
    Message message;
    const std::wstring what = L"a message" + (textPart.empty() ? L"" : L" containing " + Quoted(textPart)) +
                              L" from " + Describe();
    WaitFor(what, [&] {
        const Window box = ActiveDialog(Windows());
        if (!box)
            return Window();
        message = ReadMessage(box);
        if (message.text.empty() || message.text.find(textPart) == std::wstring::npos)
            return Window();
        return box;
    });
    return message;
}

void Program::ChooseFile(const std::wstring& path, bool replace) const
{
    // The field is an edit: inside the combo box (inside a ComboBoxEx32
    // under Wine) that carry the same id, or on its own.
    auto fileNameField = [](const Window& dialog) {
        for (int id : {kFileNameCombo, kFileNameEdit})
            if (Window field = dialog.Find(Match::Id(id).AndClass(L"Edit")))
                return field;
        return Window();
    };
    const Window dialog = WaitFor(L"a file dialog of " + Describe(), [&] {
        const Window active = ActiveDialog(Windows());
        return active && fileNameField(active) ? active : Window();
    });
    fileNameField(dialog).Type(path);
    dialog.Click(IDOK);
    // The dialog closes, or asks first (whether to replace the file, or
    // about a name it cannot take).
    WaitFor(L"the file dialog to take " + Quoted(path), [&] {
        if (!dialog.Exists() || !dialog.IsVisible())
            return dialog;
        const Window active = ActiveDialog(Windows());
        if (!active || active == dialog || active.Owner() != dialog)
            return Window();
        const Message question = ReadMessage(active);
        if (question.text.find(L"exist") == std::wstring::npos || question.text.find(L"replace") == std::wstring::npos)
            throw Failure(L"the file dialog did not take " + Quoted(path) + L": " + question.Describe());
        if (!replace)
            throw Failure(L"the file dialog asks whether to replace " + Quoted(path) + L": " + question.Describe());
        question.Answer(L"Yes");
        return Window();
    });
}

}  // namespace drive
