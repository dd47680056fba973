// Live readings of the test screen while no test runs: the idle tick of the
// view's timer, the reading of all gauges that the run also uses, the device
// status line, the default target lists, the readouts with the 50 Pa
// estimate, the zone readouts and the battery check.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "calc/QarMathFunctions.h"
#include "calc/TestResultsDialog.h"
#include "comm/QarCommThreads.h"
#include "comm/QarCommunications.h"
#include "pages/CustomPressuresDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

// Zone channels are numbered 3 to 8, and the zone index is the channel less 3, so channel 3 is
// index 0. IsZoneChannel, GetZoneReadoutId and every zone loop use this range.
constexpr int kFirstZoneChannel = 3;
constexpr int kLastZoneChannel = 8;
// The display shows the running means once they cover this long.
constexpr long long kDisplayMs = 1000;
// One minute: IsRezeroDue reports a re-zero once more than this has passed since StartRezeroWatch.
constexpr long long kRezeroMs = 60000;
// Gauge battery limits (V): low, and too low to go on; the two-channel
// network gauge runs on fewer cells.
constexpr double kGaugeLow = 5.82;
constexpr double kGaugeTooLow = 5.52;
constexpr double kNetworkGaugeLow = 3.49;
constexpr double kNetworkGaugeTooLow = 3.33;
// A network peer that keeps sending is read no longer than this.
constexpr int kDrainMaxBytes = 4096;
constexpr long long kDrainMaxMs = 3000;

long long NowMs()
{
    // Both stopwatches store a start time in milliseconds of the program clock and compare later
    // readings against it.
    return static_cast<long long>(GetProgramClock().GetMilliseconds());
}

int Slot()
{
    // Any nonzero direction selects slot 1. The per-direction arrays (targets, completed tests,
    // flow factors, fits, rings) are indexed by this 0 or 1.
    return g_nCurrentDirection == 0 ? 0 : 1;
}

bool IsZoneChannel(int nChannel)
{
    // Inclusive at both ends: channels 3 and 8 are zones, channels 2 and 9 are not.
    return nChannel >= kFirstZoneChannel && nChannel <= kLastZoneChannel;
}

CString FormatValue(const wchar_t* pszFormat, double v)
{
    CString str;
    str.Format(pszFormat, v);
    return str;
}

}  // namespace

// Stopwatches of the idle display and the periodic re-zero.

void CTestGraph1::StartDisplayWatch()
{
    // Restarts the window over which IdleMonitorTick averages readings before it shows them.
    m_nDisplayWatchMs = NowMs();
}

int CTestGraph1::IsDisplayWatchElapsed() const
{
    // The test is strictly greater than 1000 ms, so a window checked at exactly 1000 ms still
    // collects readings.
    return NowMs() - m_nDisplayWatchMs > kDisplayMs ? 1 : 0;
}

void CTestGraph1::StartRezeroWatch()
{
    m_nRezeroWatchMs = NowMs();
}

int CTestGraph1::IsRezeroDue() const
{
    // Never while the operator holds the fan slider or a fan key.
    if (m_bSliderDragging || m_bFanKeyDown)
        return 0;
    // The test is strictly greater than 60000 ms. The watch is not restarted here, so a due
    // re-zero stays due until StartRezeroWatch is called.
    return NowMs() - m_nRezeroWatchMs > kRezeroMs ? 1 : 0;
}

void CTestGraph1::ClearIdleMeans()
{
    // The count and the three means are cleared together, so the next window's means come only
    // from readings taken after this call.
    m_nIdleCount = 0;
    m_dIdleFanMean = 0.0;
    m_dIdleBuildingMean = 0.0;
    m_dIdleFlowMean = 0.0;
}

int CTestGraph1::IsDepressurization(int d) const
{
    // Local settings take precedence over the view's. With neither, or with a slot other than 0 or
    // 1, the answer is 0.
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr || (d != 0 && d != 1))
        return 0;
    // The slot's direction letter decides: 'D' gives 1 and any other letter gives 0.
    return pSettings->m_chDirectionLetter[d] == L'D' ? 1 : 0;
}

double CTestGraph1::GetNextTestFlowFactor(int d) const
{
    if (d != 0 && d != 1)
        return 1.0;
    // A slot that holds all its tests has no next test: its factor is 1.0,
    // never one past the end of the list.
    const int t = m_CompletedTests[d];
    // t is the slot's count of completed tests, which is also the index of the next test's factor.
    // A negative count also falls back to 1.0.
    if (t < 0 || t >= kMaxTests)
        return 1.0;
    return m_FlowFactor[d][t];
}

double CTestGraph1::GetCorrectedFlow(double dFan) const
{
    const CFanCalibrationDialog* pCal =
        m_pFanCalibration != nullptr ? m_pFanCalibration : (m_pView != nullptr ? m_pView->m_pFanCalibration : nullptr);
    if (pCal == nullptr)
        return 0.0;
    // Flow is the factor times C times the absolute fan pressure raised to n. For example, with C
    // = 100, n = 0.5, a fan reading of 64 Pa and a factor of 1.0, the flow is 100 × 8 = 800.
    // Without a calibration the flow is 0.
    return GetNextTestFlowFactor(Slot()) * pCal->m_dSelC * std::pow(std::fabs(dFan), pCal->m_dSelN);
}

void CTestGraph1::IdleMonitorTick()
{
    // Runs on each tick of the view's timer while no test runs. Without a view it does nothing.
    if (m_pView == nullptr)
        return;
    CSimbrel1View& view = *m_pView;
    const int d = Slot();
    const wchar_t chMethod = GetCurrentMethod();
    SetStatusText(m_InsufficientChannels ? IDS_INSUFFICIENT_CHANNELS : IDS_IDLE_MONITORING, CString());
    if (AreZonesShown() && (chMethod == L'A' || chMethod == L'S'))
        UpdateZoneReadouts();
    // The slider spans the fan range of the gauge now in use.
    if (chMethod != L'S')
        UpdateSpeedSliderRange(m_FanSpeed);

    // A user stop or a reset after a failed device clears the window, stops the fan and starts a
    // new display window. Both flags are consumed, and the tick ends without reading.
    if (m_bUserStop || m_bResetAfterFailure) {
        ClearIdleMeans();
        SetFanSpeed(0.0);
        StartDisplayWatch();
        m_bUserStop = 0;
        m_bResetAfterFailure = 0;
        return;
    }

    // Refreshed on every tick, so a change of the direction letter in the settings reaches the
    // density mode before the next reading.
    m_DensityMode[d] = IsDepressurization(d);
    // A requested re-zero, or one after a failure, must succeed before any reading is taken. A
    // failed AutoZeroAll leaves the flags set and ends the tick, so the next tick tries again.
    if (m_bRezeroRequested || m_bRezeroAfterFailure) {
        if (m_bReidentified && (view.m_bChannelsAllocated || m_bRezeroAfterFailure)) {
            // Gauges that were identified again wait two seconds before re-zeroing when channels
            // were allocated or a failure came first. The allocation flag is then cleared.
            CSimbrel1View::DelayMs(2000);
            view.m_bChannelsAllocated = 0;
        }
        if (!AutoZeroAll())
            return;
        m_bRezeroRequested = 0;
        m_bRezeroAfterFailure = 0;
        m_bReidentified = 0;
    }
    // The periodic re-zero. While the operator holds the slider or a fan key, IsRezeroDue gives 0,
    // so the re-zero waits for the release.
    if (IsRezeroDue() && !AutoZeroAll())
        return;

    double dBuilding = 0.0, dFan = 0.0;
    int nFailed = 0;
    // A failed read has already taken all gauges out of use and set the stop pending (see
    // ReadAllChannels). Here the first link also loses its network mark.
    if (!ReadAllChannels(dBuilding, dFan, nFailed)) {
        if (CQarCommunications* pLink = Link(0))
            pLink->m_bNetwork = 0;
        m_bStopPending = 1;
        return;
    }
    // Flow is computed for every reading. The calibration's minimum fan pressure only decides,
    // below, whether the marker and the flow text are shown.
    const double dFlow = GetCorrectedFlow(dFan);

    const CFanCalibrationDialog* pCal =
        m_pFanCalibration != nullptr ? m_pFanCalibration : view.m_pFanCalibration;
    const double dMinFan = pCal != nullptr ? pCal->m_dSelMinFanPressure : 0.0;
    // Once the window has run for more than a second, the means gathered so far are shown and the
    // window restarts. This tick's own reading is not added to them.
    if (IsDisplayWatchElapsed()) {
        // Start is enabled, and for method 'A' cruise too, only with at least one gauge in use and
        // enough channels.
        if (m_DevicesInUse > 0 && !m_InsufficientChannels) {
            EnableControl(IDC_TG_START, 1);
            if (chMethod == L'A')
                EnableControl(IDC_TG_CRUISE, 1);
        }
        // Unless it is already erased, the old marker is drawn once more at its stored point
        // before the new point is taken.
        if (!m_bLiveMarkerErased)
            DrawLiveMarker(m_dLiveMarkerP, m_dLiveMarkerQ);
        // At or below the calibration's minimum fan pressure the flow is not shown: the marker is
        // marked erased and the flow text is blank.
        if (std::fabs(m_dIdleFanMean) > dMinFan) {
            m_dLiveMarkerP = m_dIdleBuildingMean;
            m_dLiveMarkerQ = m_dIdleFlowMean;
            DrawLiveMarker(m_dLiveMarkerP, m_dLiveMarkerQ);
            m_bLiveMarkerErased = 0;
            m_strFlow = FormatValue(L"%4.0f", m_dIdleFlowMean);
        } else {
            m_bLiveMarkerErased = 1;
            m_strFlow.Empty();
        }
        // The readouts are shown without a baseline and with the results box updated.
        // UpdateReadouts also zeroes the idle count.
        UpdateReadouts(1, m_dIdleBuildingMean, 0.0, m_dIdleFanMean, m_dIdleFlowMean, 1);
        ClearIdleMeans();
        StartDisplayWatch();
    } else {
        // The view's math object is used when it has one. Otherwise a local object is built in the
        // optional and lasts only for this tick.
        std::optional<CQarMathFunctions> localMath;
        CQarMathFunctions* pMath = view.m_pMath != nullptr ? view.m_pMath : &localMath.emplace();
        // All three means use m_nIdleCount as the number of earlier readings, so the count rises
        // only after all three have used it.
        m_dIdleFanMean = pMath->RunningMean(m_dIdleFanMean, m_nIdleCount, dFan);
        m_dIdleBuildingMean = pMath->RunningMean(m_dIdleBuildingMean, m_nIdleCount, dBuilding);
        m_dIdleFlowMean = pMath->RunningMean(m_dIdleFlowMean, m_nIdleCount, dFlow);
        ++m_nIdleCount;
    }

    const CTestSettingsDialog* pSettings = m_pSettings != nullptr ? m_pSettings : view.m_pSettings;
    const double dLimit = pSettings != nullptr ? pSettings->m_dHighPressureLimit : 0.0;
    // The limits are tested on the building mean, not on the single reading. On a tick that just
    // showed the means, the mean has been cleared to 0.
    const double dMean = m_dIdleBuildingMean;
    // Slot 0 is wrong at a mean below -20 Pa and slot 1 at a mean above +20 Pa. A limit of 0 or
    // less turns the high-pressure test off.
    const bool bWrongSign = (d == 0 && dMean < -20.0) || (d == 1 && dMean > 20.0);
    const bool bTooHigh = dLimit > 0.0 && std::fabs(dMean) > dLimit;
    if (bWrongSign || bTooHigh) {
        // The fan stops first, and the readouts are set to the offending means before the message
        // appears.
        SetFanSpeed(0.0);
        m_strFanPressure = FormatValue(L"%3.1f", m_dIdleFanMean);
        m_strBuildingPressure = FormatValue(L"%3.1f", dMean);
        if (m_bShown && GetSafeHwnd() != nullptr) {
            UpdateData(FALSE);
            UpdateWindow();
        }
        if (AreZonesShown())
            UpdateZoneReadouts();
        view.ShowMessage(bWrongSign ? IDS_WRONG_SIGN_BUILDING : IDS_MAX_BUILDING_PRESSURE, CString(), 176, 0,
                         bWrongSign ? 113 : 130);
        // After the message the fluctuation watch restarts, the window is cleared, the fan is
        // stopped again and a new display window begins.
        RestartFluctuationWatch();
        ClearIdleMeans();
        SetFanSpeed(0.0);
        StartDisplayWatch();
    }
}

int CTestGraph1::IsDeviceFailed(int i) const
{
    // A missing link counts as failed, and so does an over-range flag.
    const CQarCommunications* pLink = Link(i);
    return pLink == nullptr || pLink->m_bFailed || pLink->m_bOverRange ? 1 : 0;
}

int CTestGraph1::ReadAllChannels(double& dBuilding, double& dFan, int& nFailed, int nBank)
{
    // nFailed stays 0 unless a device fails after the jobs have run. A job that did not start
    // points at no device.
    nFailed = 0;
    if (m_pView == nullptr || m_pView->m_bShuttingDown)
        return 0;
    // At most four gauges are read, each by its own worker.
    const int nDevices = std::clamp(m_DevicesInUse, 0, 4);
    // Every failure goes through this lambda. It sets the stop pending and takes all gauges out of
    // use, so a caller that needs the count from before the failure must read m_DevicesInUse
    // before calling.
    auto fail = [this]() {
        m_bStopPending = 1;
        m_DevicesInUse = 0;
        return 0;
    };
    // Nothing to read is no reading: the readings the caller holds are old.
    if (nDevices == 0)
        return fail();

    std::vector<CQarCommThreads*> jobs;
    for (int i = 0; i < nDevices; ++i) {
        CQarCommThreads*& pWorker = m_Workers[i];
        // A worker still running from an earlier read is handed to the group to delete when it
        // ends, and a new worker takes its slot, so a hung read never gets a second job.
        if (pWorker != nullptr && pWorker->IsThreadRunning()) {
            m_WorkerGroup.DeleteWhenEnded(pWorker);
            pWorker = nullptr;
        }
        if (pWorker == nullptr)
            pWorker = new CQarCommThreads;
        pWorker->m_pLink = Link(i);
        pWorker->m_nJob = CQarCommThreads::kReadChannels;
        // The channel count is clamped to what a worker can hold.
        pWorker->m_nChannels = std::clamp(m_DeviceChannels[i], 0, CQarCommThreads::kMaxValues);
        jobs.push_back(pWorker);
    }
    // All jobs run together at time-critical priority, and the group's wait is kept in
    // m_dLastReadWaitMs.
    m_WorkerGroup.Run(jobs, THREAD_PRIORITY_TIME_CRITICAL);
    m_dLastReadWaitMs = m_WorkerGroup.GetLastWaitMs();
    const std::vector<CGaugeJobGroup::Outcome>& outcomes = m_WorkerGroup.GetOutcomes();
    for (const CGaugeJobGroup::Outcome& outcome : outcomes) {
        // If any job did not start, every worker is handed over for deletion, and the next read
        // builds all of them anew.
        if (outcome.state == CGaugeJobGroup::State::NotStarted) {
            for (CQarCommThreads*& pWorker : m_Workers) {
                m_WorkerGroup.DeleteWhenEnded(pWorker);
                pWorker = nullptr;
            }
            return fail();
        }
    }

    // nBank selects the zone bank this read fills: 0 gives bank 0 and any other value gives bank
    // 1.
    double* pZones = m_ZoneReading[nBank == 0 ? 0 : 1];
    int nZone = 0;
    for (int i = 0; i < nDevices; ++i) {
        // Devices are checked in order, so nFailed is the first device whose job did not end or
        // whose link is failed or over range. Earlier devices' readings are already written by
        // then.
        const bool bEnded = static_cast<size_t>(i) < outcomes.size() &&
                            outcomes[static_cast<size_t>(i)].state == CGaugeJobGroup::State::Ended;
        if (!bEnded || IsDeviceFailed(i)) {
            nFailed = i;
            return fail();
        }
        const CQarCommThreads& worker = *jobs[static_cast<size_t>(i)];
        // The first gauge's channel 0 is the building pressure and its channel 1 is the fan
        // pressure with the sign turned. All other channels fill the zone bank in order: the first
        // gauge's from index 2, then every channel of the later gauges. For example, two
        // four-channel gauges fill zone indexes 0 to 5.
        for (int c = 0; c < worker.m_nChannels; ++c) {
            const double v = worker.m_dValues[c];
            if (i == 0 && c == 0)
                dBuilding = v;
            else if (i == 0 && c == 1)
                dFan = -v;
            else if (nZone < kZoneChannels)   // channels past 8 have no readout
                pZones[nZone++] = v;
        }
    }
    // After a complete read the view's tick count goes to 0, except while the view's channel check
    // runs.
    if (!m_pView->m_bChannelCheckRunning)
        m_pView->m_nTickCount = 0;
    return 1;
}

void CTestGraph1::UpdateDeviceStatus(int bForce)
{
    // Nothing is done unless the screen is shown and the view exists and is not shutting down.
    if (!m_bShown || GetSafeHwnd() == nullptr || m_pView == nullptr || m_pView->m_bShuttingDown)
        return;
    CSimbrel1View& view = *m_pView;
    // When off line, start and cruise are disabled and the status says so on every call.
    if (view.m_bOffLine) {
        EnableControl(IDC_TG_START, 0);
        EnableControl(IDC_TG_CRUISE, 0);
        SetStatusText(IDS_OFF_LINE, CString());
        return;
    }
    const int bHasDevices = m_DevicesInUse >= 1 ? 1 : 0;
    // Only a change between having gauges and having none is acted on, unless bForce is set.
    if (bHasDevices == m_bHadDevices && !bForce)
        return;
    m_bHadDevices = bHasDevices;
    const wchar_t chMethod = GetCurrentMethod();
    // With gauges and method 'A' or 'S', the controls are set up and the function returns. Any
    // other method, or having no gauges, goes on to the failure path below.
    if (bHasDevices && (chMethod == L'A' || chMethod == L'S')) {
        // Gauges without the channels for the zones read the building and
        // the fan, but start no test.
        const int bCanStart = m_InsufficientChannels ? 0 : 1;
        if (!m_bPrinting)
            SetStatusText(bCanStart ? IDS_IDLE_MONITORING : IDS_INSUFFICIENT_CHANNELS, CString());
        ShowControl(1402, SW_SHOW);
        if (chMethod != L'S')
            EnableControl(IDC_TG_FAN_SLIDER, 1);
        // Start and cruise are changed only when no test is starting, running or printing, so they
        // keep whatever state a run gave them.
        if (!m_bTestStarting && !m_bTestRunning && !m_bPrinting) {
            EnableControl(IDC_TG_START, bCanStart);
            if (chMethod != L'S')
                EnableControl(IDC_TG_CRUISE, bCanStart);
        }
        return;
    }

    CString strText;
    int nFailing = -1;
    if (m_InsufficientChannels) {
        strText.LoadString(IDS_INSUFFICIENT_CHANNELS);
    } else {
        // The first link that is used or has channels, and is failed or over range, is the one
        // reported. Links with neither are skipped.
        for (int i = 0; i < 4; ++i) {
            const CQarCommunications* pLink = Link(i);
            if (pLink == nullptr || !(m_DeviceUsed[i] || m_DeviceChannels[i] > 0) || !IsDeviceFailed(i))
                continue;
            nFailing = i;
            break;
        }
        if (nFailing >= 0) {
            CQarCommunications* pLink = Link(nFailing);
            const CString strLabel = GetDeviceRoleName(nFailing);
            // An over-range link gets its own text; any other failure reads as not connected.
            if (pLink->m_bOverRange) {
                strText.Format(L"%s IS OVER RANGE", strLabel.GetString());
            } else {
                CString strNot;
                strNot.LoadString(IDS_IS_NOT_CONNECTED);
                strText.Format(L"%s %s", strLabel.GetString(), strNot.GetString());
            }
            // The failure makes the link unidentified and, through the two flags, requests a reset
            // and a re-zero on the next idle ticks.
            pLink->m_bIdentified = 0;
            view.m_nConnectionState = -1;
            m_bResetAfterFailure = 1;
            m_bRezeroAfterFailure = 1;
        }
    }
    // The teardown below runs only when the status text changes, so repeated calls with the same
    // failure disconnect only once.
    if (strText == m_strStatus)
        return;
    SetStatusText(-1, strText);
    // While reconnecting, only the status changes and the links are left as they are.
    if (m_Reconnecting)
        return;
    if (nFailing >= 0 && g_bVerboseWifiErrors)
        m_strKeptDeviceError = Link(nFailing)->m_strLastError;
    // No tick may use the links while they are closed, nor during the
    // message below, whose loop dispatches the timer.
    view.m_bDisconnecting = 1;
    view.DisconnectAllDevices();
    view.ResetNetDeviceRecord(view.m_NetDevice);
    if (m_bRezeroAfterFailure) {
        m_strFlow.Empty();
        m_strFanPressure.Empty();
        m_strBuildingPressure.Empty();
        m_strBaseline.Empty();
        // A result of the tests stays; only the live estimate goes.
        m_strResults = GetAirChangeResultText();
        if (GetSafeHwnd() != nullptr)
            UpdateData(FALSE);
    }
    const int bWasRunning = m_bTestRunning;
    if (bWasRunning) {
        // The message carries the fan's stop when the gauge did not take it.
        ShowCommunicationLost(g_bVerboseWifiErrors ? m_strKeptDeviceError : CString(), 1);
        // After the message the first link loses its network mark and the kept error is dropped.
        if (CQarCommunications* pLink = Link(0))
            pLink->m_bNetwork = 0;
        m_strKeptDeviceError.Empty();
        // The running test's opening marker and points go: left, they would
        // pair with the next test's opening marker.
        if (m_CruiseMode == 0)
            DropUnclosedTest();
    }
    // Shows the fan warning only if a stop was not confirmed and the warning has not yet been
    // shown.
    WarnFanMayBeRunning();
    view.m_bDisconnecting = 0;
    // The disconnect ends any cruise; from here on the screen is set back to idle.
    m_CruiseMode = 0;
    const int bWasSampling = m_bSamplingDisplay;
    // Stop pending, the stop kinds and the station's state go with the run.
    ClearRunState();
    ResetRunControls();
    m_dManualSpeed = 0.0;
    // The fan is stopped and the gain reset to 1, so a later run starts from a stopped fan.
    SetFanSpeed(0.0);
    m_dGain = 1.0;
    // If the sampling display was on, the slider is enabled again (except in method 'S') and the
    // marker counts as erased.
    if (bWasSampling) {
        if (GetCurrentMethod() != L'S')
            EnableControl(IDC_TG_FAN_SLIDER, 1);
        m_bLiveMarkerErased = 1;
    }
    // The graph is recomputed for the current slot, and a slot with completed tests has its curve
    // marked valid.
    RecalculateGraph(Slot());
    if (m_CompletedTests[Slot()] > 0)
        m_bCurveValid = 1;
    RedrawGraph();
    m_nPreviousRing = -1;
    EmptyReadingWindow();
}

bool CTestGraph1::GetStandardTargets(wchar_t chLetter, double (&targets)[kMaxTargets + 1])
{
    struct Row {
        wchar_t chLetter;
        double dFirst;
        double dStep;
        int nCount;
    };
    // Each row gives the letter, the first target, the step down and the count. For example, 'C'
    // gives 50, 45, …, 15 (8 targets); 'E' gives 65, 59, …, 11; 'A' gives 60 down to 15; 'I' gives
    // 64 down to 10.
    static const Row kRows[] = {
        {L'C', 50, 5, 8}, {L'E', 65, 6, 10}, {L'A', 60, 5, 10}, {L'I', 64, 6, 10},
    };
    for (const Row& row : kRows) {
        if (row.chLetter != chLetter)
            continue;
        // Entries past the row's count stay 0, and the extra last entry is always 0. An unknown
        // letter leaves the array unchanged and returns false.
        std::fill(std::begin(targets), std::end(targets), 0.0);
        for (int k = 0; k < row.nCount; ++k)
            targets[k] = row.dFirst - k * row.dStep;
        return true;
    }
    return false;
}

void CTestGraph1::SetDefaultTargets()
{
    const int d = Slot();
    const int o = 1 - d;
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    // Without settings the letter is 0, which matches no row, so the standard path leaves the
    // targets unchanged.
    const wchar_t chLetter = pSettings != nullptr ? pSettings->m_chStandardLetter : 0;
    // 'U' takes the custom pressures for this slot when the view has them and sets the extra last
    // entry to 0. Without them the targets stay as they were.
    if (chLetter == L'U') {
        const CCustomPressuresDialog* pCustom = m_pView != nullptr ? m_pView->m_pCustomPressures : nullptr;
        if (pCustom != nullptr) {
            for (int k = 0; k < kMaxTargets; ++k)
                m_Targets[d][k] = pCustom->m_dPressure[d][k];
            m_Targets[d][kMaxTargets] = 0.0;
        }
    } else {
        GetStandardTargets(chLetter, m_Targets[d]);
    }
    // The other slot always receives a copy of this slot's list, whichever path filled it.
    std::copy(std::begin(m_Targets[d]), std::end(m_Targets[d]), m_Targets[o]);
}

bool CTestGraph1::EstimateAirChanges(double dP, double dFlow, double n, double dVolume, double dLengthFactor,
                                     double dFlowFactor, double& dEstimate)
{
    const double p = std::fabs(dP);
    // An estimate needs a volume above 0.01, a building pressure strictly between 40 and 60 Pa in
    // size, and a positive flow factor. Otherwise the function returns false and leaves dEstimate
    // untouched.
    if (!(dVolume > 0.01) || !(p > 40.0 && p < 60.0) || !(dFlowFactor > 0.0))
        return false;
    // A failed fit leaves n at -1: the usual exponent stands in.
    const double e = n > 0.0 ? n : 0.65;
    // Hourly flow per volume, scaled to 50 Pa. For example, with flow 1000, volume 500, p = 45, e
    // = 0.65 and both factors 1: 60 × 1000 / 500 = 120, times (50/45)^0.65 ≈ 1.071, gives about
    // 128.5. The length factor enters cubed.
    dEstimate = 60.0 * dFlow / dVolume * std::pow(50.0 / p, e) * std::pow(dLengthFactor, 3.0) / dFlowFactor;
    // A non-finite result counts as no estimate, even though dEstimate has been written.
    return std::isfinite(dEstimate);
}

void CTestGraph1::UpdateFlowEstimate(double dP, double dFlow, double n, int bFlowValid)
{
    // Without the building info the volume is 0, which EstimateAirChanges refuses.
    const double dVolume = m_pView != nullptr && m_pView->m_pBuildingInfo != nullptr ? m_pView->GetBuildingVolume() : 0.0;
    const double L = m_pView != nullptr ? m_pView->m_dBuildingFactor : 1.0;
    const double F = m_pView != nullptr ? m_pView->m_dFlowFactor : 1.0;
    // The fitted exponent is used only once the slot has a completed test; before that, 0.65 is
    // used.
    const double e = m_CompletedTests[Slot()] > 0 ? n : 0.65;
    double dEstimate = 0.0;
    if (bFlowValid && EstimateAirChanges(dP, dFlow, e, dVolume, L, F, dEstimate)) {
        // Two decimals, with leading spaces trimmed.
        m_strResults.Format(L"%3.2f", dEstimate);
        m_strResults.TrimLeft();
    } else {
        // Outside the estimate's pressures the readout keeps the fitted result.
        m_strResults = GetAirChangeResultText();
    }
}

CString CTestGraph1::GetAirChangeResultText() const
{
    const int d = Slot();
    // The text is empty when the slot has no used tests or the view has no results.
    if (UsedTests(d) <= 0 || m_pView == nullptr || m_pView->m_pResults == nullptr)
        return CString();
    return m_pView->m_pResults->GetAirChangeRateValue(d);
}

void CTestGraph1::ShowAirChangeResult()
{
    // The text is stored even when the screen is hidden; only the control updates are skipped.
    m_strResults = GetAirChangeResultText();
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    SetItemText(m_strResults, IDC_TG_RESULTS);
    if (m_bLargeMeters) {
        CClientDC dc(this);
        UpdateLargeMeterValues(&dc);
    }
}

void CTestGraph1::UpdateReadouts(int bNoBaseline, double dP, double dBaseline, double dFan, double dFlow,
                                 int bResultsBox)
{
    const int d = Slot();
    const CFanCalibrationDialog* pCal =
        m_pFanCalibration != nullptr ? m_pFanCalibration : (m_pView != nullptr ? m_pView->m_pFanCalibration : nullptr);
    const double dMinFan = pCal != nullptr ? pCal->m_dSelMinFanPressure : 0.0;
    // Flow counts only strictly above the calibration's minimum fan pressure, and m_bFlowValid
    // carries that on to the estimate.
    if (std::fabs(dFan) > dMinFan) {
        // Fan 'B' on ring 4 shows flow with one decimal; all other cases show whole numbers.
        const bool bSmall = GetFanCode() == L'B' && m_CurrentRing[d] == 4;
        m_strFlow = FormatValue(bSmall ? L"%4.1f" : L"%4.0f", dFlow);
        m_bFlowValid = 1;
    } else {
        m_strFlow.LoadString(IDS_FLOW_LOW);
        m_bFlowValid = 0;
    }
    if (bResultsBox)
        UpdateFlowEstimate(dP, dFlow, m_FitN[d], m_bFlowValid);
    m_strFanPressure = FormatValue(L"%3.1f", dFan);
    m_strBuildingPressure = FormatValue(L"%3.1f", dP);
    if (bNoBaseline)
        m_strBaseline.Empty();
    else
        m_strBaseline = FormatValue(L"%3.1f", dBaseline);
    if (AreZonesShown())
        UpdateZoneReadouts();
    // The idle count restarts with every readout, so the idle window that follows begins empty.
    m_nIdleCount = 0;
    if (m_bShown && GetSafeHwnd() != nullptr) {
        UpdateData(FALSE);
        if (m_bLargeMeters) {
            CClientDC dc(this);
            UpdateLargeMeterValues(&dc);
        }
    }
}

// Zone readouts.

int CTestGraph1::AreZonesShown() const
{
    // Local settings first, then the view's; with neither, zones are not shown.
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    // The view's zone switch is its auto-selection of one gauge: the zone
    // channels need the gauges chosen by port.
    return pSettings != nullptr && pSettings->m_bZonalActive && (m_pView == nullptr || !m_pView->m_bAutoSelect) ? 1
                                                                                                                 : 0;
}

int CTestGraph1::GetHighestChannel() const
{
    // The highest zone channel is the number of channels in use, capped at 8. Below 3 the zone
    // loops do not run at all.
    return std::clamp(m_ChannelsInUse, 0, kLastZoneChannel);
}

int CTestGraph1::IsZoneActive(int nChannel) const
{
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    // With no settings, or a channel outside 3 to 8, the zone is inactive.
    if (pSettings == nullptr || !IsZoneChannel(nChannel))
        return 0;
    // The settings record keeps its zones at their channel numbers.
    return pSettings->m_nZoneActive[Slot()][nChannel] ? 1 : 0;
}

int CTestGraph1::GetZoneReadoutId(int nChannel)
{
    // For example, channel 5 gives the first readout id plus 2. A channel outside 3 to 8 falls
    // back to the first readout instead of going out of range.
    return IsZoneChannel(nChannel) ? IDC_TG_ZONE_READOUT_FIRST + nChannel - kFirstZoneChannel
                                   : IDC_TG_ZONE_READOUT_FIRST;
}

CString& CTestGraph1::GetZoneReadoutText(int nChannel)
{
    // Because of that fallback, any channel maps to one of the readout texts.
    return m_strZoneReadout[GetZoneReadoutId(nChannel) - IDC_TG_ZONE_READOUT_FIRST];
}

void CTestGraph1::FormatZoneReadout(int nChannel, const double* pValues)
{
    if (!IsZoneChannel(nChannel) || pValues == nullptr)
        return;
    // pValues is indexed by the channel number itself, whereas the zone banks start at index 0 for
    // channel 3.
    GetZoneReadoutText(nChannel) = FormatValue(L"%3.1f", pValues[nChannel]);
}

void CTestGraph1::UpdateZoneReadout(int nChannel)
{
    if (!IsZoneChannel(nChannel))
        return;
    const int z = nChannel - kFirstZoneChannel;
    CString& strText = GetZoneReadoutText(nChannel);
    if (IsZoneActive(nChannel)) {
        // The readout shows bank 0 minus bank 1 for the zone; an inactive zone's text is blanked.
        strText = FormatValue(L"%3.1f", m_ZoneReading[0][z] - m_ZoneReading[1][z]);
        if (m_bShown && GetSafeHwnd() != nullptr) {
            SetItemText(strText, GetZoneReadoutId(nChannel));
            // Invalidated so the control repaints with the new text.
            if (CWnd* pControl = GetDlgItem(GetZoneReadoutId(nChannel)))
                pControl->Invalidate();
        }
    } else {
        strText.Empty();
    }
}

void CTestGraph1::UpdateZoneReadouts()
{
    for (int c = kFirstZoneChannel; c <= GetHighestChannel(); ++c)
        UpdateZoneReadout(c);
}

int CTestGraph1::AreZoneBaselinesSet() const
{
    // When zones are not shown, no baselines are needed. Otherwise, a single active zone without
    // its baseline gives 0.
    if (!AreZonesShown())
        return 1;
    for (int c = kFirstZoneChannel; c <= GetHighestChannel(); ++c) {
        if (IsZoneActive(c) && !m_bZoneBaselineSet[c - kFirstZoneChannel])
            return 0;
    }
    return 1;
}

void CTestGraph1::UpdateZoneLabels()
{
    const wchar_t chMethod = GetCurrentMethod();
    if (!AreZonesShown() || (chMethod != L'A' && chMethod != L'S') || m_pView == nullptr)
        return;
    const CTestSettingsDialog* pSettings = m_pSettings != nullptr ? m_pSettings : m_pView->m_pSettings;
    // Labels are filled only when all ports are connected and the screen is shown. Otherwise the
    // readout texts are cleared.
    const int bConnected = m_pView->AreAllPortsConnected() && m_bShown;
    const int nHighest = GetHighestChannel();
    int nChannel = kFirstZoneChannel;
    // Zone channels are handed out gauge by gauge: the first gauge's channels from index 2, then
    // every channel of the others, up to the highest channel. For example, two four-channel gauges
    // give zones 3 and 4, then 5 to 8.
    for (int i = 0; i < 4 && nChannel <= nHighest; ++i) {
        const CQarCommunications* pLink = Link(i);
        const int nChannels = std::clamp(m_DeviceChannels[i], 0, CQarCommThreads::kMaxValues);
        for (int c = i == 0 ? 2 : 0; c < nChannels && nChannel <= nHighest; ++c, ++nChannel) {
            const int z = nChannel - kFirstZoneChannel;
            const int bActive = IsZoneActive(nChannel);
            const int nID = GetZoneReadoutId(nChannel);
            if (bConnected && pLink != nullptr) {
                CString strChannel;
                // A non-gauge device names its channels "P" plus the index plus 1, so index 2
                // becomes P3.
                if (pLink->m_bGauge)
                    strChannel = c == 0 ? L"A" : L"B";
                else
                    strChannel.Format(L"P%d", c + 1);
                if (bActive && pSettings != nullptr) {
                    m_strZoneLabel[z] = pSettings->m_strZoneName[Slot()][nChannel];
                    m_strZoneCaption[z].Format(L"%s Ch %s", pLink->m_strModelSerial.GetString(),
                                               strChannel.GetString());
                    static const COLORREF kColours[4] = {0, 0xc00000, 0x8000, 128};
                    // Colours come from a four-entry table by gauge position; the first gauge's
                    // zones keep the colour they already had.
                    if (i > 0)
                        m_crZoneColour[z] = kColours[i];
                }
                // With the ports connected, each readout is shown, and it is enabled only when its
                // zone is active.
                ShowControl(nID, SW_SHOW);
                EnableControl(nID, bActive);
            } else {
                m_strZoneReadout[z].Empty();
                if (bActive)
                    SetItemText(CString(), nID);
            }
        }
    }
}

// Battery and device helpers.

int CTestGraph1::CheckBatteries()
{
    // Cleared on every check; only a gauge found too low sets it again.
    m_bBatteryTooLow = 0;
    int nLow = -1;
    bool bLowGauge = false;
    int nGaugeLevel = 0;
    // The loop stops at the first low device, so devices after it are not read.
    for (int i = 0; i < std::clamp(m_DevicesInUse, 0, 4) && nLow < 0; ++i) {
        CQarCommunications* pLink = Link(i);
        if (pLink == nullptr)
            continue;
        if (pLink->m_bGauge) {
            pLink->ReadBatteryVoltage();
            nGaugeLevel = GetBatteryLevel(pLink->m_dBattery, pLink->m_bRQ80);
            // An unreadable voltage ends the check at once, leaving any earlier low-battery
            // warning as it was.
            if (nGaugeLevel < 0)
                return 0;
            if (nGaugeLevel > 0) {
                nLow = i;
                bLowGauge = true;
            }
        } else {
            double dValue = 0.0;
            ReadDeviceValueWithRetry(i, dValue);
            // Non-gauge devices report a low battery through a flag that is set during the read.
            if (pLink->m_bLowBattery)
                nLow = i;
        }
    }
    // With no low device, any warning shown earlier is taken down.
    if (nLow < 0) {
        if (m_bLowBatteryShown) {
            ShowLowBatteryWarning(0, 0);
            m_bLowBatteryShown = 0;
        }
        return 0;
    }
    const CString strLabel = GetDeviceRoleName(nLow);
    if (bLowGauge) {
        // A gauge too low to go on gets a message on every check that finds it. A gauge that is
        // merely low gets only the warning mark.
        if (nGaugeLevel == 2) {
            CString strFormat, strText;
            strFormat.LoadString(IDS_GAUGE_BATTERY_TOO_LOW);
            strText.Format(strFormat.GetString(), strLabel.GetString());
            if (m_pView != nullptr)
                m_pView->ShowMessage(IDS_GAUGE_BATTERY_TOO_LOW, strText, 175, 0, 107);
            RestartFluctuationWatch();
            // Read by the auto-zero: the low battery stops it.
            m_bBatteryTooLow = 1;
            return 0;
        }
        ShowLowBatteryWarning(1, nLow);
        m_bLowBatteryShown = 1;
        return 0;
    }
    ShowLowBatteryWarning(1, nLow);
    m_bLowBatteryShown = 1;
    // The box message is shown only on the first low finding while m_bBoxBatteryWarned is 0. That
    // is the only case that returns 1.
    if (m_bBoxBatteryWarned)
        return 0;
    m_bBoxBatteryWarned = 1;
    CString strFormat, strText;
    strFormat.LoadString(IDS_BOX_BATTERY_LOW);
    strText.Format(strFormat.GetString(), strLabel.GetString());
    if (m_pView != nullptr)
        m_pView->ShowMessage(IDS_BOX_BATTERY_LOW, strText, 175, 0, 107);
    RestartFluctuationWatch();
    return 1;
}

int CTestGraph1::GetBatteryLevel(double dVolts, int bTwoChannelNetworkGauge)
{
    // Below 0.1 V, or NaN, there is no reading and the result is -1. For example, on a standard
    // gauge 5.9 V gives 0, 5.7 V gives 1 and 5.4 V gives 2; exactly 5.82 V already counts as low.
    if (!(dVolts >= 0.1))
        return -1;
    const double dLow = bTwoChannelNetworkGauge ? kNetworkGaugeLow : kGaugeLow;
    const double dTooLow = bTwoChannelNetworkGauge ? kNetworkGaugeTooLow : kGaugeTooLow;
    if (dVolts > dLow)
        return 0;
    return dVolts < dTooLow ? 2 : 1;
}

int CTestGraph1::ReadDeviceValueWithRetry(int i, double& dValue)
{
    CQarCommunications* pLink = Link(i);
    if (m_pView == nullptr || m_pView->m_bShuttingDown || pLink == nullptr)
        return 0;
    // Up to three reads, each after purging the port. A network link gets only one try, because
    // the loop breaks for it whatever the result.
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
        if (pLink->m_hPort != nullptr)
            ::PurgeComm(pLink->m_hPort, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
        dValue = pLink->ReadChannel(pLink->m_Channels[0]);
        if ((!pLink->m_bFailed && !pLink->m_bOverRange) || pLink->m_bNetwork)
            break;
    }
    // On success the view's tick count is reset, except while its channel check runs.
    if (!pLink->m_bFailed && !pLink->m_bOverRange) {
        if (!m_pView->m_bChannelCheckRunning)
            m_pView->m_nTickCount = 0;
        return 1;
    }
    // On failure an identified link is connected again, and all gauges go out of use.
    if (pLink->m_bIdentified)
        pLink->ConnectDevice();
    m_DevicesInUse = 0;
    return 0;
}

void CTestGraph1::DrainNetworkInput(int i)
{
    CQarCommunications* pLink = Link(i);
    if (pLink == nullptr || !pLink->m_bNetwork)
        return;
    // Bounded: a peer that keeps sending must not hold this thread.
    const long long nStart = NowMs();
    // Reading stops after 4096 bytes, after 3 s, or when GetWifiByte returns either of the two end
    // values.
    for (int nBytes = 0; nBytes < kDrainMaxBytes && NowMs() - nStart < kDrainMaxMs; ++nBytes) {
        const short nByte = pLink->GetWifiByte(1000);
        if (nByte == 0 || nByte == 9999)
            break;
    }
}

void CTestGraph1::DrainAllNetworkInput()
{
    // Missing links and links that are not network links are skipped inside DrainNetworkInput.
    for (int i = 0; i < 4; ++i)
        DrainNetworkInput(i);
}

// Ring and control helpers.

void CTestGraph1::UpdateRingCalibration(int d)
{
    if (d != 0 && d != 1)
        return;
    CFanCalibrationDialog* pCal =
        m_pFanCalibration != nullptr ? m_pFanCalibration : (m_pView != nullptr ? m_pView->m_pFanCalibration : nullptr);
    if (pCal == nullptr)
        return;
    const wchar_t chFan = GetFanCode();
    // The ring is clamped to 0 to 5 before use.
    const int nRing = std::clamp(m_CurrentRing[d], 0, 5);
    // The axis flow range is set first, then the ring's calibration is loaded.
    pCal->GetNominalFlowRange(chFan, nRing, m_AxisQmin[d], m_AxisQmax[d]);
    pCal->LoadFanRingCalibration(chFan, nRing);
}

void CTestGraph1::RefreshAfterRingChange()
{
    // The calibration must be current before the graph is recalculated, and the marker counts as
    // erased before the redraw.
    UpdateRingCalibration(Slot());
    RecalculateGraph(Slot());
    m_bLiveMarkerErased = 1;
    RedrawGraph();
}

void CTestGraph1::SetControlText(int nID, UINT nIDString)
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    CString strText;
    strText.LoadString(nIDString);
    SetDlgItemText(nID, strText.GetString());
}

void CTestGraph1::SetItemText(const CString& strText, int nID)
{
    // Unlike SetControlText and ShowControl, this checks only for a window, so it writes the text
    // even while m_bShown is 0.
    if (GetSafeHwnd() == nullptr)
        return;
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->SetWindowText(strText.GetString());
}

void CTestGraph1::ShowControl(int nID, int nCmdShow)
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->ShowWindow(nCmdShow);
}

void CTestGraph1::FillRectWithPen(CDC* pDC, const CRect& rc, COLORREF crPen, COLORREF crBrush)
{
    if (pDC == nullptr)
        return;
    CPen pen(PS_SOLID, 1, crPen);
    CBrush brush(crBrush);
    // The old pen and brush are selected back before returning, so the local pen and brush are no
    // longer selected when their destructors delete them.
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(rc);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}
