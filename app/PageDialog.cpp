#include "app/PageDialog.h"

#include <algorithm>
#include <cstring>

#include "app/DrawButton.h"
#include "app/Simbrel1View.h"

namespace {

// The question of every Clear button and the no-entry icon it shows.
constexpr int kClearQuestion = 4024;
constexpr int kNoEntryIcon = 176;
constexpr int kYesNo = 4;
constexpr int kNoHelpTopic = 255;

// What a dialog template says of where its window goes: its style and its
// position in dialog units, in either template layout (DLGTEMPLATEEX
// begins with 1, 0xFFFF).
struct CTemplatePlacement {
    DWORD dwStyle = 0;
    POINT ptPosition{};
};

CTemplatePlacement ReadTemplatePlacement(LPCDLGTEMPLATE lpTemplate)
{
    CTemplatePlacement placement;
    const auto* pBytes = reinterpret_cast<const BYTE*>(lpTemplate);
    const auto* pWords = reinterpret_cast<const WORD*>(pBytes);
    const bool bExtended = pWords[0] == 1 && pWords[1] == 0xFFFF;
    std::memcpy(&placement.dwStyle, pBytes + (bExtended ? 12 : 0), sizeof(DWORD));
    short xy[2]{};
    std::memcpy(xy, pBytes + (bExtended ? 18 : 10), sizeof xy);
    placement.ptPosition = POINT{xy[0], xy[1]};
    return placement;
}

LPCDLGTEMPLATE FindTemplate(UINT nIDTemplate)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hResource = ::FindResourceW(hInst, MAKEINTRESOURCEW(nIDTemplate), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    // Shorter than a template's head: no template at all.
    if (hResource == nullptr || ::SizeofResource(hInst, hResource) < 26)
        return nullptr;
    HGLOBAL hGlobal = ::LoadResource(hInst, hResource);
    return hGlobal != nullptr ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageDialog, CDialog)
    ON_WM_DESTROY()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CPageDialog::CPageDialog(UINT nIDTemplate, CSimbrel1View* pView) : CDialog(nIDTemplate), m_pView(pView) {}

BOOL CPageDialog::CreateModeless()
{
    if (GetSafeHwnd() == nullptr) {
        m_bCreated = 1;
        if (!Create(GetTemplateID())) {
            m_bCreated = 0;
            return FALSE;
        }
    }
    ShowWindow(SW_SHOW);
    if (CWnd* pControl = GetDlgItem(m_nFocusCtrlId))
        pControl->SetFocus();
    return TRUE;
}

BOOL CPageDialog::DestroyWindow()
{
    m_bCreated = 0;
    return CDialog::DestroyWindow();
}

void CPageDialog::OnDestroy()
{
    // The typed texts outlive the window, however it goes away. A modal
    // dialog stores only through OK, so Esc leaves its record as it was.
    if (!m_bOpenedModal && GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    m_bCreated = 0;
}

void CPageDialog::RefreshPage()
{
    if (CWnd* pControl = GetDlgItem(m_nFocusCtrlId)) {
        pControl->SetFocus();
        SetPageTexts();
    }
}

BOOL CPageDialog::OnInitDialog()
{
    m_bOpenedModal = IsModal();
    m_nFocusButtonId = 0;
    if (m_nNoActionId != 0)
        SetDefID(static_cast<UINT>(m_nNoActionId));
    CDialog::OnInitDialog();
    if (m_bOpenedModal)
        PlaceOverOwner();
    // Laid out (placed and scaled) only when the view asks for a layout: a
    // page opened without one keeps the placement it was given.
    SetPageTexts();
    return TRUE;
}

// The dialog manager places a centred dialog on the screen's work area,
// which lies outside a main window that is not maximised, and under Wine
// puts the others as if the owner had no menu bar (over it, or at the
// screen's corner when the owner is maximised). A modal dialog of the
// pages opens over the window it belongs to: centred on it when its
// template asks to be centred, else at the template's position in the
// owner's client area, as the dialog manager means to; on the screen.
void CPageDialog::PlaceOverOwner()
{
    // Over the window it was opened for: one meant for the main window
    // stands over the open page but is placed as the main window's.
    const HWND hOwner = GetOpenedFor() != nullptr ? GetOpenedFor() : ::GetWindow(m_hWnd, GW_OWNER);
    const LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate != nullptr ? m_lpDialogTemplate : FindTemplate(GetTemplateID());
    if (hOwner == nullptr || ::IsIconic(hOwner) || lpTemplate == nullptr)
        return;
    const CTemplatePlacement placement = ReadTemplatePlacement(lpTemplate);
    if ((placement.dwStyle & (DS_ABSALIGN | WS_CHILD)) != 0)
        return;
    RECT rc{};
    RECT rcOwner{};
    ::GetWindowRect(m_hWnd, &rc);
    ::GetWindowRect(hOwner, &rcOwner);
    const int nWidth = rc.right - rc.left;
    const int nHeight = rc.bottom - rc.top;
    POINT pt{};
    if (placement.dwStyle & DS_CENTER) {
        pt.x = rcOwner.left + (rcOwner.right - rcOwner.left - nWidth) / 2;
        pt.y = rcOwner.top + (rcOwner.bottom - rcOwner.top - nHeight) / 2;
    } else {
        RECT rcOffset{placement.ptPosition.x, placement.ptPosition.y, 0, 0};
        ::MapDialogRect(m_hWnd, &rcOffset);
        ::ClientToScreen(hOwner, &pt);
        pt.x += rcOffset.left;
        pt.y += rcOffset.top;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(hOwner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& rcWork = monitor.rcWork;
        pt.x = std::max(std::min(pt.x, rcWork.right - nWidth), rcWork.left);
        pt.y = std::max(std::min(pt.y, rcWork.bottom - nHeight), rcWork.top);
    }
    ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CPageDialog::GetPageChild(HWND hWnd) const
{
    if (m_hWnd == nullptr)
        return nullptr;
    while (hWnd != nullptr && ::GetParent(hWnd) != m_hWnd) {
        if (!::IsChild(m_hWnd, hWnd))
            return nullptr;
        hWnd = ::GetParent(hWnd);
    }
    return hWnd;
}

BOOL CPageDialog::PreTranslateMessage(MSG* pMsg)
{
    if (m_hWnd == nullptr || IsModal())
        return CDialog::PreTranslateMessage(pMsg);
    if (!::IsDialogMessageW(m_hWnd, pMsg))
        return CDialog::PreTranslateMessage(pMsg);
    // The dialog's keys may have closed the page meanwhile.
    if (m_bCreated && m_hWnd != nullptr) {
        if (HWND hChild = GetPageChild(::GetFocus())) {
            m_nFocusCtrlId = ::GetDlgCtrlID(hChild);
            if (pMsg->message == WM_SYSKEYDOWN) {
                if (HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER))
                    ::SetFocus(hOwner);
            }
        }
    }
    return TRUE;
}

void CPageDialog::OnOK()
{
    if (IsModal())
        CDialog::OnOK();
    else
        PostPageAction(1);
}

void CPageDialog::OnCancel()
{
    if (IsModal())
        CDialog::OnCancel();
    else
        PostPageAction(2);
}

void CPageDialog::PostPageAction(int nAction)
{
    StoreTypedValues();
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->PostMessage(CSimbrel1View::kPageNavigateMessage, GetTemplateID(), nAction);
}

void CPageDialog::SetPageTexts()
{
    if (GetSafeHwnd() == nullptr || (m_pView != nullptr && m_pView->m_bPdfRunning))
        return;
    // Only the pages of the sequence are laid out over the client area. A
    // modal dialog keeps its own size and place, and leaves the request for
    // the next page: the flag stays set after a preview, a PDF or a move of
    // the main window, when the technician may well open a dialog first.
    if (!IsModal() && m_pView != nullptr && m_pView->m_bLayoutPending) {
        LayoutControls();
        m_pView->m_bLayoutPending = 0;
    }
    SetTexts();
}

void CPageDialog::LayoutControls()
{
    if (m_pView == nullptr || GetSafeHwnd() == nullptr)
        return;
    m_pView->PlacePageDialog(this);
    m_pView->CreatePageFont(this, 1.0);
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        ScaleChild(hChild);
}

void CPageDialog::ScaleControl(int nID)
{
    if (CWnd* pControl = GetDlgItem(nID))
        ScaleChild(pControl->m_hWnd);
}

void CPageDialog::ScaleChild(HWND hChild)
{
    if (m_pView == nullptr || hChild == nullptr)
        return;
    CWnd* pControl = CWnd::FromHandle(hChild);
    const int nID = ::GetDlgCtrlID(hChild);
    m_pView->ClearPageInsets();
    RECT rcInsets{};
    if (GetControlInsets(nID, rcInsets)) {
        const RECT rc = InsetsInDialogPixels(rcInsets);
        m_pView->SetPageInsets(rc.left, rc.top, rc.right, rc.bottom);
    }
    // Placing a control would show it: a hidden one keeps its visibility.
    const bool bVisible = pControl->IsWindowVisible() != FALSE;
    m_pView->ScalePageDialog(pControl);
    if (!bVisible)
        pControl->ShowWindow(SW_HIDE);
    m_pView->ClearPageInsets();
    pControl->SetFont(m_pView->m_pPageFont, TRUE);
}

// The pages' insets are pixels of the dialog font they were laid out in,
// whose dialog base units are 6 x 13 (8-point "MS Shell Dlg" at 96 dpi). A
// dialog font of other metrics stretches the template's dialog units, and
// the insets with them: Wine's stand-in for the font has 6 x 12, and the
// comment field, 154 pixels longer, reached over the labels below it.
RECT CPageDialog::InsetsInDialogPixels(const RECT& rcInsets) const
{
    RECT rcUnits{0, 0, 4, 8};
    if (GetSafeHwnd() == nullptr || !::MapDialogRect(m_hWnd, &rcUnits) || rcUnits.right <= 0 || rcUnits.bottom <= 0)
        return rcInsets;
    constexpr int kDesignUnitX = 6;
    constexpr int kDesignUnitY = 13;
    return RECT{::MulDiv(rcInsets.left, rcUnits.right, kDesignUnitX),
                ::MulDiv(rcInsets.top, rcUnits.bottom, kDesignUnitY),
                ::MulDiv(rcInsets.right, rcUnits.right, kDesignUnitX),
                ::MulDiv(rcInsets.bottom, rcUnits.bottom, kDesignUnitY)};
}

void CPageDialog::SetControlText(int nID, int nStringId)
{
    if (m_pView == nullptr || GetSafeHwnd() == nullptr)
        return;
    CWnd* pControl = nID == 0 ? static_cast<CWnd*>(this) : GetDlgItem(nID);
    if (pControl == nullptr)
        return;
    CString strText;
    strText.LoadString(static_cast<unsigned int>(nStringId));
    pControl->SetWindowText(strText.GetString());
}

void CPageDialog::ShowControl(int nShowCommand, int nID)
{
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->ShowWindow(nShowCommand);
}

bool CPageDialog::IsEntryField(int nID) const
{
    return std::find(m_EntryFields.begin(), m_EntryFields.end(), nID) != m_EntryFields.end();
}

void CPageDialog::OnNoAction()
{
    if (m_hWnd == nullptr)
        return;
    HWND hStart = GetPageChild(::GetFocus());
    HWND hFirst = nullptr;
    HWND hCurrent = hStart;
    // The tab order is a ring: the walk ends when it comes round again.
    for (;;) {
        HWND hNext = ::GetNextDlgTabItem(m_hWnd, hCurrent, FALSE);
        if (hNext == nullptr || hNext == hStart || hNext == hFirst)
            return;
        if (hFirst == nullptr)
            hFirst = hNext;
        if (IsEntryField(::GetDlgCtrlID(hNext)) && ::IsWindowEnabled(hNext) && ::IsWindowVisible(hNext)) {
            ::SetFocus(hNext);
            return;
        }
        hCurrent = hNext;
    }
}

void CPageDialog::OnClearButton()
{
    if (m_pView == nullptr)
        return;
    const int nAnswer = m_pView->ShowMessage(kClearQuestion, CString(), kNoEntryIcon, kYesNo, kNoHelpTopic);
    if (nAnswer != IDYES)
        return;
    ClearData();
    if (GetSafeHwnd() != nullptr && (IsModal() || m_bCreated)) {
        UpdateData(FALSE);
        AfterClear();
    }
}

void CPageDialog::OnHelpButton()
{
    if (m_pView != nullptr && m_nHelpTopic >= 0)
        m_pView->ShowContextHelp(m_nHelpTopic);
}

void CPageDialog::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDrawButton::DrawDialogButton(this, lpDrawItemStruct, m_nFocusButtonId, m_nNoActionId);
}
