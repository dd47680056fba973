#include "framework/UiAnswerer.h"

#include "framework/ModalOwner.h"
#include "framework/String.h"

namespace {
CUiAnswerer* g_pAnswerer = nullptr;

// The standard message box belongs to the window the user is working in.
HWND MessageBoxOwner()
{
    HWND hWnd = GetActiveWindow();
    if (hWnd != nullptr) {
        HWND hPopup = GetLastActivePopup(hWnd);
        if (hPopup != nullptr && IsWindowEnabled(hPopup))
            hWnd = hPopup;
    }
    return hWnd;
}
}  // namespace

CUiAnswerer* AfxSetUiAnswerer(CUiAnswerer* pAnswerer)
{
    CUiAnswerer* pOld = g_pAnswerer;
    g_pAnswerer = pAnswerer;
    return pOld;
}

CUiAnswerer* AfxGetUiAnswerer()
{
    return g_pAnswerer;
}

int AfxMessageBox(const wchar_t* pszText, UINT nType)
{
    return AfxMessageBox(pszText, nType, nullptr);
}

int AfxMessageBox(const wchar_t* pszText, UINT nType, const wchar_t* pszCaption)
{
    if (g_pAnswerer != nullptr)
        return g_pAnswerer->AnswerMessageBox(pszText, nType);
    CString strCaption;
    if (pszCaption != nullptr)
        strCaption = pszCaption;
    else
        strCaption.LoadString(57344);  // the application title
    if ((nType & MB_ICONMASK) == 0)
        nType |= (nType & MB_TYPEMASK) == MB_YESNO ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    // The box disables its owner itself; the other windows are kept from
    // input here, as for the program's own dialogs.
    CModalOwner owner(MessageBoxOwner(), false);
    const int nResult = MessageBoxW(owner.GetOwner(), pszText, strCaption.GetString(), nType);
    owner.Release();
    owner.ReturnActivation();
    return nResult;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType)
{
    CString strText;
    strText.LoadString(nIDPrompt);
    return AfxMessageBox(strText.GetString(), nType);
}
