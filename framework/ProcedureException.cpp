#include "framework/ProcedureException.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "framework/File.h"
#include "framework/String.h"
#include "framework/UiAnswerer.h"

namespace {

// The program's string table may word the box's first line; without it the
// class library's own text stands.
constexpr UINT kCommandFailedStringId = 61705;
// A kind is written out in full this many times, then only at its 10th,
// 100th, ... occurrence: a paint or timer handler that throws each time
// would otherwise bury everything else in the output.
constexpr unsigned kFullReports = 3;

// Set while one of these boxes is open: its message loop may dispatch the
// same failing command again.
thread_local bool t_bBoxOpen = false;

std::wstring Widen(const char* psz)
{
    if (psz == nullptr || *psz == '\0')
        return std::wstring();
    const int nLength = ::MultiByteToWideChar(CP_ACP, 0, psz, -1, nullptr, 0);
    if (nLength <= 1)
        return std::wstring();
    std::wstring text(static_cast<size_t>(nLength), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, psz, -1, text.data(), nLength);
    text.resize(static_cast<size_t>(nLength - 1));
    return text;
}

std::wstring TypeName(const std::type_info* pType)
{
    if (pType == nullptr)
        return std::wstring();
    int nStatus = 0;
    char* pszName = abi::__cxa_demangle(pType->name(), nullptr, nullptr, &nStatus);
    std::wstring name = Widen(nStatus == 0 && pszName != nullptr ? pszName : pType->name());
    std::free(pszName);
    return name;
}

struct CCaught {
    std::wstring type;  // the exception's type, empty when unknown
    std::wstring text;  // what() or the file error's message; "unknown exception" for anything else
};

// Only inside a catch block: describes the exception being handled.
CCaught DescribeCurrentException()
{
    try {
        throw;
    } catch (const CFileException& e) {
        CString strMessage;
        if (e.GetErrorMessage(strMessage) && !strMessage.IsEmpty())
            return {TypeName(&typeid(e)), strMessage.GetString()};
        return {TypeName(&typeid(e)), Widen(e.what())};
    } catch (const std::exception& e) {
        return {TypeName(&typeid(e)), Widen(e.what())};
    } catch (...) {
        return {TypeName(abi::__cxa_current_exception_type()), L"unknown exception"};
    }
}

const wchar_t* MessageName(UINT message)
{
    switch (message) {
    case WM_COMMAND: return L"WM_COMMAND";
    case WM_SYSCOMMAND: return L"WM_SYSCOMMAND";
    case WM_INITDIALOG: return L"WM_INITDIALOG";
    case WM_NOTIFY: return L"WM_NOTIFY";
    case WM_PAINT: return L"WM_PAINT";
    case WM_TIMER: return L"WM_TIMER";
    case WM_CREATE: return L"WM_CREATE";
    case WM_DESTROY: return L"WM_DESTROY";
    case WM_SIZE: return L"WM_SIZE";
    case WM_KEYDOWN: return L"WM_KEYDOWN";
    case WM_SYSKEYDOWN: return L"WM_SYSKEYDOWN";
    case WM_CHAR: return L"WM_CHAR";
    case WM_LBUTTONDOWN: return L"WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return L"WM_LBUTTONUP";
    case WM_MOUSEMOVE: return L"WM_MOUSEMOVE";
    case WM_DRAWITEM: return L"WM_DRAWITEM";
    case WM_HSCROLL: return L"WM_HSCROLL";
    case WM_VSCROLL: return L"WM_VSCROLL";
    default: return nullptr;
    }
}

// A command the person gave, which therefore did not complete.
bool IsCommand(UINT message)
{
    // A key can be a command too (an accelerator, Esc or Enter on a page).
    return message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_INITDIALOG || message == WM_KEYDOWN ||
           message == WM_SYSKEYDOWN || message == WM_CHAR;
}

// "message 0x0111 WM_COMMAND (command 40961, notification 0)" and the like.
std::wstring DescribeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    wchar_t szText[160];
    const wchar_t* pszName = MessageName(message);
    int n = swprintf(szText, 160, L"message 0x%04X%ls%ls", message, pszName != nullptr ? L" " : L"",
                     pszName != nullptr ? pszName : L"");
    if (n < 0)
        n = 0;
    switch (message) {
    case WM_COMMAND:
        swprintf(szText + n, 160 - n, L" (command %u, notification %u)", LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_SYSCOMMAND:
        swprintf(szText + n, 160 - n, L" (system command 0x%04X)", static_cast<unsigned>(wParam & 0xFFF0));
        break;
    case WM_NOTIFY:
        if (const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam))
            swprintf(szText + n, 160 - n, L" (control %u, notification %d)", static_cast<unsigned>(pHeader->idFrom),
                     static_cast<int>(pHeader->code));
        break;
    case WM_TIMER:
        swprintf(szText + n, 160 - n, L" (timer %llu)", static_cast<unsigned long long>(wParam));
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        swprintf(szText + n, 160 - n, L" (key 0x%02X)", static_cast<unsigned>(wParam & 0xFF));
        break;
    default:
        break;
    }
    return szText;
}

// "CPortsDialog (dialog template 177), window class "#32770"": the object's
// class first, as the window classes the library registers say little.
std::wstring DescribeWindow(HWND hWnd, const std::type_info* pWndType, UINT nDialogTemplate)
{
    std::wstring text = TypeName(pWndType);
    if (nDialogTemplate != 0)
        text += (text.empty() ? L"" : L" ") + std::wstring(L"(dialog template ") + std::to_wstring(nDialogTemplate) +
                L")";
    if (!text.empty())
        text += L", ";
    wchar_t szClass[128] = {};
    if (hWnd != nullptr && ::GetClassNameW(hWnd, szClass, 128) > 0)
        text += L"window class \"" + std::wstring(szClass) + L"\"";
    else
        text += L"a window that no longer exists";
    return text;
}

// How often this kind has been caught, this time included.
unsigned CountOccurrence(const std::wstring& kind)
{
    static std::mutex mutex;
    static std::map<std::wstring, unsigned> counts;
    std::lock_guard<std::mutex> lock(mutex);
    return ++counts[kind];
}

bool IsPowerOfTen(unsigned n)
{
    while (n >= 10 && n % 10 == 0)
        n /= 10;
    return n == 1;
}

}  // namespace

void AfxReportProcedureException(const wchar_t* pszProcedure, HWND hWnd, const std::type_info* pWndType,
                                 UINT nDialogTemplate, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        const CCaught caught = DescribeCurrentException();
        const bool bCommand = IsCommand(message);
        const std::wstring where = DescribeMessage(message, wParam, lParam) + L" in " +
                                   DescribeWindow(hWnd, pWndType, nDialogTemplate);
        const std::wstring what = caught.type.empty() ? caught.text : caught.type + L" \"" + caught.text + L"\"";
        const unsigned nCount = CountOccurrence(std::wstring(pszProcedure) + L"|" + where + L"|" + what);
        if (nCount > kFullReports && !IsPowerOfTen(nCount))
            return;

        // What matters most comes first: a debug-output reader may cut a long line.
        std::wstring line = L"Exception caught at the " + std::wstring(pszProcedure);
        if (nCount > 1)
            line += L" [" + std::to_wstring(nCount) + L" times]";
        if (nCount == kFullReports)
            line += L" (further ones only at the 10th, 100th, ... time)";
        if (bCommand)
            line += L"; the command did not complete";
        line += L": " + what + L" at " + where + L"\n";
        ::OutputDebugStringW(line.c_str());

        if (!bCommand || nCount > kFullReports || t_bBoxOpen)
            return;
        CString strFirst;
        if (!strFirst.LoadString(kCommandFailedStringId) || strFirst.IsEmpty())
            strFirst = L"Command failed.";
        const std::wstring text = std::wstring(strFirst.GetString()) + L"\n\n" + caught.text;
        t_bBoxOpen = true;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        t_bBoxOpen = false;
    } catch (...) {
        t_bBoxOpen = false;
        ::OutputDebugStringW(L"Exception caught at a window or dialog procedure; its report failed in turn\n");
    }
}
