#include "tools/DriverFrame.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

namespace drive {

namespace {

// The Linux side of the calls: one action on the X window of a Wine window
// (its frame is the window manager's window that holds it).
//   offers  <xid>           the frame's allowed actions, one a line
//   click   <xid> <button>  "clicked <button> at X,Y"
//   keys    <xid> <keys>    "pressed <keys>"
const char kFrameScript[] = R"SH(
xid="$2"
what="$3"
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
case "$1" in
offers)
  xprop -id "$xid" -notype _NET_WM_ALLOWED_ACTIONS | sed 's/^[^=]*= *//; s/_NET_WM_ACTION_//g; s/_OB_WM_ACTION_//g' |
    tr ',' '\n' | tr -d ' ' | tr 'A-Z' 'a-z' | grep .
  ;;
click)
  # The frame is looked up again when the pointer shows another window at
  # the button (a frame moved meanwhile, or another window above it there):
  # a click must never land on what lies beside or above the window.
  tries=0
  while :; do
    frame=$(xwininfo -children -id "$xid" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    root=$(xwininfo -children -id "$xid" | sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$frame" ] && [ "$frame" != "$root" ] || { echo "no frame around $xid"; exit 1; }
    set -- $(xwininfo -id "$frame" | awk '/Absolute upper-left X/ { x = $NF } /^ *Width/ { w = $NF } END { print x, w }')
    mid=$(($1 + $2 / 2))
    # The title bar's buttons: small squares two levels below the frame, on
    # its right half, shown; left to right.
    right=$(xwininfo -tree -id "$frame" | awk -v mid="$mid" '
      /^ *0x/ {
        match($0, /^ */); if (RLENGTH != 8) next
        n = split($(NF - 1), g, /[x+]/); split($NF, a, /[+]/)
        if (g[1] == g[2] && g[1] > 4 && g[1] < 48 && a[2] + g[1] / 2 > mid) print a[2], a[3], g[1], $1
      }' | sort -n | while read -r x y w id; do viewable "$id" && echo "$x $y $w"; done)
    case "$what" in
    close) pick=$(echo "$right" | tail -n 1) ;;
    minimize) pick=$(echo "$right" | head -n 1) ;;
    *) echo "no button named $what"; exit 1 ;;
    esac
    [ -n "$pick" ] || { echo "no $what button on the title bar"; exit 1; }
    set -- $pick
    cx=$(($1 + $3 / 2)); cy=$(($2 + $3 / 2))
    xdotool mousemove "$cx" "$cy"
    # (xdotool names the top window at the pointer: the frame, a child of the root.)
    shown=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$shown" = "$(($frame))" ] && break
    tries=$((tries + 1))
    [ "$tries" -lt 5 ] || { echo "the point $cx,$cy shows the frame $shown, not $(($frame)) around $xid"; exit 1; }
    sleep 0.3
  done
  xdotool click 1 && echo "clicked at $cx,$cy"
  ;;
keys)
  xdotool windowactivate "$xid" >/dev/null 2>&1; sleep 0.3
  xdotool key --clearmodifiers "$what" && echo "pressed $what"
  ;;
esac
)SH";

std::string UnixPathOf(const std::wstring& path)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr)
        return {};
    char* psz = convert(path.c_str());
    if (psz == nullptr)
        return {};
    std::string unix(psz);
    ::HeapFree(::GetProcessHeap(), 0, psz);
    return unix;
}

std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char ch : s)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

std::string ReadWhole(const std::wstring& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0)
        bytes.append(buffer, nRead);
    ::CloseHandle(h);
    return bytes;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    const bool bOk = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
                     nWritten == bytes.size();
    ::CloseHandle(h);
    return bOk;
}

// The X window Wine made for a top-level window.
std::string XWindowOf(const Window& window)
{
    const HANDLE xid = ::GetPropW(window.Handle(), L"__wine_x11_whole_window");
    if (xid == nullptr)
        throw Failure(window.Describe() + L" has no X window (not Wine's X11 driver, or not a top-level window)");
    std::ostringstream text;
    text << "0x" << std::hex << reinterpret_cast<UINT_PTR>(xid);
    return text.str();
}

// Runs the script with these arguments on the Linux side and returns what
// it printed; Failure when it failed. Wine starts a Linux program without a
// process to wait for, so its answer file is waited for instead.
std::string RunOnDisplay(const std::string& args, const std::wstring& what)
{
    wchar_t temp[MAX_PATH];
    wchar_t base[MAX_PATH];
    if (::GetTempPathW(MAX_PATH, temp) == 0 || ::GetTempFileNameW(temp, L"frm", 0, base) == 0)
        throw Failure(L"no temporary file for " + what);
    const std::wstring script = std::wstring(base) + L".sh";
    const std::wstring answer = std::wstring(base) + L".out";
    ::DeleteFileW(base);
    if (!WriteWhole(script, kFrameScript))
        throw Failure(L"the script for " + what + L" could not be written");
    const std::string unixScript = UnixPathOf(script);
    const std::string unixAnswer = UnixPathOf(answer);
    if (unixScript.empty() || unixAnswer.empty())
        throw Failure(what + L": the X display is reached only under Wine");
    const std::string part = Quoted(unixAnswer + ".part");
    const std::string line = "sh " + Quoted(unixScript) + " " + args + " >" + part + " 2>&1; echo exit $? >>" + part +
                             "; mv " + part + " " + Quoted(unixAnswer);
    // (No double quote inside: the line is one quoted argument of sh.)
    std::wstring command = L"Z:\\bin\\sh -c \"" + Wide(line) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::DeleteFileW(script.c_str());
        throw Failure(what + L": sh could not be started (error " + std::to_wstring(::GetLastError()) + L")");
    }
    if (pi.hThread != nullptr)
        ::CloseHandle(pi.hThread);
    if (pi.hProcess != nullptr)
        ::CloseHandle(pi.hProcess);
    const ULONGLONG nEnd = ::GetTickCount64() + 20000;
    while (::GetFileAttributesW(answer.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount64() > nEnd) {
            ::DeleteFileW(script.c_str());
            throw Failure(what + L": no answer from the X display within 20 s");
        }
        ::Sleep(10);
    }
    std::string output = ReadWhole(answer);
    ::DeleteFileW(answer.c_str());
    ::DeleteFileW(script.c_str());
    const size_t at = output.rfind("exit ");
    const std::string code = at == std::string::npos ? std::string("?") : output.substr(at + 5, output.find('\n', at) - at - 5);
    output.resize(at == std::string::npos ? output.size() : at);
    if (code != "0")
        throw Failure(what + L" failed: " + Wide(output));
    return output;
}

}  // namespace

std::vector<std::wstring> FrameOffers(const Window& window)
{
    const std::string output =
        RunOnDisplay("offers " + XWindowOf(window), L"what the frame of " + window.Describe() + L" offers");
    std::vector<std::wstring> actions;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            actions.push_back(Wide(line));
    return actions;
}

bool FrameOffers(const Window& window, const std::wstring& action)
{
    const std::vector<std::wstring> actions = FrameOffers(window);
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

std::wstring ClickFrameButton(const Window& window, const std::wstring& button)
{
    return Wide(RunOnDisplay("click " + XWindowOf(window) + " " + Quoted(Utf8(button)),
                 L"a click on the " + button + L" button of the frame of " + window.Describe()));
}

void PressOnDisplay(const Window& window, const std::wstring& keys)
{
    RunOnDisplay("keys " + XWindowOf(window) + " " + Quoted(Utf8(keys)),
                 L"the keys " + keys + L" on the display, to " + window.Describe());
}

}  // namespace drive
