// The Win32 calls the walkthrough driver's classes share: reading another
// process's windows without waiting on a busy program, walking them, and
// posting keys and characters. Internal to the driver.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace drive::detail {

// A read that a busy program does not answer in this time fails; a test
// must not hang on a program that hangs.
inline constexpr UINT kReadTimeoutMs = 5000;

std::wstring Seconds(std::chrono::milliseconds ms);
std::wstring Lower(std::wstring text);
// "&Save" reads "Save"; "&&" stands for one '&'.
std::wstring WithoutMnemonic(const std::wstring& text);
// In double quotes, line ends shown as \r and \n.
std::wstring Quoted(const std::wstring& text);

// SendMessageTimeout: false when the window did not answer in time.
bool SendTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
std::wstring ClassOf(HWND hwnd);
bool IsClass(HWND hwnd, const wchar_t* className);
// The text the window's procedure gives (an edit's contents), or without
// an answer the text the system keeps for the window (then false).
bool ReadText(HWND hwnd, std::wstring& text);
std::wstring TextOrEmpty(HWND hwnd);
// All descendants, in Z order, depth first.
std::vector<HWND> Descendants(HWND parent);
// Top-level windows of all threads of a process, topmost first.
std::vector<HWND> TopLevelWindows(DWORD pid);
HWND TopVisibleWindow(DWORD pid);

// WM_KEYDOWN and WM_KEYUP with the lParam a keyboard gives them.
void PostKey(HWND hwnd, UINT vk);
// One WM_CHAR a character; '\n' as the Enter key's '\r'.
void PostChars(HWND hwnd, const std::wstring& text);

}  // namespace drive::detail
