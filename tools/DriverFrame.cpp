/*
 * Acts on the window manager's frame around a Wine top-level window, and on the X display, through
 * a shell script run on the Linux side. Each public function names one case of the script and
 * passes it the X window id that XWindowOf reads from Wine's window property. RunOnDisplay writes
 * the script to a fresh temporary file, starts it through Z:\bin\sh, waits for its answer file and
 * splits off the exit status. The cases cover the frame's allowed actions, a click on a title-bar
 * button, keys, a drag of the title bar or corner, a click at a screen point, the managed window
 * at a point and a measurement of the caption. Calls share no state; each one writes, and then
 * removes, its own pair of temporary files.
 */
#include "tools/DriverFrame.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tools/LinuxSide.h"

namespace drive {

namespace {

// The Linux side of the calls: one action on the X window of a Wine window
// (its frame is the window manager's window that holds it).
//   offers  <xid>           the frame's allowed actions, one a line
//   click   <xid> <button>  "clicked <button> at X,Y"
//   keys    <xid> <keys>    "pressed <keys>"
//   drag    <xid> <part> <dx> <dy> <steps>
//                           "dragged the <part> from X,Y to X,Y"
//   caption <xid> [png]     the caption in the title bar, as key=value lines
//                           (a picture of the title bar kept when it is cut)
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
    # (Minimise, maximise and close, as the frames of this window manager
    # lay them out; a frame without a maximise button shows two or one.)
    count=$(echo "$right" | grep -c .)
    case "$what" in
    close) pick=$(echo "$right" | tail -n 1) ;;
    minimize) pick=$(echo "$right" | head -n 1) ;;
    maximize) [ "$count" -ge 3 ] && pick=$(echo "$right" | tail -n 2 | head -n 1) || pick="" ;;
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
drag)
  # A part of the frame taken with the left button and dragged by dx,dy in
  # steps, as a hand moves the mouse: "title" (a point of the title bar
  # clear of its buttons: the window is moved) or "corner" (the
  # bottom-right corner of the border: it is sized). The point is one that
  # shows the frame itself, not a window over it.
  part="$3"; dx="$4"; dy="$5"; steps="$6"
  frame=$(xwininfo -children -id "$xid" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  root=$(xwininfo -children -id "$xid" | sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$frame" ] && [ "$frame" != "$root" ] || { echo "no frame around $xid"; exit 1; }
  set -- $(xwininfo -id "$frame" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                     /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }')
  fx=$1; fy=$2; fw=$3; fh=$4
  ext=$(xprop -id "$xid" -notype _NET_FRAME_EXTENTS | sed -n 's/^[^=]*= *//p' | tr -d ' ')
  top=$(echo "$ext" | cut -d, -f3)
  [ -n "$top" ] && [ "$top" -gt 4 ] || { echo "no title bar on the frame of $xid"; exit 1; }
  case "$part" in
  title) candidates="40 30 50 20 60 70 15 80 10"
         y=$((fy + top / 2)) ;;
  corner) candidates="corner" ;;
  *) echo "no frame part named $part"; exit 1 ;;
  esac
  found=""
  for c in $candidates; do
    if [ "$c" = corner ]; then x=$((fx + fw - 3)); y=$((fy + fh - 3)); else x=$((fx + fw * c / 100)); fi
    xdotool mousemove "$x" "$y"
    shown=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$shown" = "$(($frame))" ] && { found=1; break; }
  done
  [ -n "$found" ] || { printf 'the frame of %s shows nowhere at its %s (0x%x there)\n' "$xid" "$part" "$shown"; exit 1; }
  xdotool mousedown 1
  i=1
  while [ "$i" -le "$steps" ]; do
    sleep 0.04
    xdotool mousemove "$((x + dx * i / steps))" "$((y + dy * i / steps))"
    i=$((i + 1))
  done
  sleep 0.1
  xdotool mouseup 1 && echo "dragged the $part from $x,$y to $((x + dx)),$((y + dy))"
  ;;
typed)
  # To whatever window has the keyboard now, as a person types.
  xdotool key --clearmodifiers "$2" && echo "pressed $2"
  ;;
point)
  # The pointer moved to a point of the screen and the left button clicked
  # there, on whatever the display shows at it.
  x="$2"; y="$3"
  xdotool mousemove "$x" "$y"
  shown=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  xdotool click 1 && printf 'clicked at %s,%s on 0x%x\n' "$x" "$y" "$shown"
  ;;
top)
  # The managed window the display shows at a point: the window manager's
  # stacking (bottom first), each window taken with its frame's extents.
  x="$2"; y="$3"
  for id in $(xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//' | tr ',' '\n' | tr -d ' ' | tac); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    set -- $(echo "$info" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                 /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }')
    ext=$(xprop -id "$id" -notype _NET_FRAME_EXTENTS | sed -n 's/^[^=]*= *//p' | tr -d ' ')
    l=${ext%%,*}; rest=${ext#*,}; r=${rest%%,*}; rest=${rest#*,}; t=${rest%%,*}; b=${rest#*,}
    [ -n "$ext" ] || { l=0; r=0; t=0; b=0; }
    if [ "$x" -ge $(($1 - l)) ] && [ "$x" -lt $(($1 + $3 + r)) ] && [ "$y" -ge $(($2 - t)) ] && [ "$y" -lt $(($2 + $4 + b)) ]; then
      printf '0x%x\n' "$id"
      exit 0
    fi
  done
  echo none
  ;;
caption)
  # (The shims of a Python version manager take seconds to start.)
  py=/usr/bin/python3; [ -x "$py" ] || py=python3
  "$py" - "$xid" "$what" <<'PY'
import ctypes, os, re, subprocess, sys
import xml.etree.ElementTree as ET

xid = int(sys.argv[1], 0)
picture = sys.argv[2] if len(sys.argv) > 2 else ''
c_p = ctypes.c_void_p
x11 = ctypes.CDLL('libX11.so.6')
gobject = ctypes.CDLL('libgobject-2.0.so.0')
pango = ctypes.CDLL('libpango-1.0.so.0')
pangoxft = ctypes.CDLL('libpangoxft-1.0.so.0')
def declare(lib, name, res, *args):
    f = getattr(lib, name)
    f.restype = res
    f.argtypes = list(args)
    return f
declare(x11, 'XOpenDisplay', c_p, ctypes.c_char_p)
declare(x11, 'XDefaultScreen', ctypes.c_int, c_p)
declare(x11, 'XInternAtom', ctypes.c_ulong, c_p, ctypes.c_char_p, ctypes.c_int)
declare(x11, 'XGetWindowProperty', ctypes.c_int, c_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
        ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(c_p))
declare(x11, 'XFree', ctypes.c_int, c_p)
declare(pangoxft, 'pango_xft_get_font_map', c_p, c_p, ctypes.c_int)
declare(pango, 'pango_font_map_create_context', c_p, c_p)
declare(pango, 'pango_layout_new', c_p, c_p)
declare(pango, 'pango_font_description_new', c_p)
declare(pango, 'pango_font_description_set_family', None, c_p, ctypes.c_char_p)
declare(pango, 'pango_font_description_set_weight', None, c_p, ctypes.c_int)
declare(pango, 'pango_font_description_set_style', None, c_p, ctypes.c_int)
declare(pango, 'pango_font_description_set_size', None, c_p, ctypes.c_int)
declare(pango, 'pango_layout_set_font_description', None, c_p, c_p)
declare(pango, 'pango_layout_set_single_paragraph_mode', None, c_p, ctypes.c_int)
declare(pango, 'pango_layout_set_text', None, c_p, ctypes.c_char_p, ctypes.c_int)
declare(pango, 'pango_layout_set_width', None, c_p, ctypes.c_int)
declare(pango, 'pango_layout_set_ellipsize', None, c_p, ctypes.c_int)
declare(pango, 'pango_layout_is_ellipsized', ctypes.c_int, c_p)
declare(pango, 'pango_layout_get_extents', None, c_p, c_p, c_p)

dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit('no X display')

def text_property(window, name):
    atom = x11.XInternAtom(dpy, name, 0)
    kind, fmt, n, left, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), c_p()
    if x11.XGetWindowProperty(dpy, window, atom, 0, 4096, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                              ctypes.byref(n), ctypes.byref(left), ctypes.byref(data)) != 0 or not data:
        return None
    raw = ctypes.string_at(data, n.value) if fmt.value == 8 else b''
    x11.XFree(data)
    return raw.decode('utf-8', 'replace') if kind.value else None

def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout

# The caption as the program gave it to the frame.
caption = text_property(xid, b'_NET_WM_NAME')
if caption is None:
    caption = text_property(xid, b'WM_NAME') or ''

# The frame: the window that holds the client; its title bar lies in the
# top extent, the label (where the caption is drawn) is its widest part.
frame = re.search(r'Parent window id: (0x[0-9a-f]+)', run('xwininfo', '-children', '-id', hex(xid)))
root = re.search(r'Root window id: (0x[0-9a-f]+)', run('xwininfo', '-children', '-id', hex(xid)))
if not frame or not root or frame.group(1) == root.group(1):
    sys.exit('no frame around %s' % hex(xid))
frame = frame.group(1)
extents = run('xprop', '-id', hex(xid), '-notype', '_NET_FRAME_EXTENTS').split('=')[-1]
extents = [int(v) for v in re.findall(r'\d+', extents)]
top = extents[2] if len(extents) == 4 else 0
geometry = re.compile(r'^( *)(0x[0-9a-f]+) .* (\d+)x(\d+)\+(-?\d+)\+(-?\d+) +\+-?\d+\+-?\d+$')
windows = []
for line in run('xwininfo', '-tree', '-id', frame).splitlines():
    m = geometry.match(line)
    if m:
        windows.append((len(m.group(1)), m.group(2)) + tuple(int(m.group(n)) for n in range(3, 7)))
frame_width = int(re.search(r'Width: (\d+)', run('xwininfo', '-id', frame)).group(1))
title = None
for i, (depth, wid, w, h, x, y) in enumerate(windows):
    if depth == 5 and y + h <= top and (title is None or w * h > title[2] * title[3]):
        title = (i, wid, w, h)
label = None
if title is not None:
    for depth, wid, w, h, x, y in windows[title[0] + 1:]:
        if depth <= 5:
            break
        if depth == 8 and h * 2 > title[3] and (label is None or w > label[1]):
            label = (wid, w)
if label is None or 'IsViewable' not in run('xwininfo', '-id', label[0]):
    sys.exit('no title bar in the frame of %s' % hex(xid))

# The title font: the window manager's configuration file for the active
# window's title, else its built-in font.
family, size, weight, slant = 'arial,sans', 8, 'bold', 'normal'
environ = {}
pid = re.search(r'= (\d+)', run('xprop', '-root', '-notype', '_OPENBOX_PID'))
if pid:
    try:
        with open('/proc/%s/environ' % pid.group(1), 'rb') as f:
            environ = dict(e.decode(errors='replace').split('=', 1) for e in f.read().split(b'\0') if b'=' in e)
    except OSError:
        pass
home = environ.get('HOME', os.environ.get('HOME', ''))
config = re.search(r'= "(.*)"', run('xprop', '-root', '-notype', '_OB_CONFIG_FILE'))
places = [config.group(1)] if config else []
places.append(os.path.join(environ.get('XDG_CONFIG_HOME') or os.path.join(home, '.config'), 'openbox', 'rc.xml'))
places += [os.path.join(d, 'openbox', 'rc.xml') for d in (environ.get('XDG_CONFIG_DIRS') or '/etc/xdg').split(':')]
for place in places:
    if os.path.isfile(place):
        ns = {'o': 'http://openbox.org/3.4/rc'}
        for font in ET.parse(place).getroot().iterfind('o:theme/o:font', ns):
            if font.get('place', '').lower() == 'activewindow':
                family = font.findtext('o:name', family, ns).strip()
                size = int(font.findtext('o:size', str(size), ns).strip())
                weight = font.findtext('o:weight', weight, ns).strip().lower()
                slant = font.findtext('o:slant', slant, ns).strip().lower()
        break

# Measured as the window manager measures and draws it: Pango on this
# display, the caption cut with an ellipsis where it is wider than the
# label less a 2-pixel edge each side (a parent-relative label, as the
# theme's).
context = pango.pango_font_map_create_context(pangoxft.pango_xft_get_font_map(dpy, x11.XDefaultScreen(dpy)))
layout = pango.pango_layout_new(context)
description = pango.pango_font_description_new()
pango.pango_font_description_set_family(description, family.encode())
pango.pango_font_description_set_weight(description, {'light': 300, 'normal': 400, 'semibold': 600, 'bold': 700,
                                                      'ultrabold': 800}.get(weight, 400))
pango.pango_font_description_set_style(description, {'italic': 2, 'oblique': 1}.get(slant, 0))
pango.pango_font_description_set_size(description, size * 1024)
pango.pango_layout_set_font_description(layout, description)
pango.pango_layout_set_single_paragraph_mode(layout, 1)
pango.pango_layout_set_text(layout, caption.encode(), -1)

class Rectangle(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int)]
logical = Rectangle()
pango.pango_layout_get_extents(layout, None, ctypes.byref(logical))
room = label[1] - 4
pango.pango_layout_set_width(layout, room * 1024)
pango.pango_layout_set_ellipsize(layout, 2)
print('caption=' + caption)
print('font=%s %s %s %d' % (family, weight, slant, size))
print('frame=%d' % frame_width)
print('room=%d' % room)
print('text=%d' % ((logical.width + 1023) // 1024))
cut = pango.pango_layout_is_ellipsized(layout)
print('cut=%d' % cut)
if cut and picture:
    run('import', '-window', title[1], picture)
PY
  ;;
esac
)SH";

using linuxside::ReadWhole;
using linuxside::ShellQuoted;
using linuxside::UnixPathOf;
using linuxside::WriteWhole;

// The X window Wine made for a top-level window.
std::string XWindowOf(const Window& window)
{
    // Wine's X11 driver keeps the X window id as this property of the window; when it is absent
    // there is nothing on the display to act on, so the call fails before any script runs.
    const HANDLE xid = ::GetPropW(window.Handle(), L"__wine_x11_whole_window");
    if (xid == nullptr)
        throw Failure(window.Describe() + L" has no X window (not Wine's X11 driver, or not a top-level window)");
    std::ostringstream text;
    // Lowercase hex with a "0x" prefix and no padding, the form xwininfo -id and xprop -id accept;
    // a handle value of 0x2a00004 gives "0x2a00004".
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
    // GetTempFileNameW creates an empty file with a unique name. Only that name is used, as the
    // stem of the script and answer files, and the empty file itself is deleted at once.
    if (::GetTempPathW(MAX_PATH, temp) == 0 || ::GetTempFileNameW(temp, L"frm", 0, base) == 0)
        throw Failure(L"no temporary file for " + what);
    // Both names come from the same unique stem, so two calls running at once never read each
    // other's answer.
    const std::wstring script = std::wstring(base) + L".sh";
    const std::wstring answer = std::wstring(base) + L".out";
    ::DeleteFileW(base);
    // The script is written anew for each call, from the constant text above.
    if (!WriteWhole(script, kFrameScript))
        throw Failure(L"the script for " + what + L" could not be written");
    const std::string unixScript = UnixPathOf(script);
    const std::string unixAnswer = UnixPathOf(answer);
    // UnixPathOf gives an empty string where a path has no Linux counterpart; that is taken to
    // mean the driver is not running under Wine.
    if (unixScript.empty() || unixAnswer.empty())
        throw Failure(what + L": the X display is reached only under Wine");
    // Output goes first to a ".part" file, then "exit <status>" is appended, and only then is the
    // file renamed to the answer name. The answer file therefore appears only when the script has
    // finished and its text is complete, which is what the polling loop below relies on.
    const std::string part = ShellQuoted(unixAnswer + ".part");
    const std::string line = "sh " + ShellQuoted(unixScript) + " " + args + " >" + part + " 2>&1; echo exit $? >>" + part +
                             "; mv " + part + " " + ShellQuoted(unixAnswer);
    // (No double quote inside: the line is one quoted argument of sh.)
    std::wstring command = L"Z:\\bin\\sh -c \"" + Wide(line) + L"\"";
    // A plain start: no inherited handles, the caller's environment and the caller's current
    // folder.
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, so it is given the buffer of the non-const
    // command string.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::DeleteFileW(script.c_str());
        throw Failure(what + L": sh could not be started (error " + std::to_wstring(::GetLastError()) + L")");
    }
    // The handles are closed at once, because the end of the run is known from the answer file and
    // not from the process.
    if (pi.hThread != nullptr)
        ::CloseHandle(pi.hThread);
    if (pi.hProcess != nullptr)
        ::CloseHandle(pi.hProcess);
    // A fixed 20 s limit, independent of any window or program time-out.
    const ULONGLONG nEnd = ::GetTickCount64() + 20000;
    // Polls every 10 ms for the renamed answer file.
    while (::GetFileAttributesW(answer.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount64() > nEnd) {
            ::DeleteFileW(script.c_str());
            throw Failure(what + L": no answer from the X display within 20 s");
        }
        ::Sleep(10);
    }
    // The answer holds the script's standard output and standard error together (2>&1), followed
    // by the status line.
    std::string output = ReadWhole(answer);
    ::DeleteFileW(answer.c_str());
    ::DeleteFileW(script.c_str());
    // The last "exit " is the appended status line. For "pressed Return\nexit 0\n", at is 15, the
    // code is the one character "0" before the next newline, and the output is cut back to
    // "pressed Return\n".
    const size_t at = output.rfind("exit ");
    // When no status line is found the code is "?", which counts as a failure below.
    const std::string code = at == std::string::npos ? std::string("?") : output.substr(at + 5, output.find('\n', at) - at - 5);
    // The status line and everything after it are dropped, so the caller sees only what the script
    // printed.
    output.resize(at == std::string::npos ? output.size() : at);
    // A nonzero status carries the script's own message (for example "no frame around 0x...") into
    // the Failure text.
    if (code != "0")
        throw Failure(what + L" failed: " + Wide(output));
    return output;
}

}  // namespace

// Gives the frame's allowed actions as lowercase names with the _NET_WM_ACTION_ and _OB_WM_ACTION_
// prefixes removed, one per non-empty line; "_NET_WM_ACTION_MAXIMIZE_HORZ" becomes
// "maximize_horz".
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

// Runs the script again on every call and compares the names exactly, so action must already be
// lowercase and without its prefix.
bool FrameOffers(const Window& window, const std::wstring& action)
{
    const std::vector<std::wstring> actions = FrameOffers(window);
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The script takes the shown square buttons on the right half of the frame, left to right. "close"
// is the last of them and "minimize" the first; "maximize" is the second from last, and only when
// there are three. The script moves the pointer there and rechecks up to five times that the
// pointer shows this frame before it clicks. The returned "clicked at X,Y" line keeps its trailing
// newline.
std::wstring ClickFrameButton(const Window& window, const std::wstring& button)
{
    return Wide(RunOnDisplay("click " + XWindowOf(window) + " " + ShellQuoted(Utf8(button)),
                 L"a click on the " + button + L" button of the frame of " + window.Describe()));
}

// The script activates the X window, waits 0.3 s, then sends the keys with xdotool's key names and
// with held modifiers cleared; nothing is returned.
void PressOnDisplay(const Window& window, const std::wstring& keys)
{
    RunOnDisplay("keys " + XWindowOf(window) + " " + ShellQuoted(Utf8(keys)),
                 L"the keys " + keys + L" on the display, to " + window.Describe());
}

// Clicks whatever the display shows at the point, with no check of which window is there; the
// reply "clicked at X,Y on 0x..." names that window and loses its trailing newline.
std::wstring ClickOnDisplay(POINT at)
{
    const std::string point = std::to_string(at.x) + " " + std::to_string(at.y);
    std::wstring done = Wide(RunOnDisplay("point " + point, L"a click at " + Wide(point) + L" on the display"));
    while (!done.empty() && (done.back() == L'\n' || done.back() == L'\r'))
        done.pop_back();
    return done;
}

// Any part other than kTitleBar is taken as the bottom-right corner.
std::wstring DragFrame(const Window& window, FramePart part, int dx, int dy)
{
    const char* name = part == FramePart::kTitleBar ? "title" : "corner";
    // Steps of at most about 12 pixels, as a hand's drag reaches the window
    // manager: many small moves, each a new place or size of the window.
    const int steps = std::max(4, (std::max(std::abs(dx), std::abs(dy)) + 11) / 12);
    // For the title bar the script tries points at 40, 30, 50 … percent of the frame's width,
    // halfway down the title bar. For the corner it uses the point 3 pixels in from the
    // bottom-right edge. It uses the first point whose pointer shows the frame itself, and fails
    // when none does.
    std::wstring done = Wide(RunOnDisplay("drag " + XWindowOf(window) + " " + name + " " + std::to_string(dx) + " " +
                                              std::to_string(dy) + " " + std::to_string(steps),
                                          L"a drag of the " + Wide(name) + L" of the frame of " + window.Describe()));
    while (!done.empty() && (done.back() == L'\n' || done.back() == L'\r'))
        done.pop_back();
    return done;
}

// No window is activated first: the keys go to whichever window holds the keyboard on the display
// now.
void TypeOnDisplay(const std::wstring& keys)
{
    RunOnDisplay("typed " + ShellQuoted(Utf8(keys)), L"the keys " + keys + L" on the display");
}

// The same lowercase "0x" hex form that DisplayWindowAt prints, so the two strings can be compared
// directly.
std::wstring DisplayWindowOf(const Window& window)
{
    return Wide(XWindowOf(window));
}

// The script walks the window manager's stacking list from the top. It returns the first viewable
// window whose rectangle, widened by its frame extents, contains the point, and "none" when no
// window does.
std::wstring DisplayWindowAt(POINT at)
{
    const std::string point = std::to_string(at.x) + " " + std::to_string(at.y);
    std::wstring id = Wide(RunOnDisplay("top " + point, L"the window the display shows at " + Wide(point)));
    while (!id.empty() && (id.back() == L'\n' || id.back() == L'\r'))
        id.pop_back();
    return id;
}

// The picture is passed only when its path has a Linux counterpart, and the script takes it only
// when the caption is cut. The font is read from the window manager's configuration file, with a
// built-in default otherwise. "room" is the label's width less 4 pixels, and "text" is the
// caption's width rounded up from Pango units, so a width of 51300 units gives (51300+1023)/1024 =
// 51 pixels.
FrameTitle TitleInFrame(const Window& window, const std::wstring& picture)
{
    std::string args = "caption ";
    args += XWindowOf(window);
    if (!picture.empty()) {
        const std::string unixPicture = UnixPathOf(picture);
        if (!unixPicture.empty()) {
            args += ' ';
            args += ShellQuoted(unixPicture);
        }
    }
    const std::string output = RunOnDisplay(args, L"the caption in the frame of " + window.Describe());
    FrameTitle title;
    std::istringstream lines(output);
    // Counts the recognised keys; the else branch takes back the count for any other key, so only
    // the six figures the script prints can reach the required total.
    int nFields = 0;
    for (std::string line; std::getline(lines, line);) {
        // The line is split at its first '=', so a caption that itself contains '=' keeps all of
        // its text.
        const size_t at = line.find('=');
        if (at == std::string::npos)
            continue;
        const std::string key = line.substr(0, at);
        const std::string value = line.substr(at + 1);
        ++nFields;
        if (key == "caption")
            title.caption = Wide(value);
        else if (key == "font")
            title.font = Wide(value);
        else if (key == "frame")
            title.frameWidth = std::stoi(value);
        else if (key == "room")
            title.room = std::stoi(value);
        else if (key == "text")
            title.textWidth = std::stoi(value);
        else if (key == "cut")
            title.cut = value != "0";
        else
            --nFields;
    }
    // Six recognised lines are needed for a complete answer; an answer with fewer fails and shows
    // the raw output.
    if (nFields != 6)
        throw Failure(L"the caption in the frame of " + window.Describe() + L": an answer without all its figures: " +
                      Wide(output));
    return title;
}

}  // namespace drive
