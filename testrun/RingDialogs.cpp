/*
 * Two modal dialogs used while a test runs. CChangeRingDialog asks a question with two answers and
 * ends with 1 for its first button and 2 for its second. When IsTargetCheckMode() holds, it
 * replaces the warning with a lowest-target message, widens and lengthens its layout to fit, and
 * takes Y/N keys. CRingTypeDialog lets the technician pick the installed ring through a radio
 * group bound to m_nInstalledRing, labels and shows the ring buttons by fan code, and ends with
 * kResultTerminate from its terminate button. Both dialogs swallow Escape and draw their
 * owner-drawn buttons through CDrawButton.
 */
#include "testrun/RingDialogs.h"

#include <algorithm>
#include <string>

#include "app/DrawButton.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

// Value of the standard setting that picks the ISO wording in the target-check text and caption.
constexpr int kIso9972 = 3;
constexpr int kRingTypeHelpTopic = 10;
// Indexed in the same order as the chLabel, bShown and bEnabled arrays that GetRingButtons fills.
constexpr int kRingButtons[5] = {IDC_RING_TYPE_RING1, IDC_RING_TYPE_RING2, IDC_RING_TYPE_RING3, IDC_RING_TYPE_RING4,
                                 IDC_RING_TYPE_RING5};

}  // namespace

BEGIN_MESSAGE_MAP(CChangeRingDialog, CDialog)
    ON_BN_CLICKED(IDC_CHANGE_RING_FIRST, OnFirstButton)
    ON_BN_CLICKED(IDC_CHANGE_RING_SECOND, OnSecondButton)
    ON_BN_CLICKED(IDC_CHANGE_RING_HELP, OnHelpButton)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CChangeRingDialog::CChangeRingDialog(CWnd* pParent) : CDialog(IDD, pParent) {}

// With bFiveTimesBaseline set, nSuggested is formatted into the ISO or the baseline variant of the
// message. Otherwise the fixed below-10 Pa text is used and nSuggested is ignored.
CString CChangeRingDialog::GetTargetCheckText(int bFiveTimesBaseline, int nStandard, int nSuggested)
{
    CString strText;
    if (bFiveTimesBaseline)
        strText.Format(LoadText(nStandard == kIso9972 ? IDS_ISO_MIN_TARGET_CHECK : IDS_BASELINE_MIN_TARGET_CHECK)
                           .GetString(),
                       nSuggested);
    else
        strText = LoadText(IDS_BELOW_10_PA_TARGET_CHECK);
    return strText;
}

// Example: five-times check under standard 1 gives the high-baseline caption. Under ISO, or for
// the below-10 Pa check, it gives the minimum-target caption.
UINT CChangeRingDialog::GetTargetCheckCaptionId(int bFiveTimesBaseline, int nStandard)
{
    return bFiveTimesBaseline && nStandard != kIso9972 ? IDS_HIGH_BASELINE_CAPTION : IDS_MIN_TARGET_CAPTION;
}

// The screen rectangle is mapped into dialog client coordinates (both corners, hence the count of
// 2). The control then moves down by nPixels and grows by nTaller. An absent control is left
// alone.
void CChangeRingDialog::MoveItemDown(int nID, int nPixels, int nTaller)
{
    CWnd* pItem = GetDlgItem(nID);
    if (pItem == nullptr)
        return;
    RECT rc;
    ::GetWindowRect(pItem->GetSafeHwnd(), &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::MoveWindow(pItem->GetSafeHwnd(), rc.left, rc.top + nPixels, rc.right - rc.left, rc.bottom - rc.top + nTaller,
                 TRUE);
}

// The warning's lines are written to fit the template in the font it was
// designed with; in a larger dialog font a line wraps or the lines need more
// height, and the question at the end falls below the warning's area. The
// dialog widens until the longest line fits (everything else stays
// centred); returns the height the lines need beyond the area the warning
// gets when nTaller pixels are added to it, 0 when they fit.
int CChangeRingDialog::FitWarning(int nTaller)
{
    const HWND hWarning = ::GetDlgItem(m_hWnd, IDC_CHANGE_RING_WARNING);
    if (hWarning == nullptr)
        return 0;
    const int nLength = ::GetWindowTextLengthW(hWarning);
    // One extra character for the terminator that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    ::GetWindowTextW(hWarning, text.data(), nLength + 1);
    RECT rcText{0, 0, 0, 0};
    {
        CClientDC dc(hWarning);
        // Measured in the control's own font; the DC's default font would give other sizes.
        CFont* pOld = dc.SelectObject(CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(hWarning, WM_GETFONT, 0, 0))));
        // With DT_CALCRECT and no word break, each line is measured unwrapped. The rectangle comes
        // back as wide as the longest line and as tall as all the lines.
        dc.DrawText(text.c_str(), nLength, &rcText, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
        dc.SelectObject(pOld);
    }
    RECT rcWarning;
    ::GetClientRect(hWarning, &rcWarning);
    const int nMore = std::max(0, static_cast<int>(rcText.bottom - rcWarning.bottom) - nTaller);
    const int nExtra = rcText.right - rcWarning.right;
    if (nExtra <= 0)
        return nMore;
    // The warning grows by nExtra while every other child shifts right by half of it. Together
    // with the window moving left by half and widening by nExtra, the other controls keep their
    // place on screen. Example: nExtra 30 shifts them by 15.
    for (HWND hItem = ::GetWindow(m_hWnd, GW_CHILD); hItem != nullptr; hItem = ::GetWindow(hItem, GW_HWNDNEXT)) {
        RECT rc;
        ::GetWindowRect(hItem, &rc);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        if (hItem == hWarning)
            rc.right += nExtra;
        else
            ::OffsetRect(&rc, nExtra / 2, 0);
        ::MoveWindow(hItem, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    }
    RECT rcWindow;
    ::GetWindowRect(m_hWnd, &rcWindow);
    ::SetWindowPos(m_hWnd, nullptr, rcWindow.left - nExtra / 2, rcWindow.top, rcWindow.right - rcWindow.left + nExtra,
                   rcWindow.bottom - rcWindow.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return nMore;
}

BOOL CChangeRingDialog::OnInitDialog()
{
    // Reset before the base initialisation, since OnDrawItem passes it to the button drawing.
    m_nFocusButtonId = 0;
    CDialog::OnInitDialog();
    // Enter goes to the no-action button rather than to either answer.
    SetDefID(IDC_CHANGE_RING_NO_ACTION);
    if (IsTargetCheckMode()) {
        // Without a view or settings, standard 0 is used, which gives the non-ISO wording.
        const int nStandard =
            m_pView != nullptr && m_pView->m_pSettings != nullptr ? m_pView->m_pSettings->m_nStandard : 0;
        if (CWnd* pHelp = GetDlgItem(IDC_CHANGE_RING_HELP))
            pHelp->ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_CHANGE_RING_WARNING,
                       GetTargetCheckText(m_bFiveTimesBaseline, nStandard, m_nSuggestedMinimumTarget).GetString());
        if (CWnd* pWarning = GetDlgItem(IDC_CHANGE_RING_WARNING))
            pWarning->ShowWindow(SW_SHOW);
        // Fitted first, because widening moves every control; only then do the warning's growth
        // and the buttons' shifts add the extra height nMore.
        const int nMore = FitWarning(80);
        MoveItemDown(IDC_CHANGE_RING_WARNING, 0, 80 + nMore);
        MoveItemDown(IDC_CHANGE_RING_FIRST, 86 + nMore, 0);
        MoveItemDown(IDC_CHANGE_RING_OR, 80 + nMore, 0);
        // The three controls shift by 86, 80 and 74 plus nMore, so their relative spacing changes
        // by a few pixels. The window then moves up by half its growth so it stays centred.
        MoveItemDown(IDC_CHANGE_RING_SECOND, 74 + nMore, 0);
        // The template fits the ring-change layout: without growing with its
        // second button, the dialog would cut off the "No" answer.
        RECT rcWindow;
        ::GetWindowRect(m_hWnd, &rcWindow);
        ::SetWindowPos(m_hWnd, nullptr, rcWindow.left, rcWindow.top - (74 + nMore) / 2, rcWindow.right - rcWindow.left,
                       rcWindow.bottom - rcWindow.top + 74 + nMore, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowText(LoadText(GetTargetCheckCaptionId(m_bFiveTimesBaseline, nStandard)).GetString());
    } else {
        SetWindowText(LoadText(IDS_CHANGE_RING_CAPTION).GetString());
    }
    // Set in both modes, after the target-check branch has chosen the warning and caption.
    SetDlgItemText(IDC_CHANGE_RING_OR, LoadText(IDS_RING_OR).GetString());
    SetDlgItemText(IDC_CHANGE_RING_HELP, LoadText(IDS_MSG_HELP).GetString());
    SetDlgItemText(IDC_CHANGE_RING_FIRST, m_strFirstButton.GetString());
    SetDlgItemText(IDC_CHANGE_RING_SECOND, m_strSecondButton.GetString());
    return TRUE;
}

BOOL CChangeRingDialog::PreTranslateMessage(MSG* pMsg)
{
    // Escape is consumed here, so it never reaches the dialog's cancel handling.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return TRUE;
    // Y and N by the first letters of the localised Yes and No, typed in
    // either case. A key's code is its capital letter whatever the case (the
    // code of a small letter is another key: 'y' is F10); a typed character
    // comes in its own case.
    if (IsTargetCheckMode() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR)) {
        wchar_t chKey = static_cast<wchar_t>(pMsg->wParam);
        // Key-down codes are already capitals, but a typed character keeps its case. It is
        // upper-cased so 'y' and 'Y' both match the initial.
        if (pMsg->message == WM_CHAR) {
            CString strKey(chKey);
            strKey.MakeUpper();
            chKey = strKey[0];
        }
        if (chKey == CSimbrel1View::GetStringInitial(IDS_MSG_YES, 1)) {
            // Same results as the buttons: the Yes initial acts as the first button, the No
            // initial as the second.
            EndDialog(1);
            return TRUE;
        }
        if (chKey == CSimbrel1View::GetStringInitial(IDS_MSG_NO, 1)) {
            EndDialog(2);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CChangeRingDialog::OnFirstButton()
{
    EndDialog(1);
}

void CChangeRingDialog::OnSecondButton()
{
    EndDialog(2);
}

void CChangeRingDialog::OnHelpButton()
{
    // The topic comes from the caller; without a view nothing happens.
    if (m_pView != nullptr)
        m_pView->ShowContextHelp(m_nHelpTopic);
}

void CChangeRingDialog::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDrawButton::DrawDialogButton(this, lpDrawItemStruct, m_nFocusButtonId, IDC_CHANGE_RING_NO_ACTION);
}

BEGIN_MESSAGE_MAP(CRingTypeDialog, CDialog)
    ON_BN_CLICKED(IDC_RING_TYPE_HELP, OnHelpButton)
    ON_BN_CLICKED(IDC_RING_TYPE_TERMINATE, OnTerminate)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CRingTypeDialog::CRingTypeDialog(CWnd* pParent) : CDialog(IDD, pParent) {}

// Example: fan code '3', '4' or '5' gives labels A–E, all shown. 'B' gives 1–4 with the fifth
// hidden. Any other code gives 1–3. Enabled always equals shown.
CRingTypeDialog::CRingButtons CRingTypeDialog::GetRingButtons(wchar_t chFanCode)
{
    CRingButtons buttons;
    const bool bBlowerDoor = chFanCode == L'3' || chFanCode == L'5' || chFanCode == L'4';
    for (int i = 0; i < 5; ++i) {
        buttons.chLabel[i] = static_cast<wchar_t>((bBlowerDoor ? L'A' : L'1') + i);
        const bool bHas = bBlowerDoor || i < 3 || (i == 3 && chFanCode == L'B');
        buttons.bShown[i] = bHas ? 1 : 0;
        buttons.bEnabled[i] = bHas ? 1 : 0;
    }
    return buttons;
}

void CRingTypeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Radio counts from IDC_RING_TYPE_NONE through the radio buttons of its group, so 0
    // selects that button and the rings follow.
    DDX_Radio(pDX, IDC_RING_TYPE_NONE, m_nInstalledRing);
}

BOOL CRingTypeDialog::OnInitDialog()
{
    m_nFocusButtonId = 0;
    // A ring this fan does not have (left over from another fan) would
    // select a hidden button: the open fan is offered instead.
    if (m_nInstalledRing < 0 || m_nInstalledRing > CTestGraph1::GetLastRing(m_chFanCode))
        m_nInstalledRing = 0;
    // The base initialisation runs the data exchange, so the value corrected above is what gets
    // selected.
    CDialog::OnInitDialog();
    SetDefID(IDC_RING_TYPE_NO_ACTION);
    SetWindowText(LoadText(IDS_RING_TYPE_CAPTION).GetString());
    SetDlgItemText(IDC_RING_TYPE_HELP, LoadText(IDS_MSG_HELP).GetString());
    SetDlgItemText(IDC_RING_TYPE_QUESTION, LoadText(IDS_RING_TYPE_QUESTION).GetString());
    SetDlgItemText(IDC_RING_TYPE_GROUP, LoadText(IDS_RING_TYPE_GROUP).GetString());
    SetDlgItemText(IDC_RING_TYPE_NONE, LoadText(IDS_RING_TYPE_NONE).GetString());
    const CRingButtons buttons = GetRingButtons(m_chFanCode);
    for (int i = 0; i < 5; ++i) {
        CWnd* pButton = GetDlgItem(kRingButtons[i]);
        if (pButton == nullptr)
            continue;
        CString strLabel;
        strLabel.Format(L"%c", buttons.chLabel[i]);
        pButton->SetWindowText(strLabel.GetString());
        pButton->EnableWindow(buttons.bEnabled[i]);
        pButton->ShowWindow(buttons.bShown[i] ? SW_SHOW : SW_HIDE);
    }
    // Without a view or a graph, the test wording is used.
    const bool bCruise = m_pView != nullptr && m_pView->m_pTestGraph != nullptr && m_pView->m_pTestGraph->m_CruiseMode != 0;
    const CString strWhat = LoadText(bCruise ? IDS_WORD_CRUISE : IDS_WORD_TEST);
    SetDlgItemText(IDC_RING_TYPE_TERMINATE, (LoadText(IDS_WORD_TERMINATE) + L" " + strWhat).GetString());
    SetDlgItemText(IDOK, (LoadText(IDS_WORD_PROCEED_WITH) + L" " + strWhat).GetString());
    return TRUE;
}

BOOL CRingTypeDialog::PreTranslateMessage(MSG* pMsg)
{
    // With Escape consumed, the dialog ends through OK, which stores the selection, or through
    // terminate.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CRingTypeDialog::OnTerminate()
{
    // A result distinct from IDOK, so the caller can tell a terminated run from a chosen ring.
    EndDialog(kResultTerminate);
}

void CRingTypeDialog::OnHelpButton()
{
    // A fixed topic, unlike CChangeRingDialog, which takes its topic from m_nHelpTopic.
    if (m_pView != nullptr)
        m_pView->ShowContextHelp(kRingTypeHelpTopic);
}

void CRingTypeDialog::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDrawButton::DrawDialogButton(this, lpDrawItemStruct, m_nFocusButtonId, IDC_RING_TYPE_NO_ACTION);
}
