// driver.exe: the walkthrough driver on the command line, for people and
// scripts (tools/drive wraps it). It works the running program's windows
// as the driver library does (see Driver.h).
//
//   driver [--exe <name.exe> | --pid <n>] [--timeout <seconds>] <command>...
//
// <window> is part of a window title (case-insensitive; "" is the topmost
// window), <control> a control id or a control's text ('&' ignored).
//
// Exit codes: 0 done, 1 usage, 2 the driver failed (the reason on stderr).

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/Driver.h"
#include "tools/WindowCapture.h"

namespace {

// The usage text is printed to stderr in two cases, and both exit with code 1. The first is when
// no command is given or help is asked for. The second is when Run throws Usage because no branch
// accepts the command's name and argument count.
const wchar_t* const kUsage =
    L"usage: driver [--exe <name.exe> | --pid <n>] [--timeout <seconds>] <command>\n"
    L"  list                             windows of the program and their controls\n"
    L"  windows                          its top-level windows, topmost first\n"
    L"  menu <item> <item>...            e.g. menu File \"New Test\"\n"
    L"  click <window> [<control>]       a click at the centre of the control (or window)\n"
    L"  type <window> <control> <text>   click into the field, select all, type\n"
    L"  text <window> [<control>]\n"
    L"  items <window> <control>         items of a combo or list box ('*': selected)\n"
    L"  select <window> <control> <item>\n"
    L"  check <window> <control> on|off\n"
    L"  key [<window> <control>] <key>   Esc, Enter, Tab, Space, Up, Down, Left, Right, F1, a letter...\n"
    L"  chars <text>                     characters to the focused window\n"
    L"  close <window>                   as the close box of its caption\n"
    L"  move <window> <x> <y>            where a drag of its caption ends (top-left corner)\n"
    L"  restore <window>                 as the restore button of its caption\n"
    L"  focus                            the window with the keyboard focus\n"
    L"  message                          the open message box: title, text, buttons\n"
    L"  answer <button text>\n"
    L"  file <full path> [--no-replace]  works the open or save file dialog\n"
    L"  wait <window> [<seconds>]\n"
    L"  shot <window> <out.png> | shot --all <out.png>\n"
    L"<window>: part of a title (\"\" the topmost window); <control>: an id or a text\n";

// Writes the text as UTF-8 bytes with fwrite and flushes after each call, so pieces sent to stdout
// and stderr come out in the order they were printed.
void Print(FILE* stream, const std::wstring& text)
{
    const std::string utf8 = drive::Utf8(text);
    fwrite(utf8.data(), 1, utf8.size(), stream);
    fflush(stream);
}

// Thrown by Run for an unknown command, a wrong argument count or an unknown key name. It carries
// no reason; wmain answers it with the usage text and exit code 1.
struct Usage {};

// Accepts an optional leading minus followed by at least one decimal digit. "7" and "-12" pass;
// "", "-" and "1a" do not. No bound on the digit count is checked before _wtoi reads the text.
bool IsNumber(const std::wstring& text)
{
    if (text.empty())
        return false;
    size_t i = text[0] == L'-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

// An empty title part takes the program's topmost window at once and fails if there is none. Any
// other text goes through WaitWindow, which waits under the program's timeout for a window whose
// title contains it.
drive::Window TopWindow(const drive::Program& program, const std::wstring& titlePart)
{
    if (titlePart.empty()) {
        drive::Window top = program.Top();
        if (!top)
            throw drive::Failure(program.Describe() + L" has no visible window");
        return top;
    }
    return program.WaitWindow(titlePart);
}

// Any argument IsNumber accepts is read as a control id, so a control whose text is "2" can be
// reached only by its id. Anything else is matched as the control's text.
drive::Window Control(const drive::Window& window, const std::wstring& control)
{
    return IsNumber(control) ? window.Child(_wtoi(control.c_str())) : window.Child(control);
}

// a holds the command and its arguments, with wmain's options already removed, and n counts the
// arguments after the command. Each branch checks both the name and n, so "click A B C" falls
// through to Usage. Every failure of the library comes out as drive::Failure.
int Run(drive::Program& program, const std::vector<std::wstring>& a)
{
    if (a.empty())
        throw Usage();
    const std::wstring& command = a[0];
    const size_t n = a.size() - 1;
    auto arg = [&a](size_t i) -> const std::wstring& { return a[i]; };

    if (command == L"list" && n == 0) {
        Print(stdout, program.Listing(true));
    } else if (command == L"windows" && n == 0) {
        Print(stdout, program.Listing(false));
    } else if (command == L"menu" && n >= 1) {
        program.Menu(std::vector<std::wstring>(a.begin() + 1, a.end()));
    } else if (command == L"click" && n == 1) {
        TopWindow(program, arg(1)).Click();
    } else if (command == L"click" && n == 2) {
        Control(TopWindow(program, arg(1)), arg(2)).Click();
    } else if (command == L"type" && n == 3) {
        Control(TopWindow(program, arg(1)), arg(2)).Type(arg(3));
    } else if (command == L"text" && (n == 1 || n == 2)) {
        const drive::Window window = TopWindow(program, arg(1));
        Print(stdout, (n == 1 ? window : Control(window, arg(2))).Text() + L"\n");
    } else if (command == L"items" && n == 2) {
        const drive::Window list = Control(TopWindow(program, arg(1)), arg(2));
        // Each item's running position is compared with the selected index. The selected item gets
        // "* " and the others two spaces, so their texts line up: with index 1 of A, B, C the
        // output is "  A", "* B", "  C".
        const int selected = list.SelectedIndex();
        int i = 0;
        for (const std::wstring& item : list.Items())
            Print(stdout, (i++ == selected ? L"* " : L"  ") + item + L"\n");
    } else if (command == L"select" && n == 3) {
        Control(TopWindow(program, arg(1)), arg(2)).Select(arg(3));
    } else if (command == L"check" && n == 3 && (arg(3) == L"on" || arg(3) == L"off")) {
        Control(TopWindow(program, arg(1)), arg(2)).SetChecked(arg(3) == L"on");
    } else if (command == L"key" && (n == 1 || n == 3)) {
        // The key name is always the last argument. With one argument the key goes through the
        // program; with three it goes to the named control. A name that KeyFromName maps to 0 is
        // treated as a usage error.
        const UINT vk = drive::KeyFromName(arg(n));
        if (vk == 0)
            throw Usage();
        if (n == 1)
            program.Key(vk);
        else
            Control(TopWindow(program, arg(1)), arg(2)).Key(vk);
    } else if (command == L"close" && n == 1) {
        TopWindow(program, arg(1)).Close();
    } else if (command == L"move" && n == 3 && IsNumber(arg(2)) && IsNumber(arg(3))) {
        TopWindow(program, arg(1)).Move(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()));
    } else if (command == L"restore" && n == 1) {
        TopWindow(program, arg(1)).RestoreFromMaximized();
    } else if (command == L"chars" && n == 1) {
        program.Chars(arg(1));
    } else if (command == L"focus" && n == 0) {
        Print(stdout, program.Focus().Describe() + L"\n");
    } else if (command == L"message" && n == 0) {
        const drive::Message m = program.WaitMessage();
        Print(stdout, L"title: " + m.title + L"\ntext: " + m.text + L"\nbuttons:");
        for (const std::wstring& button : m.buttons)
            Print(stdout, L" [" + button + L"]");
        Print(stdout, L"\n");
    } else if (command == L"answer" && n == 1) {
        program.Answer(arg(1));
    } else if (command == L"file" && (n == 1 || (n == 2 && arg(2) == L"--no-replace"))) {
        // The second argument is true unless "--no-replace" follows the path.
        program.ChooseFile(drive::WindowsPath(arg(1)), n == 1);
    } else if (command == L"wait" && (n == 1 || n == 2)) {
        if (n == 2)
            program.SetTimeout(drive::Ms(static_cast<long long>(_wtof(arg(2).c_str()) * 1000)));
        Print(stdout, program.WaitWindow(arg(1)).Describe() + L"\n");
    } else if (command == L"shot" && n == 2) {
        const std::wstring path = drive::WindowsPath(arg(2));
        // "--all" in the window's place saves the whole screen instead; any other text names a
        // window.
        if (arg(1) != L"--all")
            TopWindow(program, arg(1)).Shot(path);
        else if (SaveScreenPng(path) != CaptureResult::kSaved)
            throw drive::Failure(L"could not save the screen to " + path);
    } else {
        throw Usage();
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    // The executable that is attached to when no nonzero --pid is given.
    std::wstring exeName = L"Vudadar.exe";
    DWORD pid = 0;
    drive::Ms timeout = drive::kDefaultTimeout;
    // Options are taken in pairs from the front while at least two arguments remain and the first
    // starts with "--". An unknown option, or a last option with no value, stops the loop and
    // stays in place as the command, which Run then rejects as a usage error.
    while (args.size() >= 2 && args[0].starts_with(L"--")) {
        if (args[0] == L"--exe")
            exeName = args[1];
        else if (args[0] == L"--pid")
            pid = static_cast<DWORD>(_wtoi(args[1].c_str()));
        else if (args[0] == L"--timeout")
            timeout = drive::Ms(static_cast<long long>(_wtof(args[1].c_str()) * 1000));
        else
            break;
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == L"help" || args[0] == L"-h" || args[0] == L"--help") {
        Print(stderr, kUsage);
        return 1;
    }
    try {
        drive::Program program;
        // A nonzero --pid wins over --exe. A pid of 0, or one _wtoi cannot read, falls back to
        // attaching by name.
        if (pid != 0)
            program.Attach(pid);
        else
            program.AttachByName(exeName);
        // Set after attaching and before the command, so each wait in Run uses it unless wait sets
        // its own.
        program.SetTimeout(timeout);
        return Run(program, args);
    } catch (const Usage&) {
        Print(stderr, kUsage);
        return 1;
    } catch (const drive::Failure& failure) {
        Print(stderr, L"driver: " + drive::Wide(failure.what()) + L"\n");
        return 2;
    }
}
