// The walkthrough driver: works another process's windows from outside, as a
// person at the keyboard and mouse does, so that a test can prove what the
// real program does. It links nothing of the program.
//
//   drive::Program p;
//   p.Start(L"Z:\\build\\Vudadar.exe", {}, L"Z:\\build");
//   p.WaitWindow(L"Test File Not Open");      // part of a title
//   p.Menu({L"File", L"New Test"});
//   drive::Window standard = p.WaitWindow(L"Test Standard Selection");
//   standard.Child(IDC_STANDARD_LIST).Select(L"EN 13829");
//   standard.Click(IDOK);
//   drive::Message m = p.WaitMessage();   // the program's question now open
//   m.Answer(L"Yes");
//
// Every call that fails throws drive::Failure, whose text says what was
// asked and what was found (for a window that did not come: the windows the
// program had then). GoogleTest reports it as the test's failure. Every wait
// ends after a time-out (the program's, 10 s unless set); nothing blocks on
// a busy program: reads go through SendMessageTimeout, actions are posted.
//
// What the driver does as a person would, and how:
// - Menu: the real menu loop, driven by the keyboard (Alt, arrows, Enter),
//   so the program enables its items as it does for a click and a greyed
//   item does nothing (as for a person: the wait for what it should have
//   opened then fails). The item is found by its texts ('&' and the
//   shortcut after a tab ignored, a trailing "..." optional) in the
//   window's menu, or (where another process's menu cannot be read, as
//   under Wine) in the menu resource of the program's executable.
//   PostCommand sends a command id the short way, without the menu.
// - Click: WM_LBUTTONDOWN and WM_LBUTTONUP at the control's centre (owner-
//   drawn buttons included). A disabled or hidden control, a control of a
//   disabled window, or one that another window of the program covers is
//   refused, as the mouse would find it so.
// - Type: a click into the field, select all, then one WM_CHAR a character,
//   so that the program's filters see typed characters; the text is read
//   back, and a window the program opens meanwhile (a warning about what
//   was typed) fails the call at once. The characters are all posted to
//   the field: those after one that brings up a message box still reach
//   the field, where a keyboard would give them to the box; type such a
//   character last. Key: WM_KEYDOWN and WM_KEYUP (the program's
//   TranslateMessage makes the WM_CHAR, as for a real key); shift states
//   cannot be posted.
// - Select (combo or list box): the item is selected and the control's
//   selection-change notification is posted to its parent, as the control
//   sends it. The focus does not move.
//
// Windows are views of handles: a Window whose window has gone refuses
// reads and actions (Failure); Exists() tells.
//
// Pictures (Shot) need Wine's X11 driver (scripts/run, Xvfb): under the
// null graphics driver of the tests another process's windows have no
// pixels to copy.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace drive {

using Ms = std::chrono::milliseconds;
inline constexpr Ms kDefaultTimeout{10000};

// The failure of a driver call; what() is UTF-8.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::wstring& message);
};

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
// "/work/x" as the program sees it through drive Z: ("Z:\work\x"); a path
// that is no Linux absolute path is returned as it is.
std::wstring WindowsPath(const std::wstring& path);

// Polls pred every 25 ms until it holds; after timeout throws a Failure
// "timed out after N s waiting for <what>" (and detail(), when given, adds
// what was found instead).
void WaitUntil(const std::function<bool()>& pred, const std::wstring& what, Ms timeout,
               const std::function<std::wstring()>& detail = nullptr);

// Which window: Match::TitleContains(L"Device").AndClass(L"#32770").
// Empty fields match any window; text comparisons ignore '&'.
struct Match {
    std::wstring title;      // the whole window text
    std::wstring titlePart;  // part of the window text, case-insensitive
    std::wstring className;  // the class name, case-insensitive ("#32770", "Edit")
    int id = -1;             // control id
    bool visibleOnly = true;

    static Match Title(const std::wstring& text);
    static Match TitleContains(const std::wstring& part);
    static Match Class(const std::wstring& name);
    static Match Id(int controlId);
    Match AndTitle(const std::wstring& text) const;
    Match AndTitleContains(const std::wstring& part) const;
    Match AndClass(const std::wstring& name) const;
    Match AndId(int controlId) const;
    Match IncludingHidden() const;

    bool Matches(HWND hwnd) const;
    std::wstring Describe() const;
};

class Window {
public:
    Window() = default;
    explicit Window(HWND hwnd, Ms timeout = kDefaultTimeout);

    HWND Handle() const { return m_hwnd; }
    explicit operator bool() const { return m_hwnd != nullptr; }
    bool Exists() const;
    bool operator==(const Window& other) const { return m_hwnd == other.m_hwnd; }
    Ms Timeout() const { return m_timeout; }
    // The same window with another time-out for its waits (a window found
    // through a Program takes the program's).
    Window WithTimeout(Ms timeout) const { return Window(m_hwnd, timeout); }

    // --- Reading (through SendMessageTimeout where the window's own
    // procedure answers).
    std::wstring Text() const;
    std::wstring ClassName() const;
    int Id() const;
    bool IsVisible() const;
    bool IsEnabled() const;
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int CheckState() const;
    bool IsChecked() const { return CheckState() == BST_CHECKED; }
    // In screen coordinates.
    RECT Rect() const;
    RECT ClientRect() const;
    Window Parent() const;
    Window Owner() const;
    Window TopLevel() const;
    DWORD ProcessId() const;
    DWORD ThreadId() const;
    // 'Button "OK" (id 1)' or '#32770 "Device Connection"', for messages.
    std::wstring Describe() const;
    // The window and its controls, one a line, indented by depth: class,
    // id, text, states, rectangle.
    std::wstring Listing() const;

    // --- Controls: all descendants, in Z order.
    std::vector<Window> Children(const Match& match = {}) const;
    // The first matching descendant, or an empty Window.
    Window Find(const Match& match) const;
    // Throw when there is none (visible or not, for an id).
    Window Child(int id) const;
    // A visible control whose text (without '&') is text.
    Window Child(const std::wstring& text, const std::wstring& className = L"") const;
    Window WaitChild(const Match& match) const;
    // Texts of the visible static controls, one a line, in Z order.
    std::wstring StaticTexts() const;

    // --- Combo and list boxes.
    std::vector<std::wstring> Items() const;
    int SelectedIndex() const;
    std::wstring SelectedText() const;
    void Select(const std::wstring& itemText) const;
    void SelectIndex(int index) const;

    // --- Actions (posted).
    void Click() const;
    void Click(int childId) const { Child(childId).Click(); }
    void Click(const std::wstring& childText) const { Child(childText).Click(); }
    // At a point of the client area.
    void ClickAt(int x, int y) const;
    void DoubleClickAt(int x, int y) const;
    // Clicks a check box or radio button only when its state differs.
    void SetChecked(bool checked) const;
    // Click, select all, one WM_CHAR a character ('\n' as Enter); the text
    // must then read back as typed.
    void Type(const std::wstring& text) const;
    // The same without the read-back, for a field whose filter changes what
    // is typed.
    void TypeUnchecked(const std::wstring& text) const;
    // WM_CHAR a character to this window, no click.
    void Chars(const std::wstring& text) const;
    // WM_KEYDOWN + WM_KEYUP of a virtual key to this window.
    void Key(UINT vk) const;
    // WM_COMMAND (id, 0) as a menu or accelerator sends it.
    void PostCommand(int id) const;
    // What the close box of the caption and Alt+F4 send (SC_CLOSE).
    void Close() const;
    // Where a drag of the caption ends: the window's top-left corner at
    // x, y of the screen, its size kept. A maximised window is restored
    // first, by what its restore button sends (SC_RESTORE). The drag's own
    // steps are not replayed: the move is the one the end of the drag
    // makes (SetWindowPos, posted to the window's thread), so the window
    // gets its WM_WINDOWPOSCHANGED and WM_MOVE, not WM_ENTERSIZEMOVE. As
    // for the mouse, a disabled window (one behind a modal dialog) is
    // refused. Returns once the window is there.
    void Move(int x, int y) const;
    // Where a drag of the window's bottom-right corner ends: the window
    // width x height, its top-left corner kept; as Move otherwise (a
    // maximised window is restored first, the end of the drag is the
    // SetWindowPos it makes). Returns once the window has that size.
    void Resize(int width, int height) const;
    // What the restore button of a maximised window's caption sends
    // (SC_RESTORE); returns once the window is no longer maximised and has
    // left the maximised rectangle.
    void RestoreFromMaximized() const;
    // What the maximise button of the caption sends (SC_MAXIMIZE); returns
    // once the window is maximised and has left its rectangle.
    void Maximize() const;
    bool IsMaximized() const;
    // Not as a person: WM_SETTEXT.
    void SetText(const std::wstring& text) const;

    // --- Waiting.
    void WaitText(const std::wstring& expected) const;
    void WaitTextContains(const std::wstring& part) const;
    void WaitEnabled(bool enabled = true) const;
    void WaitVisible(bool visible = true) const;
    void WaitGone() const;

    // PNG of the window as the display shows it (see tools/WindowCapture.h:
    // not another process's window under Wine's null driver).
    void Shot(const std::wstring& pngPath) const;

private:
    void RequireUsable(const std::wstring& action) const;
    void PostClick(int x, int y, bool doubleClick) const;
    std::wstring ReadBackText() const;

    HWND m_hwnd = nullptr;
    Ms m_timeout = kDefaultTimeout;
};

// A message box or question of the program, as it reads now.
struct Message {
    Window window;
    std::wstring title;
    std::wstring text;
    std::vector<std::wstring> buttons;  // visible, enabled, without '&'

    // Clicks the button with this text ('&' ignored) and waits until the
    // box has gone.
    void Answer(const std::wstring& buttonText) const;
    std::wstring Describe() const;
};

// How a started program's standard streams go.
struct StartIo {
    // A pipe the driver writes to (Program::WriteInput); closing it ends a
    // program that reads until the end of its input.
    bool inputPipe = false;
    // A file for standard output and standard error; empty: inherited.
    std::wstring outputFile;
};

class Program {
public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // Kills the program when it is still running.
    ~Program();

    void Start(const std::wstring& exe, const std::vector<std::wstring>& args = {},
               const std::wstring& workingFolder = L"", const StartIo& io = {});
    // A running process, found by process id or by the file name of its
    // executable ("Vudadar.exe": the one with a visible window, else any).
    void Attach(DWORD pid);
    void AttachByName(const std::wstring& exeName);
    DWORD Pid() const { return m_pid; }
    const std::wstring& ExePath() const { return m_exe; }
    bool IsRunning() const;
    // The exit code; Failure when it is still running after timeout.
    DWORD WaitExit(Ms timeout) const;
    DWORD WaitExit() const { return WaitExit(m_timeout); }
    void Kill();

    void SetTimeout(Ms timeout) { m_timeout = timeout; }
    Ms Timeout() const { return m_timeout; }

    // Standard streams (see StartIo).
    void WriteInput(const std::string& line) const;
    void CloseInput();
    std::string Output() const;
    void WaitOutput(const std::string& part) const;

    // --- Windows: top-level windows of all its threads, topmost first.
    std::vector<Window> Windows(const Match& match = {}) const;
    Window Find(const Match& match) const;
    Window WaitWindow(const Match& match) const;
    Window WaitWindow(const std::wstring& titlePart) const { return WaitWindow(Match::TitleContains(titlePart)); }
    void WaitNoWindow(const Match& match) const;
    // The visible top-level window that has a menu bar.
    Window MainWindow() const;
    Window WaitMainWindow() const;
    // Its visible top-level window highest in the Z order.
    Window Top() const;
    // The foreground window when it is the program's, else empty.
    Window Foreground() const;
    // True when a is above b in the Z order (both top-level).
    bool IsAbove(const Window& a, const Window& b) const;
    // The window with the keyboard focus (or the active one) of the thread
    // of the top window.
    Window Focus() const;
    // The program's visible top-level windows, with their controls or not.
    std::wstring Listing(bool controls = true) const;

    // --- Input.
    // Menu({L"File", L"New Test"}): see the head of this file.
    void Menu(const std::vector<std::wstring>& path) const;
    // The command id of a menu item, found as Menu finds it.
    int MenuId(const std::vector<std::wstring>& path) const;
    // To the window that has the focus.
    void Key(UINT vk) const;
    void Chars(const std::wstring& text) const;

    // --- Dialogs.
    // The modal dialog open now: the program's topmost visible and enabled
    // dialog window (class #32770).
    Window WaitDialog() const;
    // The message box open now (the program's own, or a system one), whose
    // text contains textPart.
    Message WaitMessage(const std::wstring& textPart = L"") const;
    // Answers the message box open now.
    void Answer(const std::wstring& buttonText) const { WaitMessage().Answer(buttonText); }
    // Works the open or save common file dialog: types the full path into
    // its file name field, presses its OK button, answers "Yes" to the
    // question whether an existing file is to be replaced (or fails when
    // replace is false) and waits until the dialog has gone.
    void ChooseFile(const std::wstring& path, bool replace = true) const;

    // "Vudadar.exe (process 42)".
    std::wstring Describe() const;

private:
    void Release();
    std::wstring WindowsNow() const;
    // Polls find until it gives a window; fails when the program ends.
    Window WaitFor(const std::wstring& what, const std::function<Window()>& find) const;

    HANDLE m_process = nullptr;
    HANDLE m_input = nullptr;
    DWORD m_pid = 0;
    std::wstring m_exe;
    std::wstring m_outputFile;
    Ms m_timeout = kDefaultTimeout;
    // Started here (and killed when still running at the end), not attached.
    bool m_owned = false;
};

// The virtual key of a name: "Esc", "Enter", "Tab", "Space", "Backspace",
// "Delete", "Home", "End", "PageUp", "PageDown", "Up", "Down", "Left",
// "Right", "F1".."F12", or one letter or digit; 0 for none of these.
UINT KeyFromName(const std::wstring& name);

}  // namespace drive
