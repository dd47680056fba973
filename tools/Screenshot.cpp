// screenshot.exe: saves a top-level window, or the whole screen, as a PNG.
// It runs under Wine beside the program (same prefix, same display) so that a
// person can look at what the program shows; tools/screenshot wraps it.
//
//   screenshot <part of a window title> <out.png> [wait-seconds]
//   screenshot --all <out.png>
//   screenshot --list
//   screenshot --command <part of a window title> <command id>
//
// The copy is what the display shows: parts of the window that another
// window covers come out as that window.
//
// Exit codes: 0 saved (or listed), 1 usage, 2 no such window, 3 capture
// failed, 4 saving failed.

#include <windows.h>

#include "tools/WindowCapture.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

enum ExitCode { kOk = 0, kUsage = 1, kNotFound = 2, kCaptureFailed = 3, kSaveFailed = 4 };

// Console output as UTF-8: window titles may hold any character, and the
// wrapper's terminal expects UTF-8.
void PrintUtf8(FILE* stream, const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                        utf8.data(), n, nullptr, nullptr);
    fwrite(utf8.data(), 1, utf8.size(), stream);
    fflush(stream);
}

std::wstring Lower(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring WindowTitle(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0)
        return std::wstring();
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
    return title;
}

// Visible top-level windows that have a title, topmost first (EnumWindows
// walks the Z order from the top).
std::vector<HWND> TitledWindows()
{
    std::vector<HWND> windows;
    EnumWindows([](HWND hwnd, LPARAM param) -> BOOL {
        if (IsWindowVisible(hwnd) && GetWindowTextLengthW(hwnd) > 0)
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindWindowByTitlePart(const std::wstring& part)
{
    const std::wstring wanted = Lower(part);
    for (HWND hwnd : TitledWindows())
        if (Lower(WindowTitle(hwnd)).find(wanted) != std::wstring::npos)
            return hwnd;
    return nullptr;
}

int ListWindows()
{
    for (HWND hwnd : TitledWindows()) {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        wchar_t geometry[64];
        swprintf(geometry, 64, L"%ldx%ld+%ld+%ld\t", rc.right - rc.left, rc.bottom - rc.top,
                 rc.left, rc.top);
        PrintUtf8(stdout, geometry + WindowTitle(hwnd) + L"\n");
    }
    return kOk;
}

int Usage()
{
    PrintUtf8(stderr, L"usage: screenshot <part of a window title> <out.png> [wait-seconds]\n"
                      L"       screenshot --all <out.png>\n"
                      L"       screenshot --list\n"
                      L"       screenshot --command <part of a window title> <command id>\n");
    return kUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && wcscmp(argv[1], L"--list") == 0)
        return ListWindows();
    // Posts a menu command to a window, so a dialog or page can be opened
    // before it is captured.
    if (argc == 4 && wcscmp(argv[1], L"--command") == 0) {
        HWND hwnd = FindWindowByTitlePart(argv[2]);
        wchar_t* end = nullptr;
        const unsigned long id = wcstoul(argv[3], &end, 10);
        if (end == argv[3] || *end != L'\0')
            return Usage();
        if (!hwnd) {
            PrintUtf8(stderr, L"screenshot: no visible window whose title contains \"" + std::wstring(argv[2]) +
                                  L"\"\n");
            return kNotFound;
        }
        return PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0) ? kOk : kCaptureFailed;
    }
    if (argc < 3 || argc > 4)
        return Usage();

    const std::wstring target = argv[1];
    const std::wstring path = argv[2];
    CaptureResult result = CaptureResult::kCaptureFailed;

    if (target == L"--all") {
        if (argc != 3)
            return Usage();
        result = SaveScreenPng(path);
        if (result == CaptureResult::kCaptureFailed) {
            PrintUtf8(stderr, L"screenshot: could not copy the screen\n");
            return kCaptureFailed;
        }
    } else {
        double waitSeconds = 10;
        if (argc == 4) {
            wchar_t* end = nullptr;
            waitSeconds = wcstod(argv[3], &end);
            if (end == argv[3] || *end != L'\0' || waitSeconds < 0)
                return Usage();
        }
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitSeconds * 1000);
        HWND hwnd = FindWindowByTitlePart(target);
        while (!hwnd && GetTickCount64() < deadline) {
            Sleep(100);
            hwnd = FindWindowByTitlePart(target);
        }
        if (!hwnd) {
            PrintUtf8(stderr, L"screenshot: no visible window whose title contains \"" + target +
                                  L"\"\n");
            return kNotFound;
        }
        // A window that has just appeared may not have painted yet.
        Sleep(500);
        result = SaveWindowPng(hwnd, path);
        if (result == CaptureResult::kCaptureFailed) {
            PrintUtf8(stderr, L"screenshot: could not copy the window \"" + WindowTitle(hwnd) +
                                  L"\"\n");
            return kCaptureFailed;
        }
    }

    if (result != CaptureResult::kSaved) {
        PrintUtf8(stderr, L"screenshot: could not save " + path + L"\n");
        return kSaveFailed;
    }
    return kOk;
}
