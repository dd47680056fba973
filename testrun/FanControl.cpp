// Fan speed control of the test screen: the fan commands, the adaptive
// steps towards a target pressure, the speed prediction and the fan keys.
#include "testrun/TestGraph1.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "comm/QarCommunications.h"
#include "res/resource.h"
#include "testrun/PauseDialogs.h"

namespace {

constexpr int kWarningIcon = 176;
constexpr int kKindOk = 0;
constexpr int kKindYesNo = 4;
constexpr int kAnswerYes = 6;
constexpr int kNoHelp = 255;
constexpr int kAdjustPasses = 10;
constexpr double kWrongSignPa = 20.0;
// WM_POINTERDOWN, declared by the headers only for Windows 8 and later.
constexpr UINT kPointerDown = 0x0246;

// Whether the screen point lies on the dialog's control.
bool IsOnControl(const CWnd* pDialog, int nID, POINT pt)
{
    if (pDialog == nullptr || pDialog->GetSafeHwnd() == nullptr)
        return false;
    const HWND hControl = ::GetDlgItem(pDialog->GetSafeHwnd(), nID);
    RECT rc;
    return hControl != nullptr && ::GetWindowRect(hControl, &rc) && ::PtInRect(&rc, pt);
}

// Sets a flag for the life of the scope, whichever way the scope is left,
// and puts back what it was.
class CFlagScope {
public:
    explicit CFlagScope(int& nFlag) : m_nFlag(nFlag), m_nWas(nFlag) { m_nFlag = 1; }
    ~CFlagScope() { m_nFlag = m_nWas; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    int& m_nFlag;
    int m_nWas;
};

}  // namespace

unsigned short CTestGraph1::ToFanCommand(double dSpeed, double dMaximum)
{
    if (!(dSpeed > 0.0))   // NaN too
        return 0;
    if (dSpeed > dMaximum)
        dSpeed = dMaximum;
    return static_cast<unsigned short>(dSpeed);
}

double CTestGraph1::GetFanStepSize(double dError)
{
    const double dMagnitude = std::fabs(dError);
    return dMagnitude >= 10.0 ? 5.0 : 0.5 * dMagnitude;
}

int CTestGraph1::SpeedChangeSign(double dChange)
{
    // A speed that did not move counts as rising: a held speed followed by
    // a rise keeps the gain growing, followed by a fall resets it.
    return dChange >= 0.0 ? 1 : -1;
}

double CTestGraph1::AdaptGain(double dGain, int nSignBefore, int nSignAfter, int bGaugeFamily, int bCruise)
{
    if (nSignBefore != nSignAfter)
        return 1.0;
    const double dCap = bGaugeFamily && !bCruise ? 80.0 : 20.0;
    return std::min(dGain * 1.2, dCap);
}

double CTestGraph1::PredictFanSpeed(double dSpeed, double dTarget, double dPreviousTarget, double dExponent)
{
    // Without a previous target there is no ratio to scale by.
    if (dPreviousTarget == 0.0 || !std::isfinite(dTarget / dPreviousTarget))
        return dSpeed;
    double e = dExponent > 0.0 ? dExponent : 0.65;
    e = std::clamp(e, 0.5, 1.0);
    return dSpeed * std::pow(std::fabs(dTarget / dPreviousTarget), e);
}

int CTestGraph1::IsGaugeFamilyPrimary() const
{
    const CQarCommunications* pLink = Link(0);
    return pLink != nullptr && pLink->m_bGauge ? 1 : 0;
}

double CTestGraph1::GetFanMaximum() const
{
    return IsGaugeFamilyPrimary() ? kGaugeFanMaximum : kBoxFanMaximum;
}

int CTestGraph1::IsSemiAutomaticMethod() const
{
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    return pSettings != nullptr && pSettings->m_nMethodIndex == 2 ? 1 : 0;
}

int CTestGraph1::SendFanCommand(double dSpeed)
{
    CQarCommunications* pLink = Link(0);
    if (pLink == nullptr)
        return -1;
    const unsigned short nCommand = ToFanCommand(dSpeed, GetFanMaximum());
    const int bMayRun = IsFanPossiblyRunning();
    // Every value fits a short: the maximum is 16127.
    int nResult = pLink->SetFanSpeed(static_cast<short>(nCommand));
    ++m_nFanCommandsSent;
    if (nResult < 0 && m_bTestRunning && m_DevicesInUse > 0 && !pLink->m_bNetwork) {
        // One late or lost answer is the line's; the link is back in step
        // with the gauge for the second try. (A network gauge's failed
        // command closes its connection: the next reading reconnects.)
        nResult = pLink->SetFanSpeed(static_cast<short>(nCommand));
        ++m_nFanCommandsSent;
        if (nResult < 0) {
            pLink->m_bFailed = 1;
            m_DevicesInUse = 0;
            m_bStopPending = 1;
        }
    }
    m_nLastFanCommand = nCommand;
    if (nResult >= 0) {
        // The gauge took the command: the fan runs as the program says.
        m_bFanStopUnconfirmed = 0;
        m_bFanWarningShown = 0;
    } else if (nCommand == 0) {
        // A gauge that did not take the stop leaves the fan at its last
        // speed; a fan already stopped stays stopped.
        m_bFanStopUnconfirmed = bMayRun;
    }
    return nResult;
}

void CTestGraph1::SetFanSpeed(double dSpeed)
{
    if (GetCurrentMethod() == L'S')
        return;
    m_FanSpeed = dSpeed;
    SendFanCommand(dSpeed);
    ShowFanSpeed(dSpeed);
}

void CTestGraph1::ShowFanSpeed(double dSpeed)
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    const int nPosition = ToFanCommand(dSpeed, GetFanMaximum());
    SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_SETPOS, TRUE, nPosition);
    if (m_bFanValueShown) {
        m_strFanSpeed.Format(L"%d", nPosition);
        SetDlgItemText(IDC_TG_FAN_SPEED, m_strFanSpeed.GetString());
    }
    UpdateWindow();
}

int CTestGraph1::IsFanPossiblyRunning() const
{
    if (m_bFanStopUnconfirmed || m_nLastFanCommand > 0)
        return 1;
    // The semi-automatic method's fan is the technician's until the program
    // has commanded it.
    return m_FanSpeed > 0.0 && GetCurrentMethod() != L'S' ? 1 : 0;
}

int CTestGraph1::StopFan(int nAttempts)
{
    // In the semi-automatic method the program commands the fan only when
    // it has done so before (then the last command may still hold).
    if (!IsFanPossiblyRunning())
        return 1;
    m_FanSpeed = 0.0;
    m_dManualSpeed = 0.0;
    ShowFanSpeed(0.0);
    for (int k = 0; k < nAttempts; ++k) {
        if (SendFanCommand(0.0) >= 0)
            return 1;
    }
    m_bFanStopUnconfirmed = 1;
    return 0;
}

void CTestGraph1::RetryFanStop(int bConnect)
{
    CQarCommunications* pLink = Link(0);
    if (!m_bFanStopUnconfirmed || pLink == nullptr || m_pView == nullptr)
        return;
    if (pLink->m_bConnected) {
        StopFan(kFanStopAttempts);
        return;
    }
    // Only the gauge's own port, as chosen: a scan would take its time and
    // could find another device.
    CSimbrel1View& view = *m_pView;
    if (!bConnect || view.m_bAutoSelect || view.m_bOffLine || view.m_nComPort[0] <= 0)
        return;
    const short nFirst = pLink->m_nFirstPort, nLast = pLink->m_nLastPort;
    pLink->m_nFirstPort = pLink->m_nLastPort = static_cast<short>(view.m_nComPort[0]);
    pLink->m_nPortIndex = view.m_nComPort[0] - 1;
    pLink->m_bIdentified = 0;
    pLink->ConnectDevice();
    pLink->m_nFirstPort = nFirst;
    pLink->m_nLastPort = nLast;
    if (pLink->m_bIdentified)
        StopFan(kFanStopAttempts);
    // The gauge is taken into use by the channel check as ever.
    if (pLink->m_bConnected)
        pLink->CloseDevice();
}

void CTestGraph1::RetryFanStopWhileIdle()
{
    // A gauge that answers its readings again may take the stop it refused:
    // it is sent again until the gauge takes it, for as long as the program
    // runs. A gauge still deaf costs the link its wait for each refusal, so
    // not on every reading.
    constexpr long long kRetryEveryMs = 5000;
    if (!m_bFanStopUnconfirmed || m_bTestRunning || m_DevicesInUse == 0)
        return;
    const long long nNow = static_cast<long long>(GetProgramClock().GetMilliseconds());
    if (m_bFanStopRetried && nNow - m_nFanStopRetryMs < kRetryEveryMs)
        return;
    const CQarCommunications* pLink = Link(0);
    if (pLink == nullptr || !pLink->m_bConnected || pLink->m_bFailed)
        return;
    m_bFanStopRetried = 1;
    m_nFanStopRetryMs = nNow;
    StopFan(1);
}

void CTestGraph1::WarnFanMayBeRunning()
{
    if (!m_bFanStopUnconfirmed || m_bFanWarningShown || m_pView == nullptr)
        return;
    m_bFanWarningShown = 1;
    m_pView->ShowMessage(IDS_FAN_MAY_BE_RUNNING, CString(), kWarningIcon, kKindOk, kNoHelp);
    RestartFluctuationWatch();
}

void CTestGraph1::StartFanAtPercent(double dPercent)
{
    if (GetCurrentMethod() == L'S')
        return;
    SetFanSpeed(GetFanMaximum() * dPercent / 100.0);
}

void CTestGraph1::UpdateSpeedSliderRange(double dSpeed)
{
    if (GetCurrentMethod() == L'S' || !m_bShown || GetSafeHwnd() == nullptr)
        return;
    const LRESULT nMaximum = static_cast<LRESULT>(GetFanMaximum());
    if (SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_GETRANGEMAX) == nMaximum)
        return;
    SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, nMaximum));
    SetFanSpeed(dSpeed);
}

void CTestGraph1::EnableFanControls(int bEnable)
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    const bool bSemi = GetCurrentMethod() == L'S';
    if (!bSemi)
        EnableControl(IDC_TG_FAN_SLIDER, bEnable);
    EnableControl(IDC_TG_RING_LIST, bEnable);
    if (CWnd* pFocus = GetDlgItem(bEnable && !bSemi ? IDC_TG_FAN_SLIDER : IDC_TG_START))
        pFocus->SetFocus();
}

void CTestGraph1::ApplySpeedPrediction(double dTarget, double dPreviousTarget, double dExponent)
{
    // The stored speed may lie above the maximum until the next pass
    // clamps it; what goes to the fan never does.
    m_FanSpeed = PredictFanSpeed(m_FanSpeed, dTarget, dPreviousTarget, dExponent);
    SendFanCommand(m_FanSpeed);
}

void CTestGraph1::OnFanSpeedKey(UINT nKeyCode)
{
    if (m_bSamplingDisplay || GetCurrentMethod() == L'S')
        return;
    const bool bWindow = m_bShown && GetSafeHwnd() != nullptr;
    double dPosition = bWindow ? static_cast<double>(SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_GETPOS))
                               : m_FanSpeed;
    switch (nKeyCode) {
    case VK_RIGHT:
    case VK_UP:
        dPosition += m_nFanKeyStep;
        break;
    case VK_LEFT:
    case VK_DOWN:
        dPosition -= m_nFanKeyStep;
        break;
    case VK_NEXT:
        dPosition -= 20;
        break;
    case VK_PRIOR:
        dPosition += 20;
        break;
    default:
        return;
    }
    dPosition = std::clamp(dPosition, 0.0, GetFanMaximum());
    m_FanSpeed = dPosition;
    m_dManualSpeed = dPosition;
    m_strFanSpeed.Format(L"%d", static_cast<int>(dPosition));
    if (bWindow) {
        SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_SETPOS, TRUE, static_cast<LPARAM>(dPosition));
        SetDlgItemText(IDC_TG_FAN_SPEED, m_strFanSpeed.GetString());
        UpdateWindow();
    }
    SendFanCommand(dPosition);
    m_dPreviousSpeed = m_FanSpeed;
    if (bWindow) {
        if (CWnd* pSlider = GetDlgItem(IDC_TG_FAN_SLIDER))
            pSlider->SetFocus();
    }
}

int CTestGraph1::AdjustFanStep(double dFanPressure, double dBuilding, double dBaseline, double dTarget,
                               double dStepGain, int bDepress)
{
    CString strStatus;
    strStatus.Format(LoadText(IDS_ADJUSTING_FAN_FOR_TARGET).GetString(), dTarget);
    SetStatusText(-1, strStatus);
    if (IsSemiAutomaticMethod())
        return 0;
    // The passes pump messages: the slider's handler must not move the fan
    // under them.
    CFlagScope adjusting(m_bAdjustingFan);
    const double dSign = bDepress == 1 ? -1.0 : 1.0;
    if (dTarget < -9999.900390625) {
        SetFanSpeed(0.0);
        return 1;
    }
    CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    const bool bCruise = m_CruiseMode != 0;
    const bool bWindow = m_bShown && GetSafeHwnd() != nullptr;
    const HWND hFanList = bWindow ? ::GetDlgItem(m_hWnd, IDC_TG_RING_LIST) : nullptr;
    auto focusOnFanList = [hFanList] { return hFanList != nullptr && ::GetFocus() == hFanList; };
    // A key pressed while the ring list had the focus is the list's, even
    // when the focus has moved on since (closing the list gives the slider
    // the focus): an Esc meant for the list must not pause the run.
    auto keyForFanList = [hFanList] {
        MSG key;
        return hFanList != nullptr && ::PeekMessageW(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
               (key.hwnd == hFanList || ::IsChild(hFanList, key.hwnd));
    };

    for (int nPass = 0; nPass < kAdjustPasses; ++nPass) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, kPointerDown, kPointerDown, PM_REMOVE)) {
            const POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            if (IsOnControl(this, bCruise ? IDC_TG_CRUISE : IDC_TG_START, pt)) {
                if (!focusOnFanList()) {
                    m_bStopPending = 1;
                    m_bUserStop = 1;
                    return 0;
                }
            } else if (IsOnControl(this, IDC_TG_PAUSE, pt)) {
                ::PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
                if (m_bPauseEnabled && !focusOnFanList()) {
                    m_bPauseRequest = 1;
                    return 0;
                }
            } else if (IsOnControl(this, IDC_TG_SAMPLE, pt)) {
                ::PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
                if (!m_AutoZeroing && !bCruise && !focusOnFanList()) {
                    m_bSampleRequest = 1;
                    return 0;
                }
            }
        }
        if (!focusOnFanList() && !keyForFanList()) {
            const int nKey = PeekEscapeOrEnter();
            if (nKey == VK_ESCAPE) {
                if (m_bPauseEnabled) {
                    m_bPauseRequest = 1;
                } else {
                    m_bStopPending = 1;
                    m_bUserStop = 1;
                }
                return 0;
            }
        }
        if (!m_AutoZeroing && !bCruise && IsSampleKeyPressed()) {
            m_bSampleRequest = 1;
            return 0;
        }
        if (hFanList == nullptr || !::SendMessageW(hFanList, CB_GETDROPPEDSTATE, 0, 0))
            PumpMessages();
        if (nPass == 0 && bDepress == 1)
            dTarget = -dTarget;

        const double dPrevious = nPass == 0 ? dBuilding : m_dLastDP;
        double dReadBuilding = 0.0, dReadFan = 0.0;
        int nFailed = 0;
        // A failed reading takes the gauges out of use: the count to bring
        // back is the one before it.
        const int nDevices = m_DevicesInUse;
        if (!ReadAllChannels(dReadBuilding, dReadFan, nFailed)) {
            CQarCommunications* pFailed = Link(nFailed);
            const bool bShuttingDown = m_pView == nullptr || m_pView->m_bShuttingDown;
            if (pFailed != nullptr && pFailed->m_bNetwork && nDevices > 0 && !bShuttingDown) {
                if (ReconnectWifiDevice(nFailed, pFailed->m_nSerial, nDevices) == nDevices) {
                    SetStatusText(-1, strStatus);
                    WaitMs(500);
                    SendFanCommand(m_FanSpeed);
                    m_nWindowIndex = 0;
                    m_nWindowFill = 0;
                    m_bWindowFull = 0;
                    m_bStopPending = 0;
                    RestartFluctuationWatch();
                    return 2;
                }
            }
            m_bStopPending = 1;
            return 0;
        }
        const double dP = dReadBuilding - dBaseline;
        const double dChange = dP - dPrevious;
        const double dError = dP - dTarget;
        m_dLastDP = dP;

        const bool bOperatorHolds = m_bSliderDragging || m_bFanKeyDown;
        if (!bOperatorHolds) {
            double dStep = 0.0;
            if (dError > 0.0)
                dStep = dChange < 0.0 ? 0.0 : -dSign * dStepGain * GetFanStepSize(dError);
            else
                dStep = dChange > 0.0 ? 0.0 : dSign * dStepGain * GetFanStepSize(dError);
            if (nPass > 0)
                m_FanSpeed += dStep;
            m_FanSpeed = std::clamp(m_FanSpeed, 0.0, GetFanMaximum());
        }

        const double dLimit = pSettings != nullptr ? pSettings->m_dHighPressureLimit : 0.0;
        const bool bOverLimit = std::fabs(dP) > dLimit;
        const bool bWrongSign = (bDepress != 1 && dP < -kWrongSignPa) || (bDepress == 1 && dP > kWrongSignPa);
        const bool bFanWrongSign = dFanPressure < -kWrongSignPa;
        if (bOverLimit || bWrongSign || bFanWrongSign) {
            SetSamplingDisplay(1);
            SetFanSpeed(0.0);
            bool bYes = false;
            if (bWrongSign || bFanWrongSign) {
                const UINT nText = bFanWrongSign ? IDS_WRONG_SIGN_FAN : IDS_WRONG_SIGN_BUILDING;
                const int nHelp = bFanWrongSign ? (bCruise ? kNoHelp : 116) : 113;
                CString strText = LoadText(nText) + L"\r\n\r\n";
                if (bCruise) {
                    strText += LoadText(IDS_PRESS_OK_TERMINATE_CRUISE);
                    SetFanSpeed(0.0);
                    if (m_pView != nullptr)
                        m_pView->ShowMessage(0, strText, kWarningIcon, kKindOk, nHelp);
                    m_bFaultStop = 1;
                    bYes = true;
                } else {
                    strText += LoadText(IDS_TERMINATE_TEST_QUESTION);
                    const int nAnswer =
                        m_pView != nullptr ? m_pView->ShowMessage(0, strText, kWarningIcon, kKindYesNo, nHelp) : 0;
                    if (nAnswer == kAnswerYes) {
                        m_bUserStop = 1;
                        m_bStopConfirmed = 1;
                        bYes = true;
                    }
                }
                RestartFluctuationWatch();
            } else {
                CTestPauseDialog dialog(this);
                dialog.m_strMessage = LoadText(IDS_MAX_PRESSURE_EXCEEDED);
                dialog.m_nHelpTopic = 130;
                dialog.m_bTest = bCruise ? 0 : 1;
                if (dialog.DoModal() == CTestPauseDialog::kResultStop) {
                    m_bUserStop = 1;
                    bYes = true;
                }
                m_bPauseRequest = 0;
                RestartFluctuationWatch();
            }
            SetSamplingDisplay(0);
            if (bYes) {
                m_bStopPending = 1;
                SetFanSpeed(m_FanSpeed);
                return 1;
            }
            StartFanAtPercent(pSettings != nullptr ? pSettings->m_dFanStartPercent : 0.0);
            if (bFanWrongSign)
                return 1;
        } else {
            SetFanSpeed(m_FanSpeed);
        }
        if (bOperatorHolds)
            return 1;
    }
    return 1;
}
