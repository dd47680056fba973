// The start and end of a test: opening and closing baselines, the
// one-second averages of the European standards, the environment check,
// the lowest-target checks and the checks the Start button makes.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/DeviationsFromStandard.h"
#include "calc/FanCalibrationDialog.h"
#include "calc/QarMathFunctions.h"
#include "comm/QarCommunications.h"
#include "pages/CustomPressuresDialog.h"
#include "pages/TemperatureAndAltitudeEntry.h"
#include "pages/TemperatureAndBarometricPressure.h"
#include "pages/TemperatureEntryDialog.h"
#include "res/resource.h"
#include "testrun/PauseDialogs.h"
#include "testrun/RingDialogs.h"
#include "testrun/TestGraph1.h"

namespace {

constexpr int kExclamationIcon = 175;
constexpr int kWarningIcon = 176;
constexpr int kKindOk = 0;
constexpr int kKindYesNo = 4;
constexpr int kAnswerNo = 7;
constexpr int kAnswerYes = 6;
constexpr int kNoHelp = 255;
constexpr UINT kPointerDown = 0x0246;
constexpr int kFirstZoneChannel = 3;
constexpr int kCgsb = 0;
constexpr int kEn13829 = 1;
constexpr int kAstmE779 = 2;
constexpr int kIso9972 = 3;

int Slot()
{
    return g_nCurrentDirection == 0 ? 0 : 1;
}

bool IsEnIso(int nStandard)
{
    return nStandard == kEn13829 || nStandard == kIso9972;
}

}  // namespace

// Plain decisions.

void CTestGraph1::CBaselineSides::Add(double v)
{
    if (v > 0.0) {
        dSumPlus += v;
        ++nPlus;
    } else if (v < 0.0) {
        dSumMinus += v;
        ++nMinus;
    }
}

double CTestGraph1::LowestTarget(const double* pTargets)
{
    double dLowest = 1000.0;
    for (int k = 0; k < kMaxTargets; ++k) {
        if (pTargets[k] < 0.1)
            break;
        dLowest = std::min(dLowest, pTargets[k]);
    }
    return dLowest;
}

int CTestGraph1::SuggestLowestTarget(int nStandard, double dPlus, double dMinus, double dZeroFlow, int bDepress,
                                     const double* pTargets)
{
    const double dLowest = LowestTarget(pTargets);
    if (nStandard == kEn13829) {
        const double m = std::max(std::fabs(dPlus), std::fabs(dMinus));
        if (dLowest < 5.0 * m)
            return static_cast<int>(5.0 * m + 1.5);
        return 0;
    }
    if (nStandard != kIso9972)
        return 0;
    CString strRounded;
    strRounded.Format(L"%0.1f", dZeroFlow);
    const double v = std::wcstod(strRounded.GetString(), nullptr);
    const double g = 5.0 * std::fabs(v);
    const bool bOff = g <= 10.0 ? (dLowest < 8.5 || dLowest > 11.5) : (dLowest < g - 1.5 || dLowest >= g + 1.5);
    if (!bOff)
        return 0;
    int r = 10;
    if (g > 10.0) {
        const double x = bDepress ? g + v : g - v;
        r = static_cast<int>(x);
        if (x - r > 0.5)
            ++r;
        r = std::max(r, 10);
    }
    if (dLowest < r - 1.5 || dLowest > r + 1.5)
        return r;
    return 0;
}

// Start of a test.

int CTestGraph1::StartTest()
{
    if (m_pView == nullptr)
        return 0;
    CSimbrel1View& view = *m_pView;
    CTestSettingsDialog* pSettings = m_pSettings != nullptr ? m_pSettings : view.m_pSettings;
    if (pSettings == nullptr)
        return 0;
    const int d = Slot();
    // The store has room for 32 tests and 128 entries per direction: a test
    // that could not be stored and closed is not started.
    if (m_CruiseMode == 0 && !HasRoomForTest(d)) {
        view.ShowMessage(IDS_NO_ROOM_FOR_TEST, CString(), kExclamationIcon, kKindOk, kNoHelp);
        RestartFluctuationWatch();
        return 0;
    }
    // A fresh start: nothing of an earlier run or of the idle screen (a
    // fault, a baseline, a pause or a sample asked for, the zone readings)
    // carries into this one.
    m_bTestStarting = 1;
    m_bFaultStop = 0;
    SetBaselineRunning(0);
    m_bPauseRequest = 0;
    m_bSampleRequest = 0;
    m_bTestEnding = 0;
    m_nPointIndex = 0;
    m_dBaseline = 0.0;
    m_nEntriesAtStart = m_StationCount[d];
    if (AreZonesShown()) {
        for (int c = kFirstZoneChannel; c <= GetHighestChannel() && c < kFirstZoneChannel + kZoneChannels; ++c)
            m_ZoneReading[1][c - kFirstZoneChannel] = 0.0;
    }
    m_nLowPressureCount = 0;
    // The graph and the flow corrections for this slot's direction and
    // targets, before anything is measured.
    m_DensityMode[d] = IsDepressurization(d);
    SetDefaultTargets();
    ComputeFlowCorrections(d);
    UpdateRingCalibration(d);
    RecalculateGraph(d);
    RedrawGraph();
    // The running test's opening marker goes at the end of the slot.
    if (m_CruiseMode == 0)
        m_nFirstEntryOfTest[d] = m_StationCount[d];
    if (m_CompletedTests[d] > 0 && m_CruiseMode == 0) {
        FitDirection(m_Pavg[d], m_Qavg[d], m_Ring[d], UsedEntries(d), m_FitN[d], m_FitC[d], d);
        m_bCurveValid = 1;
        RedrawGraph();
    }
    // The fan stands still while the technician gets ready, with no ring
    // change or stop left over.
    SetFanSpeed(0.0);
    m_bLiveMarkerErased = 1;
    m_nPreviousRing = -1;
    m_bStopPending = 0;
    m_bUserStop = 0;
    SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
    // The checks that refuse a start come before the fan turns; then the
    // opening baseline with the fan inlet covered.
    const int nStandard = pSettings->m_nStandard;
    // A start refused leaves no stop pending for a run that never began.
    auto refuse = [this]() {
        m_bTestStarting = 0;
        m_bStopPending = 0;
        return 0;
    };
    if (m_CruiseMode == 0) {
        if (m_Targets[d][0] == 0.0) {
            view.ShowMessage(IDS_NO_TEST_PRESSURES, CString(), kExclamationIcon, kKindOk, 112);
            RestartFluctuationWatch();
            return refuse();
        }
        if (nStandard == kEn13829)
            CheckLowTargets();
        if (nStandard == kAstmE779 && !CheckBuildingHeight())
            return refuse();
        const int t = m_CompletedTests[d];
        if (!CheckEnvironmentData(0, 1, d, t))
            return refuse();
        CQarMathFunctions math;
        const int nTempFlag = view.m_nTemperatureUnit;
        const int bDepress = IsDepressurization(d);
        double dFactor = 1.0;
        if (nStandard == kCgsb) {
            dFactor = math.TemperatureFlowFactor(nTempFlag, m_TestTin[0][d][t], m_TestTout[0][d][t], bDepress);
        } else if (IsEnIso(nStandard)) {
            dFactor = math.DensityFlowFactor(0.65, nTempFlag, m_TestTin[0][d][t], m_TestTout[0][d][t],
                                             m_TestPbaro[0][d][t], bDepress);
        } else if (nStandard == kAstmE779) {
            double dEnvelope = 0.0;
            dFactor = math.DensityViscosityFlowFactor(0.65, nTempFlag, view.m_nBuildingUnit, m_TestTin[0][d][t],
                                                      m_TestTout[0][d][t], m_TestAltitude[d][t], bDepress, dEnvelope);
        }
        m_FlowFactor[d][t] = dFactor;
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
        ShowPrompt(IDS_COVER_FAN_INLET_START, 102);
        SetBaselineRunning(1);
        if (m_bStopPending || !AutoZeroAll()) {
            SetBaselineRunning(0);
            m_bStopPending = 1;
        } else {
            const int k = m_StationCount[d];
            m_nBaselineCount = 0;
            m_Pavg[d][k] = MeasureBaseline(m_dBaseline, m_PStdDev[d][k], m_nBaselineCount, 1);
            SetBaselineRunning(0);
            if (!m_bStopPending) {
                SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
                if (IsEnIso(nStandard)) {
                    m_TestBaselinePlusPre[d][t] = m_dBaselinePlus;
                    m_TestBaselineMinusPre[d][t] = m_dBaselineMinus;
                    ShowBaselinePrompt(1);
                } else {
                    ShowPrompt(IDS_REMOVE_INLET_COVER, 103);
                }
            }
        }
    } else if (m_CruiseMode == 2) {
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
        ShowPrompt(IDS_COVER_FAN_INLET_START, 102);
        SetBaselineRunning(1);
        if (m_bStopPending || !AutoZeroAll()) {
            m_bStopPending = 1;
        } else {
            int nCount = 0;
            double dStdDev = 0.0;
            MeasureBaseline(m_dBaseline, dStdDev, nCount, 1);
        }
        SetBaselineRunning(0);
        if (!m_bStopPending) {
            SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
            ShowPrompt(IDS_REMOVE_INLET_COVER, 103);
        }
    } else if (!AutoZeroAll()) {
        m_bStopPending = 1;
    }
    // A stopped baseline or a failed zero ends the start here.
    SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
    if (m_bStopPending)
        return refuse();
    // The technician confirms the ring on the fan before it turns;
    // terminating here ends a cruise too.
    CRingTypeDialog ringDialog(this);
    ringDialog.m_pView = m_pView;
    ringDialog.m_chFanCode = GetFanCode();
    ringDialog.m_nInstalledRing = m_CurrentRing[d];
    const INT_PTR nRing = ringDialog.DoModal();
    if (GetCurrentMethod() == L'S')
        WaitMs(3000);
    if (nRing == CRingTypeDialog::kResultTerminate || nRing < 0) {
        if (m_CruiseMode != 0) {
            m_CruiseMode = 0;
            if (m_CompletedTests[d] > 0)
                m_bCurveValid = 1;
            RedrawGraph();
        }
        return refuse();
    }
    // The ring chosen; a test takes an entry of its own as its opening
    // marker (a cruise stores nothing).
    m_CurrentRing[d] = ringDialog.m_nInstalledRing;
    UpdateFanLabels();
    if (m_CruiseMode == 0) {
        const int k = m_StationCount[d];
        m_Ring[d][k] = -1;
        m_TargetP[d][k] = 0.0;
        ++m_StationCount[d];
    }
    // Fan control and reading window from rest, so that the first step
    // starts clean.
    UpdateRingCalibration(d);
    RecalculateGraph(d);
    RedrawGraph();
    RestartFluctuationWatch();
    StartDisplayWatch();
    EmptyReadingWindow();
    m_dGain = 1.0;
    m_nSpeedSignBefore = -1;
    m_nSpeedSignAfter = -1;
    m_nSampleCount = 0;
    m_dBuilding = 0.1;
    m_dFlow = 0.1;
    m_dPreviousSpeed = 0.0;
    m_bSettled = 0;
    SetSamplingDisplay(0);
    m_dMaxBuildingChange = 0.0;
    m_bCollectAtHighest = 0;
    m_bSpeedPredictionArmed = 0;
    m_nRequestedRing = -1;
    m_nControllerState = 0;
    // The fan starts at the set percentage; from here on the timer's steps
    // run the test.
    StartFanAtPercent(pSettings->m_dFanStartPercent);
    m_bTestRunning = 1;
    m_nRunDevices = m_DevicesInUse;
    UpdateRunControls();
    EnableControl(m_CruiseMode != 0 ? IDC_TG_START : IDC_TG_CRUISE, 0);
    m_bTestStarting = 0;
    return 1;
}

// Baselines.

double CTestGraph1::MeasureBaseline(double& dMean, double& dStdDev, int& nCount, int bPreTest)
{
    CSimbrel1View& view = *m_pView;
    const int d = Slot();
    const int nStandard = GetStandard();
    const bool bSeconds = IsEnIso(nStandard) && m_CruiseMode != 2;
    CQarMathFunctions math;
    // The readouts empty, so that no earlier figure shows while the baseline
    // is measured.
    m_bBaselineFailed = 0;
    const int nDevices = m_DevicesInUse;
    SetStatusText(IDS_MEASURING_BASELINE, CString());
    SetBaselineRunning(1);
    m_strFlow.Empty();
    m_strBuildingPressure.Empty();
    m_strFanPressure.Empty();
    m_strBaseline.Empty();
    if (m_bShown && GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
    // The sums go on from the readings gathered before (nCount of mean
    // dMean); the start is kept for a restart when a gauge comes back.
    dStdDev = 1.0;
    double dSum = nCount * dMean;
    double dZoneSum[kZoneChannels] = {};
    for (int z = 0; z < kZoneChannels; ++z)
        dZoneSum[z] = nCount * m_ZoneReading[1][z];
    const double dStartMean = dMean;
    const int nStartCount = nCount;
    const double dStartSum = dSum;
    PeekEscapeOrEnter();
    CBaselineSides sides;
    m_dBaselinePlus = 0.0;
    m_dBaselineMinus = 0.0;
    if (nStandard == kAstmE779)
        StartAstmWatch();
    const CString strStatus = m_strStatus;
    const int t = std::clamp(m_CompletedTests[d], 0, kMaxTests - 1);
    double dRunMean = 0.0, dRunSd = 0.0;
    double dZoneRunMean[kZoneChannels] = {}, dZoneRunSd[kZoneChannels] = {};

    auto cancel = [&]() {
        m_strSampleCount = L"0";
        m_strBaseline = L"0.0";
        SetItemText(m_strSampleCount, IDC_TG_SAMPLE_COUNT);
        SetItemText(m_strBaseline, IDC_TG_BASELINE);
        m_CruiseMode = 0;
        if (m_CompletedTests[d] > 0)
            m_bCurveValid = 1;
        RedrawGraph();
        m_bStopPending = 1;
        SetBaselineRunning(0);
        return 0.0;
    };

    // After the last station a stop ends the closing baseline, not the
    // measured stations: they are the technician's to keep, as at a stop
    // while sampling. Only a No drops them.
    auto askToKeepStations = [&]() {
        if (bPreTest || m_CruiseMode != 0 || !m_bTestEnding)
            return;
        const int nAnswer = view.ShowMessage(IDS_RETAIN_TEST_DATA, CString(), kExclamationIcon, kKindYesNo, 133);
        m_bKeepStoppedTest = nAnswer != kAnswerNo ? 1 : 0;
        m_bDropStoppedTest = nAnswer == kAnswerNo ? 1 : 0;
        RestartFluctuationWatch();
    };

    // One reading a pass, until enough are gathered, the technician stops
    // or a gauge is lost.
    for (int i = 0;;) {
        // A stop asked for with the Start button or Esc/Enter.
        bool bAsk = false;
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, kPointerDown, kPointerDown, PM_NOREMOVE)) {
            const CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (IsOnStopButton(pt)) {
                ::PeekMessageW(&msg, nullptr, kPointerDown, kPointerDown, PM_REMOVE);
                bAsk = true;
            }
        }
        if (!bAsk && ::PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
            CPoint pt(msg.pt);
            if (IsOnStopButton(pt)) {
                ::PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
                bAsk = true;
            }
        }
        if (!bAsk && PeekEscapeOrEnter())
            bAsk = true;
        if (bAsk) {
            const bool bCruise = m_CruiseMode != 0;
            const int nAnswer = view.ShowMessage(bCruise ? IDS_END_CRUISING_QUESTION : IDS_END_TESTING_QUESTION,
                                                 CString(), kExclamationIcon, kKindYesNo, bCruise ? 127 : 126);
            DrainAllNetworkInput();
            RestartFluctuationWatch();
            if (nAnswer == kAnswerYes) {
                askToKeepStations();
                return cancel();
            }
        } else {
            PumpMessages();
        }
        // One reading.
        double dReading = 0.0;
        int bRead = 0;
        int nFailed = 0;
        if (bSeconds) {
            bRead = OneSecondAverage(dReading);
        } else {
            double dFan = 0.0;
            bRead = ReadAllChannels(dReading, dFan, nFailed, 1);
        }
        if (!bRead) {
            // A close of the program held back meanwhile: the measurement
            // ends without a word, as one whose gauge is gone.
            if (view.m_bShuttingDown) {
                m_bStopPending = 1;
                m_bBaselineFailed = 1;
                SetBaselineRunning(0);
                return 0.0;
            }
            CQarCommunications* pFailed = Link(nFailed);
            // A network gauge comes back: this measurement starts again.
            if (pFailed != nullptr && pFailed->m_bNetwork && nDevices > 0 &&
                ReconnectWifiDevice(nFailed, pFailed->m_nSerial, nDevices) == nDevices) {
                dMean = dStartMean;
                nCount = nStartCount;
                dSum = dStartSum;
                i = 0;
                sides = CBaselineSides();
                AutoZeroAll();
                m_bStopPending = 0;
                WaitMs(500);
                if (nStandard == kAstmE779)
                    StartAstmWatch();
                RestartFluctuationWatch();
                SetStatusText(-1, strStatus);
                continue;
            }
            // The gauge stays lost: the baseline fails and the technician is told.
            ShowCommunicationLost(g_bVerboseWifiErrors && Link(0) != nullptr ? Link(0)->m_strLastError : CString(),
                                  1);
            if (CQarCommunications* pLink = Link(0))
                pLink->m_bNetwork = 0;
            DrainAllNetworkInput();
            m_bStopPending = 1;
            m_bBaselineFailed = 1;
            SetBaselineRunning(0);
            // The readings counted of a baseline that failed stand for nothing.
            EmptySampleCount();
            return 0.0;
        }
        // Above the building pressure limit.
        CTestSettingsDialog* pSettings = m_pSettings != nullptr ? m_pSettings : view.m_pSettings;
        if (pSettings != nullptr && std::fabs(dReading) > pSettings->m_dHighPressureLimit) {
            CTestPauseDialog dialog(this);
            dialog.m_strMessage = LoadText(IDS_MAX_PRESSURE_EXCEEDED);
            dialog.m_nHelpTopic = 130;
            dialog.m_bTest = m_CruiseMode == 0 ? 1 : 0;
            const INT_PTR nResult = dialog.DoModal();
            m_bPauseRequest = 0;
            RestartFluctuationWatch();
            if (nResult == CTestPauseDialog::kResultStop) {
                askToKeepStations();
                m_bUserStop = 1;
                m_bStopPending = 1;
                SetBaselineRunning(0);
                ResetRunControls();
                return 0.0;
            }
        }
        // The European standards keep every second's reading with the test.
        if (bSeconds && i < kBaselineSeconds) {
            if (bPreTest)
                m_PreBaselineSeconds[d][t][i] = dReading;
            else
                m_PostBaselineSeconds[d][t][i] = dReading;
        }
        // The running mean and deviation, and for the European standards the
        // means of the positive and negative readings.
        math.RunningMeanAndStdDev(dRunMean, dRunSd, i, dReading);
        dStdDev = dRunSd;
        dSum += dReading;
        nCount += 1;
        dMean = dSum / nCount;
        if (bSeconds) {
            m_dEnIsoBaselineMean = dMean;
            sides.Add(dReading);
            m_dBaselinePlus = sides.Plus();
            m_dBaselineMinus = sides.Minus();
        }
        // The zones' baselines.
        if (AreZonesShown()) {
            for (int c = kFirstZoneChannel; c <= GetHighestChannel() && c < kFirstZoneChannel + kZoneChannels; ++c) {
                if (!IsZoneActive(c))
                    continue;
                const int z = c - kFirstZoneChannel;
                math.RunningMeanAndStdDev(dZoneRunMean[z], dZoneRunSd[z], i, m_ZoneReading[1][z]);
                dZoneSum[z] += m_ZoneReading[1][z];
                m_strZoneReadout[z].Format(L"%3.1f", dZoneSum[z] / nCount);
            }
        }
        // Count and mean on the screen as they grow.
        m_strSampleCount.Format(L"%d", i + 1);
        m_strBaseline.Format(L"%3.1f", dMean);
        SetItemText(m_strSampleCount, IDC_TG_SAMPLE_COUNT);
        SetItemText(m_strBaseline, IDC_TG_BASELINE);
        ++i;
        // A set number of seconds for the European standards, else until the
        // sampling is complete.
        if (bSeconds ? i > kBaselineSeconds - 1 : IsSamplingComplete(i) != 0)
            break;
    }
    // The zones' results go to the slot's current entry.
    const int k = std::clamp(m_StationCount[d], 0, kMaxEntries - 1);
    if (AreZonesShown()) {
        for (int c = kFirstZoneChannel; c <= GetHighestChannel() && c < kFirstZoneChannel + kZoneChannels; ++c) {
            if (!IsZoneActive(c))
                continue;
            const int z = c - kFirstZoneChannel;
            m_ZonePavg[d][z][k] = dZoneRunMean[z];
            m_ZoneStdDev[d][z][k] = dZoneRunSd[z];
            m_ZoneReading[1][z] = nCount > 0 ? dZoneSum[z] / nCount : 0.0;
        }
    }
    SetBaselineRunning(0);
    return dRunMean;
}

int CTestGraph1::OneSecondAverage(double& dMean)
{
    StartSecondWatch();
    double dSum = 0.0;
    double dZoneSum[kZoneChannels] = {};
    int n = 0;
    do {
        double dBuilding = 0.0, dFan = 0.0;
        int nFailed = 0;
        if (!ReadAllChannels(dBuilding, dFan, nFailed, 1)) {
            dMean = 0.0;
            return 0;
        }
        dSum += dBuilding;
        for (int z = 0; z < kZoneChannels; ++z)
            dZoneSum[z] += m_ZoneReading[1][z];
        ++n;
    } while (!IsSecondElapsed());
    dMean = dSum / n;
    for (int z = 0; z < kZoneChannels; ++z)
        m_ZoneReading[1][z] = dZoneSum[z] / n;
    return 1;
}

// Environment data.

// After an edit of recorded values: false when the technician declined to
// keep the changes (the store stays as it was); else the test the page's list
// ended on, which the typed values belong to.
static bool TakeEditedTest(const CEnvironmentDialog& page, int& d, int& t)
{
    if (page.m_bChangesDeclined)
        return false;
    if (page.m_nEditDirection >= 0 && page.m_nEditDirection <= 1 && page.m_nEditTest >= 0 &&
        page.m_nEditTest < CTestGraph1::kMaxTests) {
        d = page.m_nEditDirection;
        t = page.m_nEditTest;
    }
    return true;
}

int CTestGraph1::CheckEnvironmentData(int bEdit, int nStage, int d, int t)
{
    if (m_pView == nullptr || (d != 0 && d != 1) || t < 0 || t >= kMaxTests)
        return 0;
    CSimbrel1View& view = *m_pView;
    const int nStandard = GetStandard();
    auto parse = [](const CString& s) { return CSimbrel1View::TextToDouble(s); };
    if (nStandard == kCgsb || IsEnIso(nStandard)) {
        const bool bCgsb = nStandard == kCgsb;
        CEnvironmentDialog* pPage = bCgsb ? static_cast<CEnvironmentDialog*>(view.m_pTemperature)
                                          : static_cast<CEnvironmentDialog*>(view.m_pTempBaro);
        if (pPage == nullptr)
            return 1;
        if (!bEdit && nStage == 2)
            return 0;
        if (!bEdit && nStage == 1) {
            if (bCgsb)
                view.m_pTemperature->ClearTestValues(d, t);
            else
                view.m_pTempBaro->ClearTestValues(d, t);
        }
        for (;;) {
            pPage->m_bEditMode = bEdit;
            pPage->m_nEditDirection = d;
            pPage->m_nEditTest = t;
            if (pPage->DoModalOverPage(this) == IDCANCEL) {
                m_bStopPending = 1;
                RestartFluctuationWatch();
                return 0;
            }
            RestartFluctuationWatch();
            if (bEdit && !TakeEditedTest(*pPage, d, t))
                return 1;
            if (bCgsb) {
                m_TestTin[0][d][t] = parse(view.m_pTemperature->m_strIndoorTemp);
                m_TestTout[0][d][t] = parse(view.m_pTemperature->m_strOutdoorTemp);
                if (view.m_pTemperature->HasRequiredValues())
                    return 1;
                view.ShowMessage(IDS_MANUAL_ALL_TEMPERATURE, CString(), kExclamationIcon, kKindOk, kNoHelp);
            } else {
                m_TestTin[0][d][t] = parse(view.m_pTempBaro->m_strIndoorTemp);
                m_TestTout[0][d][t] = parse(view.m_pTempBaro->m_strOutdoorTemp);
                // The page's pressure source decides: the standard atmosphere,
                // the typed pressure or the pressure of the typed altitude. Its
                // pressure text alone is empty for the first and the last.
                view.m_pTempBaro->ParsePressureAndAltitude(1);
                m_TestPbaro[0][d][t] = view.m_pTempBaro->ComputeBarometricPressure();
                if (view.m_pTempBaro->HasRequiredValues())
                    return 1;
                view.ShowMessage(IDS_MANUAL_ALL_TEMP_BARO, CString(), kExclamationIcon, kKindOk, kNoHelp);
            }
            RestartFluctuationWatch();
        }
    }
    if (nStandard != kAstmE779)
        return 1;
    CTemperatureAndAltitudeEntry* pPage = view.m_pTempAltitude;
    if (pPage == nullptr)
        return 1;
    if (!bEdit && nStage == 1)
        pPage->ClearTestValues(d, t);
    for (;;) {
        pPage->m_bEditMode = bEdit;
        pPage->m_nEditDirection = d;
        pPage->m_nEditTest = t;
        pPage->m_nStage = bEdit ? CTemperatureAndAltitudeEntry::kBothStages : nStage;
        if (nStage == 2) {
            pPage->m_strPretestIndoorTemp = m_strKeptPretestTexts[0];
            pPage->m_strPretestOutdoorTemp = m_strKeptPretestTexts[1];
            pPage->m_strAltitude = m_strKeptPretestTexts[2];
        }
        if (pPage->DoModalOverPage(this) == IDCANCEL) {
            m_bStopPending = 1;
            RestartFluctuationWatch();
            return 0;
        }
        RestartFluctuationWatch();
        if (bEdit && !TakeEditedTest(*pPage, d, t))
            return 1;
        if (nStage == 2 || bEdit) {
            m_TestTin[0][d][t] = parse(pPage->m_strPretestIndoorTemp);
            m_TestTout[0][d][t] = parse(pPage->m_strPretestOutdoorTemp);
            m_TestTin[1][d][t] = parse(pPage->m_strPosttestIndoorTemp);
            m_TestTout[1][d][t] = parse(pPage->m_strPosttestOutdoorTemp);
            m_TestAltitude[d][t] = parse(pPage->m_strAltitude);
            CQarMathFunctions math;
            const double dBaro = math.BarometricPressureFromAltitude(view.m_nBuildingUnit, m_TestAltitude[d][t]);
            m_TestPbaro[0][d][t] = dBaro;
            m_TestPbaro[1][d][t] = dBaro;
            if (pPage->HasRequiredValues(CTemperatureAndAltitudeEntry::kPosttest))
                return 1;
            view.ShowMessage(IDS_MANUAL_ALL_TEMP_ALTITUDE, CString(), kExclamationIcon, kKindOk, kNoHelp);
        } else {
            m_strKeptPretestTexts[0] = pPage->m_strPretestIndoorTemp;
            m_strKeptPretestTexts[1] = pPage->m_strPretestOutdoorTemp;
            m_strKeptPretestTexts[2] = pPage->m_strAltitude;
            if (pPage->HasRequiredValues(CTemperatureAndAltitudeEntry::kPretest)) {
                m_TestTin[0][d][t] = parse(pPage->m_strPretestIndoorTemp);
                m_TestTout[0][d][t] = parse(pPage->m_strPretestOutdoorTemp);
                m_TestAltitude[d][t] = parse(pPage->m_strAltitude);
                return 1;
            }
            view.ShowMessage(IDS_ALL_PRETEST_TEMP_ALTITUDE, CString(), kExclamationIcon, kKindOk, kNoHelp);
        }
        RestartFluctuationWatch();
    }
}

// Baseline result and target checks.

void CTestGraph1::ShowBaselinePrompt(int bPreTest)
{
    const int nStandard = GetStandard();
    const int d = Slot();
    if (IsEnIso(nStandard) && m_CruiseMode != 2 && m_pView != nullptr) {
        const int k = std::clamp(m_StationCount[d], 0, kMaxEntries - 1);
        CString strText;
        strText.Format(LoadText(IDS_BASELINE_RESULT).GetString(), m_Pavg[d][k], m_dBaselinePlus, m_dBaselineMinus);
        const int nAnswer = m_pView->ShowMessage(IDS_BASELINE_RESULT, strText, kExclamationIcon, kKindOk, 135);
        RestartFluctuationWatch();
        if (nAnswer == -1)
            StopForUnansweredPrompt();
    }
    if (bPreTest && !m_bStopPending) {
        if (IsEnIso(nStandard) && m_CruiseMode != 2)
            CheckLowestTargetPressure(m_dBaselinePlus, m_dBaselineMinus, m_dEnIsoBaselineMean);
        ShowPrompt(IDS_REMOVE_INLET_COVER, 103);
    }
}

int CTestGraph1::CheckLowestTargetPressure(double dPlus, double dMinus, double dZeroFlow)
{
    const int d = Slot();
    const int nSuggested =
        SuggestLowestTarget(GetStandard(), dPlus, dMinus, dZeroFlow, IsDepressurization(d), m_Targets[d]);
    if (nSuggested == 0 || !AskCustomizeTargets(nSuggested))
        return 0;
    SwitchToCustomTargets();
    CheckLowTargets();
    return 1;
}

int CTestGraph1::CheckLowTargets()
{
    const int d = Slot();
    if (LowestTarget(m_Targets[d]) >= 10.0 || !AskCustomizeTargetsPlain())
        return 0;
    SwitchToCustomTargets();
    return 1;
}

void CTestGraph1::SwitchToCustomTargets()
{
    if (m_pView == nullptr)
        return;
    CTestSettingsDialog* pSettings = m_pSettings != nullptr ? m_pSettings : m_pView->m_pSettings;
    if (pSettings != nullptr) {
        pSettings->m_nPressuresChoice = 1;
        pSettings->m_chStandardLetter = L'U';
    }
    if (CCustomPressuresDialog* pCustom = m_pView->m_pCustomPressures) {
        pCustom->DoModal();
        pCustom->ParsePressures();
    }
    RestartFluctuationWatch();
    SetDefaultTargets();
    RedrawGraph();
}

int CTestGraph1::AskCustomizeTargets(int nValue)
{
    CChangeRingDialog dialog(this);
    dialog.m_pView = m_pView;
    dialog.m_bFiveTimesBaseline = 1;
    dialog.m_nSuggestedMinimumTarget = nValue;
    dialog.m_strFirstButton = LoadText(IDS_YES_CUSTOMIZE_TARGETS);
    dialog.m_strSecondButton = LoadText(IDS_NO_PROCEED_WITH_TEST);
    const INT_PTR nResult = dialog.DoModal();
    SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
    RestartFluctuationWatch();
    return nResult == 1 ? 1 : 0;
}

int CTestGraph1::AskCustomizeTargetsPlain()
{
    CChangeRingDialog dialog(this);
    dialog.m_pView = m_pView;
    dialog.m_bBelow10Pa = 1;
    dialog.m_strFirstButton = LoadText(IDS_YES_CUSTOMIZE_TARGETS);
    dialog.m_strSecondButton = LoadText(IDS_NO_PROCEED_WITH_TEST);
    const INT_PTR nResult = dialog.DoModal();
    SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
    RestartFluctuationWatch();
    return nResult == 1 ? 1 : 0;
}

// End of a test.

int CTestGraph1::IsRunningTestOpened(int d) const
{
    const int nFirst = m_nFirstEntryOfTest[d];
    return nFirst >= 0 && nFirst < kMaxEntries && nFirst < m_StationCount[d] && m_Ring[d][nFirst] == -1 ? 1 : 0;
}

void CTestGraph1::DropUnopenedPoints(int d)
{
    SetFanSpeed(0.0);
    m_StationCount[d] = std::clamp(m_nFirstEntryOfTest[d], 0, kMaxEntries);
    m_nPointIndex = 0;
    EmptySampleCount();
    // The run ends here without a question and without a second drop: what
    // was stored before it stays as it was.
    m_bTestEnding = 1;
    m_bStopPending = 1;
    SetControlText(IDC_TG_START, IDS_START_TEST_CAPTION);
    RecalculateGraph(d);
    m_bCurveValid = (m_CompletedTests[0] > 0 || m_CompletedTests[1] > 0) ? 1 : 0;
    RedrawGraph();
    if (m_pView != nullptr)
        m_pView->ShowMessage(IDS_TEST_NOT_STORED, CString(), kWarningIcon, kKindOk, kNoHelp);
    RestartFluctuationWatch();
}

void CTestGraph1::EndTest()
{
    const int d = Slot();
    // The live marker off the graph: the test's own points stand alone.
    if (!m_bLiveMarkerErased)
        DrawLiveMarker(m_dLiveMarkerP, m_dLiveMarkerQ);
    m_bLiveMarkerErased = 1;
    // Only a test opened by its marker and pre-test baseline is stored:
    // points without one would be closed as a test of their own, pair with
    // no opening and take every fit of the direction with them.
    if (m_nFirstEntryOfTest[d] + 1 < m_StationCount[d] && !IsRunningTestOpened(d)) {
        DropUnopenedPoints(d);
        return;
    }
    // Only a test with stations of its own and room for its closing marker
    // is closed.
    if (m_nFirstEntryOfTest[d] + 1 < m_StationCount[d] && HasRoomForEntry(d)) {
        const int nStandard = GetStandard();
        // The stations are over: nothing asked for them may act any more.
        m_bTestEnding = 1;
        m_bKeepStoppedTest = 0;
        m_bDropStoppedTest = 0;
        m_bPauseRequest = 0;
        m_bSampleRequest = 0;
        UpdateRunControls();
        const int t = std::clamp(m_CompletedTests[d], 0, kMaxTests - 1);
        // The fan stops, and the technician covers its inlet for the closing
        // baseline.
        SetFanSpeed(0.0);
        m_dManualSpeed = 0.0;
        SetControlText(IDC_TG_START, IDS_START_TEST_CAPTION);
        m_dGain = 1.0;
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
        ShowPrompt(IDS_COVER_FAN_INLET_END, 123);
        // A failed zero stops the closing baseline.
        if (!AutoZeroAll())
            m_bStopPending = 1;
        const int k = m_StationCount[d];
        if (m_bStopPending) {
            // The test is closed with a baseline of 0.
            m_Pavg[d][k] = 0.0;
            for (int z = 0; z < kZoneChannels; ++z)
                m_ZonePavg[d][z][k] = 0.0;
            ResetRunControls();
        } else {
            // The closing baseline.
            SetBaselineRunning(1);
            m_nBaselineCount = 0;
            double dMean = 0.0;
            m_Pavg[d][k] = MeasureBaseline(dMean, m_PStdDev[d][k], m_nBaselineCount, 0);
            SetBaselineRunning(0);
            ResetRunControls();
            if (m_bBaselineFailed) {
                // A gauge lost during the closing baseline: the links close,
                // and the test is closed with a baseline of 0 as after a
                // failed auto-zero here. Its stations were measured and stay;
                // it is never left open without its closing marker.
                if (m_pView != nullptr)
                    m_pView->CloseAllDevicePorts();
                m_DevicesInUse = 0;
                m_ChannelsInUse = 0;
                m_Pavg[d][k] = 0.0;
                for (int z = 0; z < kZoneChannels; ++z)
                    m_ZonePavg[d][z][k] = 0.0;
                m_bStopPending = 1;
            } else if (m_bStopPending && m_bKeepStoppedTest) {
                // Stopped during the closing baseline and kept: closed with
                // a baseline of 0, as after a failed closing zero.
                m_Pavg[d][k] = 0.0;
                for (int z = 0; z < kZoneChannels; ++z)
                    m_ZonePavg[d][z][k] = 0.0;
                m_TestBaselinePlusPost[d][t] = 0.0;
                m_TestBaselineMinusPost[d][t] = 0.0;
            } else if (m_bStopPending && m_bDropStoppedTest) {
                m_StationCount[d] = m_nEntriesAtStart;
                m_nFirstEntryOfTest[d] = m_StationCount[d];
                m_nPointIndex = 0;
                RecalculateGraph(d);
                RedrawGraph();
                ResetRunControls();
                if (m_pView != nullptr)
                    m_pView->m_strFileVersionTag = m_pView->GetProgramVersionTag();
                return;
            } else {
                CaptureDeviceInfo();
                if ((IsEnIso(nStandard) || nStandard == kAstmE779) && m_CruiseMode != 2) {
                    m_TestBaselinePlusPost[d][t] = m_dBaselinePlus;
                    m_TestBaselineMinusPost[d][t] = m_dBaselineMinus;
                    ShowBaselinePrompt(0);
                    CheckEnvironmentData(0, 2, d, t);
                }
            }
        }
        // Close the test.
        m_nPointIndex = 0;
        ++m_CompletedTests[d];
        m_Ring[d][k] = -1;
        m_TargetP[d][k] = 0.0;
        ++m_StationCount[d];
        m_nFirstEntryOfTest[d] = m_StationCount[d];
        // A closed test is counted: a later drop of the running test's
        // entries goes back to here, not to before it.
        m_nEntriesAtStart = m_StationCount[d];
        FitDirection(m_Pavg[d], m_Qavg[d], m_Ring[d], UsedEntries(d), m_FitN[d], m_FitC[d], d);
        // The readouts cleared and the graph redrawn with the closed test's
        // curve; the results and the deviations follow.
        m_strFanPressure = L" ";
        m_strBuildingPressure = L" ";
        SetItemText(m_strFanPressure, IDC_TG_FAN_PRESSURE);
        SetItemText(m_strBuildingPressure, IDC_TG_BUILDING_PRESSURE);
        ClearIdleMeans();
        RecalculateGraph(d);
        m_bCurveValid = 1;
        RedrawGraph();
        m_nPreviousRing = -1;
        m_bSettled = 0;
        EmptyReadingWindow();
        m_dGain = 1.0;
        m_bLiveMarkerErased = 1;
        if (m_pView != nullptr) {
            m_pView->UpdateResults(d);
            if (m_CruiseMode != 2 && m_pView->m_pDeviations != nullptr)
                m_pView->m_pDeviations->RecheckAllTests(1);
        }
        ResetRunControls();
    }
    // Data changed by this version of the program: the file says so when
    // saved.
    if (m_pView != nullptr)
        m_pView->m_strFileVersionTag = m_pView->GetProgramVersionTag();
}

// Checks of the Start button.

int CTestGraph1::CheckDevicesBeforeStart()
{
    if (m_pView == nullptr)
        return 0;
    const int bWasRunning = m_bTestRunning;
    m_bTestRunning = 1;
    m_pView->m_bChannelCheckRunning = 1;
    int nResult = CheckChannelCounts();
    if (!nResult)
        nResult = AllocateChannels();
    m_pView->m_bChannelCheckRunning = 0;
    // Marked running only to keep the timer out: the status update must not
    // take a gauge lost here for a test that was terminated. It sees a start
    // under way instead, which leaves the run buttons to the start.
    m_bTestRunning = bWasRunning;
    const int bWasStarting = m_bTestStarting;
    m_bTestStarting = 1;
    UpdateDeviceStatus(1);
    m_bTestStarting = bWasStarting;
    if (!nResult)
        ShowStartRefusal();
    return nResult;
}

// The technician pressed Start and no test begins: the reason, as the
// status line gives it, or else the first gauge that did not answer.
void CTestGraph1::ShowStartRefusal()
{
    // A program on its way out checks no gauge and says nothing.
    if (m_pView->m_bShuttingDown)
        return;
    const CString strNot = LoadText(IDS_IS_NOT_CONNECTED);
    CString strText = m_strStatus;
    if (m_InsufficientChannels) {
        strText.LoadString(IDS_INSUFFICIENT_CHANNELS);
    } else if (strText.Find(strNot.GetString()) < 0 && strText.Find(L"IS OVER RANGE") < 0) {
        // The status names a gauge that failed while in use; one that never
        // answered the identification is named here.
        int nLink = 0;
        for (int i = 0; i < 4; ++i) {
            const CQarCommunications* pLink = Link(i);
            const bool bHasPort = i == 0 || (!m_pView->m_bAutoSelect && m_pView->m_nComPort[i] != 0);
            if (bHasPort && (pLink == nullptr || !pLink->m_bConnected || !pLink->m_bIdentified)) {
                nLink = i;
                break;
            }
        }
        strText.Format(L"%s %s", GetDeviceRoleName(nLink).GetString(), strNot.GetString());
        SetStatusText(-1, strText);
    }
    m_pView->ShowMessage(0, strText, kWarningIcon, kKindOk, kNoHelp);
    RestartFluctuationWatch();
}

int CTestGraph1::AreZoneChannelsAvailable() const
{
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr)
        return 1;
    const int d = Slot();
    const int nHighest = GetHighestChannel();
    for (int c = kFirstZoneChannel; c < kFirstZoneChannel + kZoneChannels; ++c) {
        if (pSettings->m_nZoneActive[d][c] && c > nHighest)
            return 0;
    }
    return 1;
}
