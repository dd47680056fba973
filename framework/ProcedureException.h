// The report of an exception caught where a window or dialog procedure
// returns to the system, which must never see one, or where a message loop
// hands a message to the windows' PreTranslateMessage. The debugger output
// (OutputDebugStringW) always says what it was and where; a command that did
// not complete (WM_COMMAND, WM_SYSCOMMAND, a dialog's WM_INITDIALOG, a key) also
// tells the person at the screen through the standard message box. Repeats
// of one kind are counted rather than written out each time, and no box
// opens while one of these boxes is open.
//
// The debugger output is read with a debugger or a debug-output viewer on
// Windows; under Wine (8.0) it goes to the "seh" channel on standard error:
// WINEDEBUG=-all,warn+seh shows each line as
// "warn:seh:OutputDebugStringA "Exception caught at the ...\n"".
#pragma once

#include <windows.h>

#include <typeinfo>

class CWnd;

// Call only inside a catch block: the exception being handled is the one
// reported. pszProcedure names the procedure ("window procedure", "message
// pre-translation"); pWndType is the type of the window's object, taken
// before its handler ran (the handler may have deleted the object). Never
// throws.
void AfxReportProcedureException(const wchar_t* pszProcedure, HWND hWnd, const std::type_info* pWndType,
                                 UINT nDialogTemplate, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
