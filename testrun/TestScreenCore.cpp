// The test screen's window: opening and closing it, its data exchange, the
// keys it reads, the status line, the run buttons and the message pump of
// the long operations.
#include <commctrl.h>

#include <algorithm>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/QarCommunications.h"
#include "framework/AnsweringWait.h"
#include "framework/Ddx.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/ManualDataEntryDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

bool IsFanKey(UINT nKey)
{
    switch (nKey) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        return true;
    default:
        return false;
    }
}

}  // namespace

int CTestGraph1::ShowTestGraph()
{
    if (m_bOpenFails)
        return 0;
    if (m_pView != nullptr)
        m_pManualEntry = m_pView->m_pManualEntry;
    // The results of the tests may have changed while the screen was away
    // (another volume, reference pressure or file).
    m_strResults = GetAirChangeResultText();
    if (GetSafeHwnd() == nullptr) {
        m_bShown = 1;
        SetDefaultTargets();
        if (m_CompletedTests[0] == 0 && m_StationCount[1] == 0)
            m_bCurveValid = 0;
        // The fan slider is a common control.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&icc);
        if (!Create(IDD)) {
            m_bShown = 0;
            return 0;
        }
    }
    ShowWindow(SW_SHOW);
    SetItemText(m_strResults, IDC_TG_RESULTS);
    if (CWnd* pControl = GetDlgItem(m_nFocusCtrlId))
        pControl->SetFocus();
    m_nStatusId = 0;
    return 1;
}

BOOL CTestGraph1::DestroyWindow()
{
    // In the semi-automatic method the technician moves the slider: its
    // position then is not the program's to keep.
    const HWND hSlider = GetSafeHwnd() != nullptr ? ::GetDlgItem(m_hWnd, IDC_TG_FAN_SLIDER) : nullptr;
    if (GetCurrentMethod() != L'S' && hSlider != nullptr)
        m_dSavedSliderPos = static_cast<double>(::SendMessageW(hSlider, TBM_GETPOS, 0, 0));
    m_bShown = 0;
    return CDialog::DestroyWindow();
}

void CTestGraph1::RefreshControls()
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    if (CWnd* pControl = GetDlgItem(m_nFocusCtrlId))
        pControl->SetFocus();
    UpdateControlTexts();
}

void CTestGraph1::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_TextIfChanged(pDX, IDC_TG_FAN_SPEED, m_strFanSpeed);
    DDX_TextIfChanged(pDX, IDC_TG_BUILDING_PRESSURE, m_strBuildingPressure);
    DDX_TextIfChanged(pDX, IDC_TG_FAN_TYPE, m_strFanType);
    DDX_TextIfChanged(pDX, IDC_TG_FAN_PRESSURE, m_strFanPressure);
    DDX_TextIfChanged(pDX, IDC_TG_FLOW, m_strFlow);
    DDX_TextIfChanged(pDX, IDC_TG_BASELINE, m_strBaseline);
    DDX_TextIfChanged(pDX, IDC_TG_COMPLETED_TESTS, m_strCompletedTests);
    DDX_TextIfChanged(pDX, IDC_TG_SAMPLE_COUNT, m_strSampleCount);
    DDX_TextIfChanged(pDX, IDC_TG_ELAPSED, m_strElapsedSeconds);
    DDX_TextIfChanged(pDX, IDC_TG_FLOW_CAPTION, m_strFlowCaption);
    DDX_TextIfChanged(pDX, IDC_TG_RESULTS, m_strResults);
    DDX_TextIfChanged(pDX, IDC_TG_STATUS, m_strStatus);
    for (int z = 0; z < kZoneChannels; ++z)
        DDX_TextIfChanged(pDX, IDC_TG_ZONE_READOUT_FIRST + z, m_strZoneReadout[z]);
    DDX_CBIndexIfChanged(pDX, IDC_TG_RING_LIST, m_nRingIndex);
}

wchar_t CTestGraph1::GetCurrentMethod() const
{
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr)
        return 0;
    return pSettings->m_chMethodLetter[g_nCurrentDirection == 0 ? 0 : 1];
}

int CTestGraph1::GetRingForKey(wchar_t chFanCode, UINT nKeyCode)
{
    int nRing = -1;
    if (nKeyCode == L'0' || nKeyCode == L'O' || nKeyCode == L'o')
        return 0;
    const bool bBlowerDoorFan = chFanCode == L'3' || chFanCode == L'5' || chFanCode == L'4';
    if (bBlowerDoorFan) {
        if (nKeyCode >= L'A' && nKeyCode <= L'E')
            nRing = static_cast<int>(nKeyCode - L'A') + 1;
        else if (nKeyCode >= L'a' && nKeyCode <= L'e')
            nRing = static_cast<int>(nKeyCode - L'a') + 1;
    } else if (nKeyCode >= L'1' && nKeyCode <= L'4') {
        nRing = static_cast<int>(nKeyCode - L'1') + 1;
    }
    // A ring the fan does not have would leave the ring list without a
    // selection, and the run would install ring -1 (the baseline marker).
    const int nRow = CFanCalibrationDialog::GetFanRow(chFanCode);
    if (nRing < 0 || nRow < 0 || nRing >= CFanCalibrationDialog::GetRingCount(nRow))
        return -1;
    return nRing;
}

BOOL CTestGraph1::PreTranslateMessage(MSG* pMsg)
{
    if (GetSafeHwnd() == nullptr)
        return TRUE;
    // Behind a message or dialog of the program the screen takes no key and
    // no click: a key already queued for one of its controls would choose a
    // ring or move the fan behind the question.
    const bool bInput = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                        (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (bInput && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && !IsCommandOpen(0))
        return TRUE;
    if (!IsWindowVisible())
        return CDialog::PreTranslateMessage(pMsg);
    // An Esc pressed in the ring list is the list's, even when closing the
    // list has given the slider the focus since: during a run the dialog's
    // own handling would make it Cancel, which pauses the run. It goes to
    // the list as it is.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && IsRunBusy()) {
        const HWND hRingList = ::GetDlgItem(m_hWnd, IDC_TG_RING_LIST);
        if (hRingList != nullptr && (pMsg->hwnd == hRingList || ::IsChild(hRingList, pMsg->hwnd)))
            return FALSE;
    }
    if (!::IsDialogMessageW(m_hWnd, pMsg))
        return CDialog::PreTranslateMessage(pMsg);

    const HWND hFocus = ::GetFocus();
    const bool bFocusOnControl = hFocus != nullptr && ::IsChild(m_hWnd, hFocus);
    if (bFocusOnControl) {
        m_nFocusCtrlId = ::GetDlgCtrlID(hFocus);
        if (pMsg->message == WM_SYSKEYDOWN) {
            if (CWnd* pParent = GetParent())
                pParent->SetFocus();
            return TRUE;
        }
    }
    if (GetCurrentMethod() == L'M')
        return TRUE;

    switch (pMsg->message) {
    case WM_LBUTTONDOWN:
        if (bFocusOnControl && m_nFocusCtrlId == IDC_TG_FAN_SLIDER)
            m_bSliderDragging = 1;
        break;
    case WM_LBUTTONUP:
        m_bSliderDragging = 0;
        break;
    case WM_KEYDOWN: {
        if (!bFocusOnControl)
            break;
        const UINT nKey = static_cast<UINT>(pMsg->wParam);
        if (nKey == 0x46 || nKey == 0x66) {
            m_bFanValueShown = !m_bFanValueShown;
            if (CWnd* pValue = GetDlgItem(IDC_TG_FAN_SPEED))
                pValue->ShowWindow(m_bFanValueShown ? SW_SHOW : SW_HIDE);
            if (m_CompletedTests[g_nCurrentDirection == 0 ? 0 : 1] > 0)
                m_bCurveValid = 1;
            RedrawGraph();
            break;
        }
        if (m_bSamplingDisplay)
            break;
        const wchar_t chFan = m_pEquipment != nullptr
                                  ? m_pEquipment->m_chFanCode
                                  : (m_pView != nullptr && m_pView->m_pEquipment != nullptr
                                         ? m_pView->m_pEquipment->m_chFanCode
                                         : L'\0');
        const int nRing = GetRingForKey(chFan, nKey);
        if (nRing >= 0) {
            m_nRingIndex = nRing;
            SendDlgItemMessage(IDC_TG_RING_LIST, CB_SETCURSEL, static_cast<WPARAM>(nRing));
            Invalidate();
            OnRingCloseUp();
        } else if (IsFanKey(nKey)) {
            CQarCommunications* pLink = Link(0);
            if (m_nFocusCtrlId != IDC_TG_RING_LIST && pLink != nullptr && pLink->m_bIdentified) {
                OnFanSpeedKey(nKey);
                m_bFanKeyDown = 1;
                m_nFanKeyStep = std::min(m_nFanKeyStep + 2, 100);
            }
        } else if (nKey == VK_RETURN && m_nFocusCtrlId == IDC_TG_RING_LIST) {
            OnRingCloseUp();
        }
        break;
    }
    case WM_KEYUP:
        m_bFanKeyDown = 0;
        m_nFanKeyStep = 1;
        break;
    default:
        break;
    }
    return TRUE;
}

// Id -1 is the free-text form as well as 0: m_nStatusId is -1 while a free
// text shows, and a text given with -1 must not be taken for "already shown".
void CTestGraph1::SetStatusText(int nID, const CString& strText)
{
    if (nID == 0 || nID == -1) {
        m_strStatus = strText;
        m_nStatusId = -1;
    } else {
        if (nID == m_nStatusId)
            return;
        m_strStatus.LoadString(static_cast<UINT>(nID));
        m_nStatusId = nID;
    }
    if (m_bShown && GetSafeHwnd() != nullptr) {
        SetDlgItemText(IDC_TG_STATUS, m_strStatus.GetString());
        Invalidate(FALSE);
    }
}

CTestGraph1::CRunControlPlan CTestGraph1::PlanRunControls(const CRunControlInput& in)
{
    // Order: Sample, Pause, Start, Cruise, Clear, Next, Previous, 2344, ring list.
    enum { kSample, kPause, kStart, kCruise, kClear, kNext, kPrevious, kEnvironment, kRingList };
    CRunControlPlan plan;
    int* e = plan.nEnable;
    const bool bCruise = in.nCruiseMode != 0;
    // A run that ended in the middle of a station (a stop, a lost gauge)
    // never gave the ring list back.
    if (!in.bRunning && !in.bBaseline)
        e[kRingList] = 1;
    if (in.bRestored) {
        if (!in.bRunning && !in.bBaseline) {
            e[kPrevious] = 1;
            e[kSample] = e[kPause] = 0;
            e[kClear] = e[kNext] = e[kEnvironment] = in.bHasCompletedTests ? 1 : 0;
        } else if (in.bBaseline || in.bEnding) {
            e[kSample] = e[kPause] = e[kClear] = e[kNext] = e[kPrevious] = e[kEnvironment] = 0;
            e[kStart] = bCruise ? 0 : 1;
            e[kCruise] = bCruise ? 1 : 0;
            if (in.bBaseline)
                plan.nStatusId = IDS_MEASURING_BASELINE;
        } else if (bCruise) {
            e[kPause] = e[kCruise] = 1;
            e[kSample] = e[kClear] = e[kNext] = e[kPrevious] = e[kEnvironment] = e[kStart] = 0;
        } else if (in.bSampling) {
            e[kSample] = e[kPause] = e[kClear] = e[kNext] = e[kPrevious] = e[kEnvironment] = e[kCruise] = 0;
            plan.nStatusId = IDS_SAMPLING_DATA;
        } else {
            e[kSample] = e[kPause] = 1;
            e[kClear] = e[kNext] = e[kPrevious] = e[kEnvironment] = e[kCruise] = 0;
            plan.nStatusId = IDS_ADJUSTING_FAN_FOR_TARGET;
        }
    } else if (!in.bRunning || in.bBaseline || in.bEnding) {
        // Nothing to sample or pause: a request taken now would wait for the
        // next run and act in it (a pause after its last station, a sample
        // before its fan runs).
        e[kSample] = e[kPause] = 0;
    } else if (bCruise) {
        e[kCruise] = e[kPause] = 1;
        e[kSample] = 0;
    } else if (in.bSampling) {
        e[kSample] = e[kPause] = 0;
        plan.nStatusId = IDS_SAMPLING_DATA;
    } else {
        e[kSample] = 1;
        e[kPause] = in.chMethod == L'S' ? 0 : 1;
    }
    return plan;
}

void CTestGraph1::UpdateRunControls()
{
    CRunControlInput in;
    in.bRestored = m_bRestored;
    in.bRunning = m_bTestRunning;
    in.bBaseline = m_bBaselineRunning;
    in.nCruiseMode = m_CruiseMode;
    in.bSampling = m_bSamplingDisplay;
    in.bEnding = m_bTestEnding;
    in.bHasCompletedTests = m_CompletedTests[0] > 0 || m_CompletedTests[1] > 0;
    in.chMethod = GetCurrentMethod();
    const CRunControlPlan plan = PlanRunControls(in);
    for (int k = 0; k < kRunControlCount; ++k) {
        if (plan.nEnable[k] >= 0)
            EnableControl(kRunControls[k], plan.nEnable[k]);
    }
    if (plan.nEnable[0] >= 0)
        m_bSampleEnabled = plan.nEnable[0];
    if (plan.nEnable[1] >= 0)
        m_bPauseEnabled = plan.nEnable[1];
    if (plan.nStatusId == IDS_ADJUSTING_FAN_FOR_TARGET) {
        const int d = g_nCurrentDirection == 0 ? 0 : 1;
        const int nTarget = std::clamp(m_nPointIndex, 0, kMaxTargets);
        CString strFormat;
        strFormat.LoadString(IDS_ADJUSTING_FAN_FOR_TARGET);
        CString strText;
        strText.Format(strFormat.GetString(), m_Targets[d][nTarget]);
        SetStatusText(0, strText);
    } else if (plan.nStatusId != 0) {
        SetStatusText(plan.nStatusId, CString());
    }
}

void CTestGraph1::SetBaselineRunning(int bRunning)
{
    if (m_bBaselineRunning == bRunning)
        return;
    m_bBaselineRunning = bRunning;
    UpdateRunControls();
}

void CTestGraph1::SetSamplingDisplay(int bSampling)
{
    if (m_bSamplingDisplay == bSampling)
        return;
    m_bSamplingDisplay = bSampling;
    UpdateRunControls();
}

int CTestGraph1::IsCommandOpen(UINT nID) const
{
    if (GetSafeHwnd() == nullptr)
        return 1;
    // A modal window of the program disables the screen and the main window
    // while it stands over them; a click that was queued for the screen
    // before it came (or a key) still reaches a control.
    const HWND hRoot = ::GetAncestor(m_hWnd, GA_ROOTOWNER);
    if (!::IsWindowEnabled(m_hWnd) || (hRoot != nullptr && !::IsWindowEnabled(hRoot)))
        return 0;
    switch (nID) {
    case IDC_TG_START:
    case IDC_TG_CRUISE:
    case IDC_TG_SAMPLE:
    case IDC_TG_PAUSE: {
        // The button's state is the run's: pressed while it was enabled and
        // let go after the state disabled it, the click is one of a state
        // that has passed.
        const HWND hButton = ::GetDlgItem(m_hWnd, static_cast<int>(nID));
        if (hButton != nullptr && !::IsWindowEnabled(hButton))
            return 0;
        if (nID == IDC_TG_SAMPLE && !m_bSampleEnabled)
            return 0;
        if (nID == IDC_TG_PAUSE && !m_bPauseEnabled)
            return 0;
        return 1;
    }
    default:
        return 1;
    }
}

BOOL CTestGraph1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only the controls' own notifications are judged: the program's calls
    // and the dialog manager's Esc and Enter come without a control.
    if (lParam != 0 && !IsCommandOpen(LOWORD(wParam)))
        return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

int CTestGraph1::EnableControl(int nID, int bEnable)
{
    if (m_bShown && GetSafeHwnd() != nullptr) {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bEnable ? TRUE : FALSE);
    }
    return bEnable;
}

int CTestGraph1::EnableControlIfDisabled(int nID)
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return 0;
    CWnd* pControl = GetDlgItem(nID);
    if (pControl == nullptr || pControl->IsWindowEnabled())
        return 0;
    pControl->EnableWindow(TRUE);
    return 1;
}

void CTestGraph1::WaitMs(int nMs)
{
    if (nMs > 0)
        SleepAnswering(static_cast<DWORD>(nMs));
}

void CTestGraph1::ShowCommunicationLost(const CString& strDetail, int bTest)
{
    CString strText;
    strText.LoadString(IDS_COMMUNICATION_LOST);
    CString strMore;
    strMore.LoadString(bTest ? IDS_TEST_WILL_BE_TERMINATED : IDS_IDLE_MONITORING_TERMINATED);
    strText += L"\n\n";
    strText += strMore;
    if (g_bVerboseWifiErrors && !strDetail.IsEmpty()) {
        strText += L"\n\n";
        strText += strDetail;
    }
    // A fan the gauge did not confirm stopped is told of here, once.
    if (m_bFanStopUnconfirmed && !m_bFanWarningShown) {
        CString strFan;
        strFan.LoadString(IDS_FAN_MAY_BE_RUNNING);
        strText += L"\n\n";
        strText += strFan;
        m_bFanWarningShown = 1;
    }
    if (bTest)
        m_bLostMessageShown = 1;
    const int nHelp = m_CruiseMode != 0 && m_bTestRunning ? 122 : (m_bTestRunning ? 106 : 255);
    if (m_pView != nullptr)
        m_pView->ShowMessage(0, strText, 176, 0, nHelp);
}

// Key probes.

int CTestGraph1::PeekEscapeOrEnter()
{
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        return 0;
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_RETURN))
        return 0;
    ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
    return static_cast<int>(msg.wParam);
}

int CTestGraph1::PeekKeyInSet(const wchar_t* pszKeys)
{
    MSG msg;
    if (pszKeys == nullptr || !::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        return 0;
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR)
        return 0;
    for (const wchar_t* p = pszKeys; *p != 0; ++p) {
        if (msg.wParam == static_cast<WPARAM>(*p)) {
            ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            return static_cast<int>(*p);
        }
    }
    return 0;
}

int CTestGraph1::IsSampleKeyPressed()
{
    return PeekKeyInSet(L"Ss") != 0 ? 1 : 0;
}

// Message pump of the long operations.
int CTestGraph1::PumpMessages()
{
    MSG msg;
    int bDispatched = 0;
    int bQuit = 0;
    int nQuitCode = 0;
    const HWND hMain = m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr
                           ? ::GetAncestor(m_pView->GetSafeHwnd(), GA_ROOT)
                           : nullptr;
    ++m_nPumpDepth;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // A click waiting is the caller's: the sequence looks for it itself.
        if (msg.message == WM_LBUTTONDOWN)
            break;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        // A timer tick would re-enter the test step.
        if (msg.message == WM_TIMER)
            continue;
        // The program's end belongs to the main message loop: kept and put
        // back once the queue has been emptied.
        if (msg.message == WM_QUIT) {
            bQuit = 1;
            nQuitCode = static_cast<int>(msg.wParam);
            continue;
        }
        // Closing the main window now would delete this screen under the
        // loop that pumps: the loop sees the shut-down flag and returns, and
        // the close follows then.
        if (hMain != nullptr && msg.hwnd == hMain &&
            (msg.message == WM_CLOSE || (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE))) {
            HoldBackClose(hMain);
            continue;
        }
        // Esc while a gauge is sought again is the reconnection's: handed to
        // the screen, it would be gone before the next attempt looks for it.
        if (m_Reconnecting && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            m_bReconnectEsc = 1;
            continue;
        }
        // The screen's dialog handling has already delivered what it takes;
        // dispatching it again would hand a key to its control twice.
        if (GetSafeHwnd() == nullptr || !PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        bDispatched = 1;
    }
    --m_nPumpDepth;
    if (bQuit)
        ::PostQuitMessage(nQuitCode);
    if (msg.message == WM_LBUTTONDOWN && !bDispatched)
        return 1;
    return bDispatched;
}

int CTestGraph1::IsWorkUnderWay() const
{
    if (m_nPumpDepth > 0 || m_nCommandDepth > 0 || m_bTestStarting)
        return 1;
    return m_pView != nullptr && (m_pView->m_bInTick || m_pView->m_bDeviceDialogOpen) ? 1 : 0;
}

int CTestGraph1::HoldBackClose(HWND hMain)
{
    if (!IsWorkUnderWay())
        return 0;
    m_bCloseDeferred = 1;
    m_hDeferredClose = hMain;
    // Other work is cut short; a running test goes on (the technician is
    // asked once the step has returned), as does one being stopped for the
    // close, whose stop must run whole.
    if (m_pView != nullptr && !IsTestRunning() && m_hCloseAfterStop == nullptr)
        m_pView->m_bShuttingDown = 1;
    return 1;
}

void CTestGraph1::FinishDeferredClose()
{
    if (!m_bCloseDeferred || IsWorkUnderWay())
        return;
    m_bCloseDeferred = 0;
    // Until the window's close has run the fan must not be left as the
    // interrupted work had it; a running test is left to the close's
    // question.
    if (!IsTestRunning() && m_hCloseAfterStop == nullptr)
        EndRunForClose();
    if (m_pView != nullptr)
        m_pView->m_bShuttingDown = 0;
    const HWND hMain = m_hDeferredClose;
    m_hDeferredClose = nullptr;
    if (hMain != nullptr && ::IsWindow(hMain))
        ::PostMessageW(hMain, WM_CLOSE, 0, 0);
}

// Calls into the run, fan and ring operations.

int CTestGraph1::IsOnStopButton(CPoint pt) const
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return 0;
    const CWnd* pButton = GetDlgItem(m_CruiseMode != 0 ? IDC_TG_CRUISE : IDC_TG_START);
    if (pButton == nullptr)
        return 0;
    CRect rc;
    pButton->GetWindowRect(&rc);
    return ::PtInRect(&rc, pt) ? 1 : 0;
}
