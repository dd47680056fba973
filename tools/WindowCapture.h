// Copies a window, or the whole screen, as the display shows it and saves
// the copy as a PNG picture; shared by screenshot.exe and the walkthrough
// driver.
//
// The copy is made with BitBlt from the window's DC. Under Wine's X11
// driver that works for any process's windows; under the null graphics
// driver only for the caller's own windows (another process's window DC
// has no pixels there), and the capture then fails.
#pragma once

#include <windows.h>

#include <string>

enum class CaptureResult { kSaved, kCaptureFailed, kSaveFailed };

// The whole window, frame and caption included.
CaptureResult SaveWindowPng(HWND hwnd, const std::wstring& path);
// The whole screen.
CaptureResult SaveScreenPng(const std::wstring& path);
