/*
 * Drives the windows of another program for tests. Match describes a window by class, control id,
 * text and visibility, and Window pairs a handle with a timeout to read, find, click, type into,
 * select in, move and wait on windows. Most actions post messages and then poll through WaitUntil
 * every kPoll until the window shows the expected state. When the time runs out they throw
 * Failure, whose text names the window and often lists its controls. Text passes between UTF-16
 * and UTF-8 through Utf8 and Wide, because Failure carries UTF-8 in std::runtime_error.
 */
#include "tools/Driver.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "tools/DriverWin32.h"
#include "tools/WindowCapture.h"

namespace drive {

using namespace detail;

namespace {
// The pause between two checks in WaitUntil and in PostClick's wait; a 1000 ms timeout therefore
// checks about 40 times.
constexpr Ms kPoll{25};
}  // namespace

// ---------------------------------------------------------------------------

Failure::Failure(const std::wstring& message) : std::runtime_error(Utf8(message)) {}

std::string Utf8(const std::wstring& text)
{
    // A zero length would make the conversion call fail, so empty text returns at once.
    if (text.empty())
        return std::string();
    // The first call, with no buffer, only measures; the second fills a string of exactly that
    // many bytes. Lengths are passed explicitly, so no terminating zero ends up in the string
    // (L"Pa" gives n = 2).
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
    // Same two-pass scheme as Utf8: measure in UTF-16 units, then convert into a string of that
    // size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::wstring WindowsPath(const std::wstring& path)
{
    // Only a path from the root is rewritten: "/tmp/a.png" becomes "Z:\tmp\a.png"; relative, drive
    // and empty paths come back unchanged.
    if (path.empty() || path[0] != L'/')
        return path;
    std::wstring out = L"Z:" + path;
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

void WaitUntil(const std::function<bool()>& pred, const std::wstring& what, Ms timeout,
               const std::function<std::wstring()>& detail)
{
    // The predicate is tested before the deadline, so a state that already holds returns without
    // sleeping, and a zero timeout still tests once. Exceptions thrown by the predicate pass
    // straight through, which Type relies on.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    for (;;) {
        if (pred())
            return;
        if (GetTickCount64() >= deadline)
            break;
        Sleep(static_cast<DWORD>(kPoll.count()));
    }
    std::wstring message = L"timed out after " + Seconds(timeout) + L" waiting for " + what;
    // detail runs only on failure, so it reports the state at the moment of the timeout.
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
    // Named keys are matched case-insensitively; "Esc", "ESC" and "esc" all give VK_ESCAPE.
    const std::wstring lower = Lower(name);
    for (const auto& key : keys)
        if (lower == key.name)
            return key.vk;
    if (lower.size() >= 2 && lower[0] == L'f') {
        const int n = _wtoi(lower.c_str() + 1);
        // Rebuilding "f" + n rejects forms that _wtoi would accept, such as "f01" or "f1x"; "f12"
        // gives VK_F1 + 11.
        if (n >= 1 && n <= 12 && lower == L"f" + std::to_wstring(n))
            return VK_F1 + static_cast<UINT>(n - 1);
    }
    // A single letter or digit maps to its upper-case character, which is its virtual-key code for
    // A-Z and 0-9: "q" gives 'Q'. An unknown name gives 0.
    if (name.size() == 1 && std::iswalnum(name[0]))
        return static_cast<UINT>(std::towupper(name[0]));
    return 0;
}

// ---------------------------------------------------------------------------
// Match

Match Match::Title(const std::wstring& text)
{
    // The static builders start from a default Match and set one criterion; the And... forms add
    // more.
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
    // Each And... form changes a copy and leaves the original untouched, so one base Match can be
    // extended in several ways.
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
    // Cheap checks come first; the window's text is read only when a text criterion is set.
    if (visibleOnly && !IsWindowVisible(hwnd))
        return false;
    if (!className.empty() && !IsClass(hwnd, className.c_str()))
        return false;
    if (id != -1 && GetDlgCtrlID(hwnd) != id)
        return false;
    if (title.empty() && titlePart.empty())
        return true;
    // The window's text and the wanted text both pass through WithoutMnemonic, so they are
    // compared in the same form.
    const std::wstring text = WithoutMnemonic(TextOrEmpty(hwnd));
    if (!title.empty() && text != WithoutMnemonic(title))
        return false;
    // title must match exactly, while titlePart is a case-insensitive substring. When both are
    // set, both must hold.
    return titlePart.empty() || Lower(text).find(Lower(WithoutMnemonic(titlePart))) != std::wstring::npos;
}

std::wstring Match::Describe() const
{
    // Example: Match::Class(L"Button").AndTitle(L"OK") gives "a visible window (class Button, text
    // " followed by the quoted OK and ")".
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
    // Reading text needs an answer from the program, so a stale handle is refused before the read
    // is attempted.
    if (!Exists())
        throw Failure(L"cannot read the text of " + Describe() + L": the window has gone");
    std::wstring text;
    if (!ReadText(m_hwnd, text)) {
        // (It may go while it is read: a page the program makes again.)
        if (!Exists())
            throw Failure(L"cannot read the text of a window: it went while it was read");
        throw Failure(L"no answer within " + Seconds(Ms(kReadTimeoutMs)) + L" reading the text of " + Describe() +
                      L" (the program is busy or hangs)");
    }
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
    // BM_GETCHECK answers BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2), and that
    // value is returned as is.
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
    // The RECT is treated as two POINTs, turning client coordinates into screen coordinates, so
    // the result compares with Rect().
    MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

Window Window::Parent() const
{
    // A top-level window's parent is the desktop, which comes back as an empty Window rather than
    // a wrapper around the desktop.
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
    // A top-level window is described by its class and title. A child is described by its class,
    // its text (except for fields), its id and the title of its top-level window.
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
        // Indent is two spaces per level below m_hwnd. The geometry is outer size and screen
        // position: a 75 x 23 button at (100, 200) ends in " 75x23+100+200".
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
        // Depth counts parent steps up to m_hwnd; a control inside a group that sits inside the
        // window gets depth 2.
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
    // All descendants are searched, not only direct children, in the order that Descendants
    // returns.
    for (HWND hwnd : Descendants(m_hwnd))
        if (match.Matches(hwnd))
            out.emplace_back(hwnd, m_timeout);
    return out;
}

Window Window::Find(const Match& match) const
{
    if (!Exists())
        return Window();
    // The first matching descendant wins; no match gives an empty Window, which tests false.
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
    // The first hidden control with this id is kept as a fallback, used only if no visible one
    // turns up.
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
    // The failure includes the whole control listing so the wrong id can be seen at once.
    throw Failure(L"no control with id " + std::to_wstring(id) + L" in " + Describe() + L"; it has:\n" + Listing());
}

Window Window::Child(const std::wstring& text, const std::wstring& className) const
{
    // Match hides invisible controls by default, so a hidden control with this text is not found.
    // An empty class name matches any class.
    Window found = Find(Match::Title(text).AndClass(className));
    if (!found)
        throw Failure(L"no visible control " + (className.empty() ? L"" : className + L" ") + L"with the text " +
                      Quoted(text) + L" in " + Describe() + L"; it has:\n" + Listing());
    return found;
}

Window Window::WaitChild(const Match& match) const
{
    Window found;
    // The assignment inside the predicate keeps the window found on the last successful check.
    WaitUntil([&] { return (found = Find(match)).Exists(); }, match.Describe() + L" in " + Describe(), m_timeout,
              [this] { return L"it has:\n" + Listing(); });
    return found;
}

std::wstring Window::StaticTexts() const
{
    std::wstring out;
    for (const Window& w : Children(Match::Class(L"Static"))) {
        // Statics of the picture types have no readable text and are skipped; the non-empty texts
        // are joined by newlines.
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
// The message numbers that do the same job in a combo box and in a list box, so Items,
// SelectedIndex and SelectIndex share one code path.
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
    // ComboLBox is the drop-down list of a combo box, which answers list-box messages.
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
    // A failed send and a negative count (an error answer) are both treated as no answer.
    if (!SendTimeout(m_hwnd, m.count, 0, 0, count) || count < 0)
        throw Failure(L"no answer reading the items of " + Describe());
    std::vector<std::wstring> items;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = 0;
        if (!SendTimeout(m_hwnd, m.textLength, static_cast<WPARAM>(i), 0, length) || length < 0)
            throw Failure(L"no answer reading item " + std::to_wstring(i) + L" of " + Describe());
        // One extra unit leaves room for the terminating zero the control writes: a length of 5
        // gives a buffer of 6.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        LRESULT copied = 0;
        if (!SendTimeout(m_hwnd, m.text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()), copied))
            throw Failure(L"no answer reading item " + std::to_wstring(i) + L" of " + Describe());
        // copied is clamped to [0, length], so an error answer leaves an empty item and a longer
        // answer is cut back to the reported length.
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
    // -1 (nothing selected) and any index outside the items give an empty string.
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)]
                                                                  : std::wstring();
}

void Window::Select(const std::wstring& itemText) const
{
    const std::vector<std::wstring> items = Items();
    // Items are compared exactly and case-sensitively; with duplicates, the first one is selected.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == itemText) {
            SelectIndex(static_cast<int>(i));
            return;
        }
    }
    // The failure message lists every item, each one quoted.
    std::wstring list;
    for (const std::wstring& item : items)
        list += (list.empty() ? L"" : L", ") + Quoted(item);
    throw Failure(L"no item " + Quoted(itemText) + L" in " + Describe() + L"; its items are " + list);
}

void Window::SelectIndex(int index) const
{
    // Selection goes through RequireUsable like a click, so a hidden or disabled list is refused,
    // as it would be for a user.
    RequireUsable(L"select item " + std::to_wstring(index) + L" in");
    ListMessages m{};
    if (!ListMessagesOf(m_hwnd, m))
        throw Failure(Describe() + L" is no combo box or list box");
    const LONG style = GetWindowLongW(m_hwnd, GWL_STYLE);
    const bool isList = m.setSel == LB_SETCURSEL;
    // A multi-select list box takes LB_SETSEL instead of LB_SETCURSEL; wParam FALSE with index -1
    // clears every item before the one item is selected.
    const bool multiple = isList && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
    LRESULT result = 0;
    bool answered = false;
    if (multiple) {
        answered = SendTimeout(m_hwnd, LB_SETSEL, FALSE, -1, result) &&
                   SendTimeout(m_hwnd, LB_SETSEL, TRUE, index, result);
    } else {
        answered = SendTimeout(m_hwnd, m.setSel, static_cast<WPARAM>(index), 0, result);
    }
    // Only the last answer is compared with the class's error value; a failed send also fails.
    if (!answered || result == (isList ? LB_ERR : CB_ERR))
        throw Failure(L"could not select item " + std::to_wstring(index) + L" in " + Describe());
    // A list box tells its parent only with LBS_NOTIFY; a combo box always.
    if (isList && !(style & LBS_NOTIFY))
        return;
    HWND parent = GetParent(m_hwnd);
    // The selection messages do not notify the parent themselves, so the change notification a
    // user's choice would cause is posted as WM_COMMAND with the control's id and handle.
    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hwnd), m.selChange), reinterpret_cast<LPARAM>(m_hwnd));
}

// --- Actions.

void Window::RequireUsable(const std::wstring& action) const
{
    // The checks run in order: existence, visibility, then enabled state up the parent chain to
    // the desktop.
    if (!Exists())
        throw Failure(L"cannot " + action + L" " + Describe());
    if (!IsWindowVisible(m_hwnd))
        throw Failure(L"cannot " + action + L" " + Describe() + L": it is not visible");
    for (HWND up = m_hwnd; up != nullptr; up = GetAncestor(up, GA_PARENT)) {
        if (up == GetDesktopWindow())
            break;
        // A disabled ancestor also blocks the action, and the message then names that ancestor
        // rather than the control.
        if (!IsWindowEnabled(up)) {
            std::wstring why = up == m_hwnd ? L"it is disabled" : Window(up).Describe() + L" is disabled";
            throw Failure(L"cannot " + action + L" " + Describe() + L": " + why);
        }
    }
}

void Window::PostClick(int x, int y, bool doubleClick) const
{
    // What the mouse would hit there: another window of the program on top
    // takes the click. A window that has just appeared is stacked above
    // its owner a moment after it shows (under a window manager, once the
    // manager has placed it): a person clicks it once it is in front, so the
    // click waits for that, and fails only on a window that stays covered.
    const auto covering = [&]() -> HWND {
        // x and y are client coordinates of this window; the hit test needs screen coordinates.
        POINT screen{x, y};
        ClientToScreen(m_hwnd, &screen);
        HWND hit = WindowFromPoint(screen);
        if (hit == nullptr)
            return nullptr;
        HWND hitRoot = GetAncestor(hit, GA_ROOT);
        DWORD hitPid = 0;
        GetWindowThreadProcessId(hit, &hitPid);
        // Only a window of the same process under another root counts as covering; windows of
        // other processes and this window's own controls do not.
        return hitRoot != GetAncestor(m_hwnd, GA_ROOT) && hitPid == ProcessId() ? hitRoot : nullptr;
    };
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(m_timeout.count());
    for (HWND cover = covering(); cover != nullptr; cover = covering()) {
        if (GetTickCount64() >= deadline)
            throw Failure(L"cannot click " + Describe() + L": " + Window(cover).Describe() + L" covers it");
        Sleep(static_cast<DWORD>(kPoll.count()));
        // Gone, hidden or disabled meanwhile: refused at once, as ever.
        RequireUsable(L"click");
    }
    const LPARAM point = MAKELPARAM(x, y);
    // The mouse move comes first, followed by the button press and release, as a real click would
    // deliver them.
    PostMessageW(m_hwnd, WM_MOUSEMOVE, 0, point);
    PostMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(m_hwnd, WM_LBUTTONUP, 0, point);
    if (doubleClick) {
        // The second press becomes WM_LBUTTONDBLCLK only for a class with CS_DBLCLKS, matching
        // what the system delivers for real input.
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
    // The middle of the client area: an 80 x 24 client is clicked at (40, 12).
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
    // A click happens only when the state differs, so calling this twice with the same value
    // toggles nothing.
    if (IsChecked() != checked)
        Click();
}

void Window::TypeUnchecked(const std::wstring& text) const
{
    // A combo box with an edit field is typed into through the field.
    if (IsClass(m_hwnd, L"ComboBox")) {
        // Typing is passed on to the combo box's edit field when one exists; otherwise the combo
        // box itself is used.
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
        // The focus is read from the window's own GUI thread, so it is seen even when the driver's
        // thread has no focus.
        return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
    };
    WaitUntil([&] { return focus() == m_hwnd; }, L"the focus on " + Describe() + L" after a click into it", m_timeout,
              [&] { return L"the focus is on " + Window(focus()).Describe(); });
    // Selecting all text first makes the posted characters replace what the field held rather than
    // add to it.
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

void Window::Type(const std::wstring& text) const
{
    const DWORD pid = ProcessId();
    // The top visible window before typing serves as the reference, so only a window that appears
    // afterwards counts as the program's answer.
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
            // A new top window, different from the one before and from the field's own top-level
            // window, ends the wait with its static texts in the message.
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
    // Characters are posted without a click, a focus check or a read-back, unlike Type.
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
    // Notification code 0 and lParam 0 make the command look as if it came from a menu.
    PostMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void Window::Close() const
{
    RequireUsable(L"close");
    // SC_CLOSE asks the program to close the window as its title bar would, so the program may
    // still refuse or ask first.
    PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Window::Move(int x, int y) const
{
    RequireUsable(L"move");
    // A maximised window is restored first and waited for, so the move applies to the restored
    // placement.
    if (IsZoomed(m_hwnd))
        RestoreFromMaximized();
    const std::wstring where = L"(" + std::to_wstring(x) + L", " + std::to_wstring(y) + L")";
    // Asynchronous: a busy program does not block the driver.
    if (!SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS))
        throw Failure(L"could not move " + Describe() + L" to " + where);
    WaitUntil(
        [&] {
            const RECT rc = Rect();
            // Rect is the outer window rectangle in screen coordinates, so x and y refer to the
            // frame's top-left corner.
            return rc.left == x && rc.top == y;
        },
        Describe() + L" moved to " + where, m_timeout,
        [&] {
            const RECT rc = Rect();
            return L"it is at (" + std::to_wstring(rc.left) + L", " + std::to_wstring(rc.top) + L")";
        });
}

void Window::Resize(int width, int height) const
{
    RequireUsable(L"resize");
    if (IsZoomed(m_hwnd))
        RestoreFromMaximized();
    const std::wstring size = std::to_wstring(width) + L" x " + std::to_wstring(height);
    if (!SetWindowPos(m_hwnd, nullptr, 0, 0, width, height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS))
        throw Failure(L"could not resize " + Describe() + L" to " + size);
    WaitUntil(
        [&] {
            const RECT rc = Rect();
            // width and height are the outer size, frame included, not the client size.
            return rc.right - rc.left == width && rc.bottom - rc.top == height;
        },
        Describe() + L" resized to " + size, m_timeout,
        [&] {
            const RECT rc = Rect();
            return L"it is " + std::to_wstring(rc.right - rc.left) + L" x " + std::to_wstring(rc.bottom - rc.top);
        });
}

namespace {
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

// The program clears the maximised state first and moves the window after
// it: done once the window has left the rectangle it had.
void Window::RestoreFromMaximized() const
{
    RequireUsable(L"restore");
    const RECT before = Rect();
    PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // Not zoomed alone is not enough: the window must also have left its earlier rectangle, which
    // by the comment above happens last.
    WaitUntil([&] { return !IsZoomed(m_hwnd) && !SameRect(Rect(), before); }, L"the restored " + Describe(),
              m_timeout);
}

void Window::Maximize() const
{
    RequireUsable(L"maximise");
    const RECT before = Rect();
    PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Maximising counts only once the window is zoomed and its rectangle has changed.
    WaitUntil([&] { return IsZoomed(m_hwnd) != FALSE && !SameRect(Rect(), before); },
              L"the maximised " + Describe(), m_timeout);
}

bool Window::IsMaximized() const
{
    return Exists() && IsZoomed(m_hwnd) != FALSE;
}

void Window::SetText(const std::wstring& text) const
{
    LRESULT result = 0;
    // The text is sent directly, with no focus, no typed keys and no wait for any reaction by the
    // program.
    if (!Exists() || !SendTimeout(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), result))
        throw Failure(L"could not set the text of " + Describe());
}

void Window::WaitText(const std::wstring& expected) const
{
    std::wstring actual;
    // Each check reads the text afresh; the last value read appears in the timeout message.
    WaitUntil([&] { return (actual = TextOrEmpty(m_hwnd)) == expected; },
              Describe() + L" to read " + Quoted(expected), m_timeout, [&] { return L"it reads " + Quoted(actual); });
}

void Window::WaitTextContains(const std::wstring& part) const
{
    std::wstring actual;
    // The search for part is case-sensitive, unlike Match's titlePart.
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
    // The description is taken before waiting, since afterwards Describe would only say the window
    // has gone. Hidden counts as closed.
    WaitUntil([&] { return !Exists() || !IsWindowVisible(m_hwnd); }, what + L" to close", m_timeout);
}

void Window::Shot(const std::wstring& pngPath) const
{
    if (!Exists())
        throw Failure(L"cannot take a picture of " + Describe());
    // Each of the three capture results is handled: saved returns, and the two failures throw with
    // their own messages.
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


}  // namespace drive
