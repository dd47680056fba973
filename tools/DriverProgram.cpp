/*
 * Drives another Windows process for the walkthrough: starts it (optionally with a standard input
 * pipe and an output file) or attaches to a running one, then finds, waits for and operates its
 * top-level windows. Waits go through WaitUntil with the program's timeout; they fail early when
 * the process ends and add a listing of its windows to the failure. Menu commands become keys
 * posted to the main window along the indexes LocateMenuItem returns. ActiveDialog picks the
 * dialog the user could work now, and WaitDialog, WaitMessage and ChooseFile all build on it.
 * Start, Attach and AttachByName each kill an owned earlier process and release its handles first,
 * so one Program can be reused.
 */
#include "tools/Driver.h"

#include <tlhelp32.h>

#include <cstdio>

#include "tools/DriverMenu.h"
#include "tools/DriverWin32.h"

namespace drive {

using namespace detail;

namespace {

// Control ids of the common file dialog's file name field: the combo box
// of the Explorer-style dialog and the edit of the old style.
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;

// On failure the result is empty, and Describe then says "the program".
std::wstring ExeOfProcess(HANDLE process)
{
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process, 0, path, &size))
        return std::wstring();
    return path;
}

// "C:\dir\app.exe" gives "app.exe"; a path without any slash comes back whole.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring QuoteArgument(const std::wstring& arg)
{
    // An empty argument still gets quotes, so it stays an argument of its own.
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
        // Backslashes count only before a quote: for a\"b the one backslash becomes three before
        // the escaped quote, giving a\\\"b; elsewhere they pass unchanged.
        out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

// ---------------------------------------------------------------------------
// Message

void Message::Answer(const std::wstring& buttonText) const
{
    // Texts are compared without mnemonics, so "Yes" finds a button reading "&Yes".
    const std::wstring wanted = WithoutMnemonic(buttonText);
    for (const Window& button : window.Children(Match::Class(L"Button"))) {
        if (WithoutMnemonic(TextOrEmpty(button.Handle())) == wanted && button.IsEnabled()) {
            button.Click();
            // The box must be gone before returning, or the next step could find it again as the
            // active dialog.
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
    // Only a started process is killed; an attached one keeps running.
    if (m_owned)
        Kill();
    Release();
}

// Only the handles are closed; the pid, executable and output file stay for Describe and Output.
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
    // The executable is also the first argument, as a child expects its own path there.
    std::wstring commandLine = QuoteArgument(exe);
    for (const std::wstring& arg : args)
        commandLine += L" " + QuoteArgument(arg);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Inheritable, so the child receives the pipe's read end and the output file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead = nullptr;
    HANDLE output = nullptr;
    // Without redirection no handles are inherited at all (the fifth argument of CreateProcessW).
    const bool redirect = io.inputPipe || !io.outputFile.empty();
    if (redirect) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        // STARTF_USESTDHANDLES sets all three streams, so the ones not redirected take the
        // driver's own.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        if (io.inputPipe) {
            if (!CreatePipe(&inputRead, &m_input, &inherit, 0))
                throw Failure(L"could not make an input pipe for " + exe);
            // The write end must not be inherited: a child holding it would never see its input
            // end when CloseInput runs.
            SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
            startup.hStdInput = inputRead;
        }
        if (!io.outputFile.empty()) {
            // CREATE_ALWAYS empties an earlier file; the sharing lets Output read it while the
            // child writes.
            output = CreateFileW(io.outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (output == INVALID_HANDLE_VALUE)
                throw Failure(L"could not make the output file " + io.outputFile);
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
    }
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line buffer, hence the mutable data().
    const BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, redirect ? TRUE : FALSE, 0,
                                       nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info);
    // The error is taken before the CloseHandle calls below can change it.
    const DWORD error = GetLastError();
    // The child has its own copies now; the parent's are closed whether or not it started.
    if (inputRead != nullptr)
        CloseHandle(inputRead);
    if (output != nullptr)
        CloseHandle(output);
    if (!started)
        throw Failure(L"could not start " + commandLine + L" (error " + std::to_wstring(error) + L")");
    // Only the process handle is kept; the thread handle is not needed.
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
    // Enough to read the executable name, wait for the end and terminate in Kill.
    m_process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (m_process == nullptr)
        throw Failure(L"no process " + std::to_wstring(pid));
    m_pid = pid;
    m_exe = ExeOfProcess(m_process);
    m_outputFile.clear();
    // Not owned: neither the destructor nor a later Start kills it.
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
    // Names are compared case-insensitively by file name alone.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(FileNameOf(entry.szExeFile).c_str(), exeName.c_str()) == 0)
            pids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    if (pids.empty())
        throw Failure(L"no process " + exeName + L" is running");
    // With several processes of that name, the first with a visible top-level window wins; with
    // none visible, the first listed.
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
    // A zero wait that times out means the process has not ended; without a handle it counts as
    // not running.
    return m_process != nullptr && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

DWORD Program::WaitExit(Ms timeout) const
{
    if (m_process == nullptr)
        throw Failure(L"no program to wait for");
    // Anything but the process ending (timeout or a failed wait) is a failure listing its windows.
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
        // The exit code is 1; the wait gives the process up to 5 s to be gone.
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
    // Each call sends one line ending in "\n"; a short write is a failure.
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!WriteFile(m_input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written != text.size())
        throw Failure(L"could not write to " + Describe());
}

void Program::CloseInput()
{
    // Closing the write end lets the child see the end of its input.
    if (m_input != nullptr)
        CloseHandle(m_input);
    m_input = nullptr;
}

std::string Program::Output() const
{
    if (m_outputFile.empty())
        throw Failure(L"the output of " + Describe() + L" goes to no file");
    // The file is read from the start on every call, so each result holds all output so far; a
    // file that cannot be opened reads as empty.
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
    // Polls the whole output; if the process ends without printing part the wait fails at once,
    // showing the output it had.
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
    // In Z order, topmost first, visible or not.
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
    // No match gives an empty Window, which WaitFor treats as not yet found.
    return Window();
}

std::wstring Program::Listing(bool controls) const
{
    std::wstring out;
    for (HWND hwnd : TopLevelWindows(m_pid)) {
        // Hidden windows are left out of both kinds of listing.
        if (!IsWindowVisible(hwnd))
            continue;
        const Window w(hwnd, m_timeout);
        if (controls) {
            out += w.Listing();
        } else {
            const RECT rc = w.Rect();
            wchar_t geometry[64];
            // Width by height plus left and top: a 300 by 200 window at (10, 20) reads "
            // 300x200+10+20".
            swprintf(geometry, 64, L" %ldx%ld+%ld+%ld", rc.right - rc.left, rc.bottom - rc.top, rc.left, rc.top);
            const Window owner = w.Owner();
            out += w.ClassName() + L" " + Quoted(TextOrEmpty(hwnd)) + (IsWindowEnabled(hwnd) ? L"" : L" disabled") +
                   geometry + (owner ? L" owner " + Quoted(TextOrEmpty(owner.Handle())) : L"") + L"\n";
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
            // Checked after each miss, so a crashed program fails the wait at once rather than at
            // the timeout.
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
    // The first visible top-level window with a menu bar, in Z order.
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
    // Empty when the foreground window belongs to another process.
    return pid == m_pid ? Window(hwnd, m_timeout) : Window();
}

bool Program::IsAbove(const Window& a, const Window& b) const
{
    // Walking topmost first, whichever window comes first is the one above.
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
    // Without the GUI thread's state the top window itself takes the input.
    if (!GetGUIThreadInfo(top.ThreadId(), &info))
        return top;
    if (info.hwndFocus != nullptr)
        return Window(info.hwndFocus, m_timeout);
    // With no focused control, the thread's active window, else the top window.
    return Window(info.hwndActive != nullptr ? info.hwndActive : top.Handle(), m_timeout);
}


int Program::MenuId(const std::vector<std::wstring>& path) const
{
    return LocateMenuItem(WaitMainWindow(), m_exe, path).id;
}

void Program::Menu(const std::vector<std::wstring>& path) const
{
    const Window frame = WaitMainWindow();
    const MenuPlace place = LocateMenuItem(frame, m_exe, path);
    // A disabled frame, as under a modal dialog, would not open its menu, so the posted keys would
    // go astray.
    if (!frame.IsEnabled())
        throw Failure(L"cannot open the menu " + JoinPath(path) + L": " + frame.Describe() +
                      L" is disabled\n" + WindowsNow());
    const HWND hwnd = frame.Handle();
    // The keyboard's way into the menu bar: its first item is selected,
    // Right moves along the bar, Down opens a menu with its first item
    // selected, Down moves on (over separators), Right opens a submenu and
    // Enter runs the item.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    // Example: steps {2, 3} posts Right twice to reach the third bar item, Down to open it, then
    // Down three times to the fourth item, and Enter.
    for (int i = 0; i < place.steps[0]; ++i)
        PostKey(hwnd, VK_RIGHT);
    PostKey(hwnd, VK_DOWN);
    for (size_t level = 1; level < place.steps.size(); ++level) {
        for (int i = 0; i < place.steps[level]; ++i)
            PostKey(hwnd, VK_DOWN);
        // Every level but the last opens its submenu with Right.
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
    // first holds only for the topmost window of the list, whether or not it is a dialog.
    bool first = true;
    for (const Window& w : windows) {
        const bool candidate = IsClass(w.Handle(), L"#32770") && w.IsEnabled();
        if (candidate) {
            const Window owner = w.Owner();
            // An owned dialog counts when its owner is disabled, as a modal dialog leaves it; one
            // without an owner counts only as the topmost window.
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
        // Group boxes and disabled buttons cannot be answered, so they are not offered.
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
    // message is refilled on each poll, so the one returned comes from the poll that found the
    // box.
    WaitFor(what, [&] {
        const Window box = ActiveDialog(Windows());
        if (!box)
            return Window();
        message = ReadMessage(box);
        // A box without text never matches; an empty textPart matches any box with text.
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
        // The Explorer-style id is tried first, then the old-style one.
        for (int id : {kFileNameCombo, kFileNameEdit})
            if (Window field = dialog.Find(Match::Id(id).AndClass(L"Edit")))
                return field;
        return Window();
    };
    const Window dialog = WaitFor(L"a file dialog of " + Describe(), [&] {
        const Window active = ActiveDialog(Windows());
        // Only a dialog with a file name field counts, so another active dialog does not stop the
        // wait.
        return active && fileNameField(active) ? active : Window();
    });
    fileNameField(dialog).Type(path);
    dialog.Click(IDOK);
    // The dialog closes, or asks first (whether to replace the file, or
    // about a name it cannot take).
    WaitFor(L"the file dialog to take " + Quoted(path), [&] {
        // A closed or hidden dialog took the name; returning the dialog ends the wait.
        if (!dialog.Exists() || !dialog.IsVisible())
            return dialog;
        const Window active = ActiveDialog(Windows());
        // Only a box owned by the file dialog is its question.
        if (!active || active == dialog || active.Owner() != dialog)
            return Window();
        const Message question = ReadMessage(active);
        // Anything but a question naming both "exist" and "replace" means the name was refused.
        if (question.text.find(L"exist") == std::wstring::npos || question.text.find(L"replace") == std::wstring::npos)
            throw Failure(L"the file dialog did not take " + Quoted(path) + L": " + question.Describe());
        if (!replace)
            throw Failure(L"the file dialog asks whether to replace " + Quoted(path) + L": " + question.Describe());
        // After Yes the loop goes on until the file dialog itself closes.
        question.Answer(L"Yes");
        return Window();
    });
}


}  // namespace drive
