// The test screen's controls: their captions, visibility and enabling, the
// screen's initialisation, the command of every button and list, and the
// selection and deletion of data points on the graph.
#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/DeviationsFromStandard.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/DeviceDataDialog.h"
#include "comm/QarCommunications.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/ManualDataEntryDialog.h"
#include "res/resource.h"
#include "testrun/CruiseDialogs.h"
#include "testrun/TestGraph1.h"

namespace {

// Icon and message-kind arguments for ShowMessage and ShowSizableMessage; kNoHelp goes where other
// calls pass a help topic number.
constexpr int kExclamationIcon = 175;
constexpr int kWarningIcon = 176;
constexpr int kNoHelp = 255;
constexpr int kKindOk = 0;
constexpr int kKindYesNo = 4;
constexpr int kKindProceedCancelTest = 7;
constexpr int kKindReenterProceed = 9;
// Values of the settings' m_nStandard that choose the data entry caption, the n50 unit and the
// ASTM E779-only controls and checks.
constexpr int kEn13829 = 1;
constexpr int kAstmE779 = 2;
constexpr int kIso9972 = 3;

// Maps the current direction onto the index of every two-slot array of the screen: direction 0
// gives slot 0, and any other value gives slot 1.
int CurrentSlot()
{
    return g_nCurrentDirection == 0 ? 0 : 1;
}

// The controls that show the live readings and run the test (methods 'A'
// and 'S'); 1082 and 1284 are added for ASTM E779 only.
constexpr int kLiveControls[] = {IDC_TG_BUILDING_PRESSURE, IDC_TG_BASELINE, IDC_TG_FAN_PRESSURE,
                                 IDC_TG_SAMPLE_COUNT, IDC_TG_COMPLETED_TESTS, IDC_TG_START,
                                 IDC_TG_CRUISE, IDC_TG_CLEAR, IDC_TG_FLOW,
                                 IDC_TG_BASELINE_LABEL, IDC_TG_BUILDING_READOUT, IDC_TG_COMPLETED_LABEL,
                                 IDC_TG_FAN_READOUT, IDC_TG_FLOW_CAPTION, IDC_TG_SAMPLES_LABEL,
                                 IDC_TG_DATA_BOX_INFO, IDC_TG_STATUS, IDC_TG_STATUS_LABEL,
                                 IDC_TG_RING_LIST, IDC_TG_DIRECTION_LIST, IDC_TG_RESULTS,
                                 IDC_TG_N50_LABEL, IDC_TG_SAMPLE, IDC_TG_PAUSE,
                                 IDC_TG_EDIT_ENVIRONMENT};

// A command of the screen whose work dispatches messages (Start Test,
// Cruise): a close of the main window caught meanwhile is carried out when
// the command returns.
class CCommandScope {
public:
    // OnCruise's scope encloses OnStartTest's, so the depth goes 1, 2, 1, 0. FinishDeferredClose
    // runs at each exit and sees the depth already lowered.
    explicit CCommandScope(CTestGraph1& screen) : m_screen(screen) { ++m_screen.m_nCommandDepth; }
    ~CCommandScope()
    {
        --m_screen.m_nCommandDepth;
        m_screen.FinishDeferredClose();
    }
    // Copies are deleted so each scope raises and lowers the depth exactly once.
    CCommandScope(const CCommandScope&) = delete;
    CCommandScope& operator=(const CCommandScope&) = delete;

private:
    CTestGraph1& m_screen;
};

}  // namespace

// Captions, visibility and enabling.

const CTestGraph1::CControlState* CTestGraph1::CControlPlan::Find(int nID) const
{
    // Linear search of the first nCount entries; the first match wins, and an ID that was never
    // added gives null.
    for (int i = 0; i < nCount; ++i) {
        if (control[i].nID == nID)
            return &control[i];
    }
    return nullptr;
}

// Works only from the input, with no window calls, so it can run before the controls exist. Each
// entry's bEnabled is 1 or 0, or -1 when another method owns that control's enabling.
CTestGraph1::CControlPlan CTestGraph1::PlanControls(const CControlInput& in)
{
    CControlPlan plan;
    const bool bLive = in.chMethod == L'A' || in.chMethod == L'S';
    const bool bSemi = in.chMethod == L'S';
    const bool bCruise = in.nCruiseMode != 0;
    // A cruise counts as a run for the controls that must stay grey while anything runs.
    const bool bRun = in.bTestRunning || bCruise;
    const bool bAstm = in.nStandard == kAstmE779;
    auto add = [&plan](int nID, UINT nCaption, bool bShown, int nEnabled) {
        // Entries beyond kPlannedControls are dropped silently; Find then returns null for them,
        // and UpdateControlTexts never touches them.
        if (plan.nCount >= kPlannedControls)
            return;
        CControlState& s = plan.control[plan.nCount++];
        s.nID = nID;
        s.nCaptionId = nCaption;
        s.bShown = bShown ? 1 : 0;
        s.bEnabled = nEnabled;
    };
    // The live controls first, in the order of the list they come from.
    for (int nID : kLiveControls) {
        UINT nCaption = 0;
        int nEnabled = 1;
        switch (nID) {
        case IDC_TG_START:
            nCaption = in.bTestRunning ? IDS_STOP_TEST_CAPTION : IDS_START_TEST_CAPTION;
            // The bool expression stores 0 or 1. Start needs at least one gauge link and stays
            // grey during a cruise, where Cruise is the stop button.
            nEnabled = in.bDevicesInUse && !bCruise;
            break;
        case IDC_TG_CRUISE:
            nCaption = bCruise ? IDS_STOP_CRUISE : IDS_WORD_CRUISE;
            // Cruise is never offered in semi-auto, and never while a test runs.
            nEnabled = !bSemi && in.bDevicesInUse && !in.bTestRunning;
            break;
        case IDC_TG_PAUSE:
            nCaption = IDS_PAUSE;
            nEnabled = -1;   // the run state's (UpdateRunControls)
            break;
        case IDC_TG_SAMPLE:
            nCaption = IDS_SAMPLE;
            nEnabled = -1;
            break;
        case IDC_TG_CLEAR:
            nCaption = IDS_CLEAR;
            // Clear needs completed tests in either direction; Edit Environment (below) needs them
            // in the current direction only.
            nEnabled = in.bAnyTests && !bRun;
            break;
        case IDC_TG_EDIT_ENVIRONMENT:
            nCaption = IDS_EDIT_ENVIRONMENTAL_DATA;
            nEnabled = in.bCurrentTests && !bRun;
            break;
        case IDC_TG_DATA_BOX_INFO:
            nCaption = IDS_DATA_BOX_INFO;
            break;
        case IDC_TG_RING_LIST:
            nEnabled = -1;   // the fan controls' (EnableFanControls)
            break;
        case IDC_TG_DIRECTION_LIST:
            nEnabled = !bRun;
            break;
        case IDC_TG_FAN_READOUT:
            nCaption = IDS_FAN_PRESSURE_PA;
            break;
        case IDC_TG_BUILDING_READOUT:
            nCaption = IDS_BLDG_PRESSURE_PA;
            break;
        case IDC_TG_BASELINE_LABEL:
            nCaption = IDS_BLDG_BASELINE_PA;
            break;
        case IDC_TG_COMPLETED_LABEL:
            nCaption = IDS_COMPLETED_TESTS;
            break;
        case IDC_TG_SAMPLES_LABEL:
            nCaption = IDS_NUMBER_OF_SAMPLES;
            break;
        case IDC_TG_STATUS_LABEL:
            nCaption = IDS_TG_STATUS_LABEL;
            break;
        default:
            break;
        }
        // All live controls share one visibility: shown only for methods 'A' and 'S'.
        add(nID, nCaption, bLive, nEnabled);
    }
    add(IDC_TG_SECONDS_LABEL, IDS_SECONDS, bLive && bAstm, 1);
    add(IDC_TG_ELAPSED, 0, bLive && bAstm, 1);
    // The data table is the manual entry path, so it shows only when the live controls are hidden.
    add(IDC_TG_DATA_TABLE, IDS_DATA_TABLE, !bLive, 1);
    // In semi-auto the slider and its label are hidden as well as disabled; the speed value also
    // stays disabled there, even when bFanValueShown shows it.
    add(IDC_TG_FAN_SLIDER, 0, bLive && !bSemi, !bSemi);
    add(IDC_TG_FAN_SPEED_LABEL, IDS_FAN_SPEED_LABEL, bLive && !bSemi, !bSemi);
    add(IDC_TG_FAN_SPEED, 0, bLive && in.bFanValueShown, !bSemi);
    // Next and its "to Test Results" label share one rule, so they grey out together.
    add(IDC_TG_NEXT, IDS_NEXT, true, in.bAnyTests && !bRun);
    add(IDC_TG_TO_RESULTS_LABEL, IDS_TO_TEST_RESULTS, true, in.bAnyTests && !bRun);
    add(IDC_TG_PREVIOUS, IDS_PREVIOUS, true, !bRun);
    add(IDC_TG_HELP, IDS_MSG_HELP, true, 1);
    add(IDC_TG_TO_SETTINGS_LABEL, 0, true, 1);
    add(IDC_TG_FAN_TYPE, 0, true, 1);
    // These two are hidden under every input; IDC_TG_NO_ACTION is still the dialog's default
    // button (OnInitDialog).
    add(IDC_TG_HIDDEN_LABEL, 0, false, 1);
    add(IDC_TG_NO_ACTION, 0, false, 1);

    if (in.nStandard == kEn13829) {
        plan.strDataEntryCaption = LoadText(IDS_TO_EN_DATA_ENTRY);
    } else if (in.nStandard == kIso9972) {
        // Replace changes every "EN" in the loaded text, not only the first.
        plan.strDataEntryCaption = LoadText(IDS_TO_EN_DATA_ENTRY);
        plan.strDataEntryCaption.Replace(L"EN", L"ISO");
    } else {
        // ASTM E779, and a missing settings object (standard 0), fall through to the test settings
        // caption.
        plan.strDataEntryCaption = LoadText(IDS_STD_TO_TEST_SETTINGS);
    }
    return plan;
}

CTestGraph1::CControlInput CTestGraph1::GatherControlInput() const
{
    // The screen's own settings come first and the view's second. With neither, the standard is 0
    // and the plan uses the default caption.
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    CControlInput in;
    in.chMethod = GetCurrentMethod();
    in.nStandard = pSettings != nullptr ? pSettings->m_nStandard : 0;
    in.bAnyTests = m_CompletedTests[0] > 0 || m_CompletedTests[1] > 0;
    in.bCurrentTests = m_CompletedTests[CurrentSlot()] > 0;
    in.bDevicesInUse = m_DevicesInUse > 0;
    const bool bBusy = IsRunBusy() != 0;
    // Only a busy screen has a running test or cruise. With m_CruiseMode still 1 after a run,
    // nCruiseMode becomes 0, so Start plans as enabled and Cruise shows its start caption.
    in.bTestRunning = bBusy && m_CruiseMode == 0;
    in.nCruiseMode = bBusy ? m_CruiseMode : 0;
    in.bFanValueShown = m_bFanValueShown;
    return in;
}

int CTestGraph1::IsRunBusy() const
{
    // Covers every stage of a run: the start, the baseline and the test itself.
    return m_bTestRunning || m_bTestStarting || m_bBaselineRunning ? 1 : 0;
}

void CTestGraph1::UpdateControlTexts()
{
    // The controls are left untouched while the view produces a PDF.
    if (m_pView != nullptr && m_pView->m_bPdfRunning)
        return;
    const CControlInput in = GatherControlInput();
    const CControlPlan plan = PlanControls(in);
    const bool bLiveMethod = in.chMethod == L'A' || in.chMethod == L'S';
    for (int i = 0; i < plan.nCount; ++i) {
        const CControlState& s = plan.control[i];
        // A caption ID of 0 keeps the control's current text.
        if (s.nCaptionId != 0)
            SetControlText(s.nID, s.nCaptionId);
        ShowControl(s.nID, s.bShown ? SW_SHOW : SW_HIDE);
        // -1 leaves enabling to UpdateRunControls or EnableFanControls.
        if (s.bEnabled >= 0)
            EnableControl(s.nID, s.bEnabled);
    }
    // The screen keeps the captions the Start and Cruise buttons show.
    if (const CControlState* pStart = plan.Find(IDC_TG_START))
        m_strStartCaption = LoadText(pStart->nCaptionId);
    if (const CControlState* pCruise = plan.Find(IDC_TG_CRUISE))
        m_strCruiseCaption = LoadText(pCruise->nCaptionId);
    // Zone readouts appear only through the zone labels; zones switched off
    // (or the manual method) leave none standing over the graph.
    if (!AreZonesShown() || !bLiveMethod) {
        for (int nID = IDC_TG_ZONE_READOUT_FIRST; nID < IDC_TG_ZONE_READOUT_FIRST + kZoneChannels; ++nID)
            ShowControl(nID, SW_HIDE);
    }
    UpdateZoneLabels();
    // The n50 label and the data entry caption need a live window; before it exists, only the
    // plan's control calls run.
    if (m_bShown && GetSafeHwnd() != nullptr) {
        const CTestSettingsDialog* pSettings =
            m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
        const int nStandard = pSettings != nullptr ? pSettings->m_nStandard : 0;
        CString strN50;
        // EN 13829 and ISO 9972 show a per-hour unit; every other standard shows the ACH50 text.
        strN50.Format(L"n50 (%s)",
                      LoadText(nStandard == kEn13829 || nStandard == kIso9972 ? IDS_UNIT_PER_HOUR : IDS_ACH50)
                          .GetString());
        SetDlgItemText(IDC_TG_N50_LABEL, strN50.GetString());
        SetDlgItemText(IDC_TG_TO_SETTINGS_LABEL, plan.strDataEntryCaption.GetString());
        if (m_pView != nullptr)
            m_pView->LayoutPageIfPending(this, 1.0);
    }
}

BOOL CTestGraph1::OnInitDialog()
{
    const int d = CurrentSlot();
    // The lists and the completed total are filled before CDialog::OnInitDialog, so its data
    // exchange finds them in place.
    FillRingCombo();
    FillDirectionCombo();
    // Totals both directions: 3 and 2 completed tests show "5".
    m_strCompletedTests.Format(L"%d", m_CompletedTests[0] + m_CompletedTests[1]);
    CDialog::OnInitDialog();
    // The default button is a control the plan always hides.
    SetDefID(IDC_TG_NO_ACTION);
    if (m_strStartCaption.IsEmpty())
        m_strStartCaption = LoadText(IDS_START_TEST_CAPTION);
    if (m_strCruiseCaption.IsEmpty())
        m_strCruiseCaption = LoadText(IDS_WORD_CRUISE);
    UpdateControlTexts();

    const wchar_t chMethod = GetCurrentMethod();
    // The fan keys step the slider themselves.
    if (chMethod != L'S') {
        // Zero page and line sizes make the trackbar's own key steps do nothing; OnHScroll ignores
        // line steps for the same reason.
        SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_SETPAGESIZE, 0, 0);
        SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_SETLINESIZE, 0, 0);
    }
    const UINT nTitle = chMethod == L'S' ? IDS_TEST_GRAPH_SEMI_AUTO
                                         : (chMethod == L'M' ? IDS_TEST_GRAPH_MANUAL : IDS_TEST_GRAPH_AUTO);
    CString strCaption;
    GetWindowText(strCaption);
    // The template's own caption stays in front; a second opening must not
    // add the title again.
    const int nBlank = strCaption.Find(L' ');
    // Only the text before the first blank is kept: "Screen Old" becomes "Screen" and then gets "
    // " plus the method's title. A template caption with a blank of its own also loses its later
    // words.
    if (nBlank >= 0)
        strCaption = strCaption.Left(nBlank);
    SetWindowText((strCaption + L" " + LoadText(nTitle)).GetString());

    m_strFlowCaption = GetFlowLabel();
    UpdateFanLabels();
    // The stored speed is shown divided by 100 and truncated: 4550 shows "45".
    m_strFanSpeed.Format(L"%d", static_cast<int>(m_FanSpeed / 100.0));
    UpdateData(FALSE);
    if (m_pView != nullptr)
        m_pView->LayoutPageIfPending(this, 1.0);

    // The template's Sample and Pause are enabled: from the first paint the
    // buttons are as the run's state gives them, not a timer tick later.
    if (m_bShown)
        UpdateRunControls();
    // A restored screen gets back the captions it kept and a slider range that matches the stored
    // speed.
    if (m_bShown && m_bRestored) {
        SetDlgItemText(IDC_TG_START, m_strStartCaption.GetString());
        SetDlgItemText(IDC_TG_CRUISE, m_strCruiseCaption.GetString());
        UpdateSpeedSliderRange(m_FanSpeed);
        m_bLiveMarkerErased = 1;
    }

    m_bGraphDrawn = 0;
    // The graph is recalculated with m_bGraphDrawn cleared, for the current direction only.
    RecalculateGraph(d);
    // With zone baselines already present, the rezero watch starts now; otherwise a rezero is
    // requested.
    if (AreZoneBaselinesSet())
        StartRezeroWatch();
    else
        m_bRezeroRequested = 1;
    // Empty label rectangles mean the zone channel labels are measured again from scratch.
    for (CRect& rc : m_rcZoneChannelLabel)
        rc.SetRectEmpty();
    UpdateZoneReadouts();
    // The live readings resume only after the screen's state is set. The starting flag and the
    // insufficient-channel count are cleared.
    g_bLiveReadings = 1;
    m_InsufficientChannels = 0;
    m_bTestStarting = 0;
    m_strElapsedSeconds.Empty();
    SetDlgItemText(IDC_TG_ELAPSED, L"");
    // The next tick checks the gauges' channels.
    if (m_pView != nullptr)
        m_pView->m_nTickCount = 240;
    return TRUE;
}

// Start Test and Cruise.

int CTestGraph1::ConfirmStart()
{
    // Returns 1 to go on with the start and 0 to refuse it. Each answered message restarts the
    // fluctuation watch.
    CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr || m_pView == nullptr)
        return 0;
    const int d = CurrentSlot();
    const bool bZonesChecked = pSettings->m_bZonalActive && !m_pView->m_bAutoSelect;
    // Zonal testing counts only when the operator turned it on (no automatic selection). For a
    // direction's first test with too few zone channels, Yes turns zonal testing off and the start
    // goes on.
    if (m_CompletedTests[d] == 0 && bZonesChecked && !AreZoneChannelsAvailable()) {
        const int nAnswer = m_pView->ShowMessage(IDS_DEACTIVATE_ZONAL_TESTING, CString(), kExclamationIcon,
                                                 kKindYesNo, 30);
        RestartFluctuationWatch();
        if (nAnswer != IDYES)
            return 0;
        pSettings->m_bZonalActive = 0;
    }
    // Only with earlier tests in this direction: the block above ran only with none, so at most
    // one of the two asks per start.
    if (m_CompletedTests[d] > 0) {
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
        // Too few channels with tests already taken: Yes discards the direction's data, turns
        // zonal testing off and clears the curve, so the new test starts alone.
        if (pSettings->m_bZonalActive && !m_pView->m_bAutoSelect && !AreZoneChannelsAvailable()) {
            const int nAnswer = m_pView->ShowMessage(IDS_NOT_ENOUGH_ZONE_CHANNELS, CString(), kExclamationIcon,
                                                     kKindYesNo, 18);
            RestartFluctuationWatch();
            if (nAnswer != IDYES)
                return 0;
            ResetTestData();
            pSettings->m_bZonalActive = 0;
            if (m_bShown && GetSafeHwnd() != nullptr) {
                UpdateData(FALSE);
                if (m_bLargeMeters)
                    Invalidate(FALSE);
            }
            m_bCurveValid = 0;
            RedrawGraph();
        } else {
            // Otherwise the operator confirms that the new data join the old on the graph; any
            // answer but Yes refuses.
            const int nAnswer = m_pView->ShowMessage(IDS_DATA_COMBINED_ON_GRAPH, CString(), kExclamationIcon,
                                                     kKindProceedCancelTest, 129);
            RestartFluctuationWatch();
            if (nAnswer != IDYES)
                return 0;
        }
    }
    return 1;
}

double CTestGraph1::GetLargestTarget(int d) const
{
    // Scans up to the first target at or below 0.001, or kMaxTargets entries. Targets 50, 60, 0,
    // 70 give 60, and an empty list gives 0.
    double dMax = 0.0;
    for (int i = 0; i < kMaxTargets && m_Targets[d][i] > 0.001; ++i)
        dMax = std::max(dMax, m_Targets[d][i]);
    return dMax;
}

void CTestGraph1::OnStartTest()
{
    const CCommandScope command(*this);
    // Live readings are off for the command; every return path below sets them back on.
    g_bLiveReadings = 0;
    const bool bCruise = m_CruiseMode != 0;
    // During a test, Start is the Stop button: the flags ask the run to end, and the run acts on
    // them.
    if (m_bTestRunning && !bCruise) {
        m_bUserStop = 1;
        m_bStopPending = 1;
        g_bLiveReadings = 1;
        return;
    }
    // Every refusal leaves no cruise behind: the next Start Test must run a test.
    auto refuse = [this] {
        m_CruiseMode = 0;
        g_bLiveReadings = 1;
    };
    // A start already under way (its baseline pumps messages) takes no second one.
    if (m_bTestStarting || m_bBaselineRunning || m_bTestRunning) {
        g_bLiveReadings = 1;
        return;
    }
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr || m_pView == nullptr) {
        refuse();
        return;
    }
    const int d = CurrentSlot();
    // A cruise skips the target, device and confirmation checks; OnCruise has already checked the
    // devices.
    if (!bCruise) {
        const double dLargest = GetLargestTarget(d);
        if (dLargest > pSettings->m_dHighPressureLimit) {
            CString strText;
            // The message carries the largest target and the limit, for example 75.0 against a
            // limit of 60.0.
            strText.Format(LoadText(IDS_TARGET_ABOVE_LIMIT).GetString(), dLargest, pSettings->m_dHighPressureLimit);
            m_pView->ShowMessage(IDS_TARGET_ABOVE_LIMIT, strText, kExclamationIcon, kKindOk, kNoHelp);
            RestartFluctuationWatch();
            refuse();
            return;
        }
        if (!CheckDevicesBeforeStart()) {
            refuse();
            return;
        }
    }
    // Pulls the controls' values into the members before the start reads them.
    if (m_bShown && GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    if (!bCruise && !ConfirmStart()) {
        refuse();
        return;
    }
    // The button that will stop the run gets its Stop caption, and the other start button is
    // disabled.
    if (!bCruise) {
        m_strStartCaption = LoadText(IDS_STOP_TEST_CAPTION);
        SetItemText(m_strStartCaption, IDC_TG_START);
        EnableControl(IDC_TG_CRUISE, 0);
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
    } else {
        m_strCruiseCaption = LoadText(IDS_STOP_CRUISE);
        SetItemText(m_strCruiseCaption, IDC_TG_CRUISE);
        EnableControl(IDC_TG_START, 0);
    }
    // "to Test Results" goes grey with the Next button it stands under.
    for (int nID : {IDC_TG_EDIT_ENVIRONMENT, IDC_TG_CLEAR, IDC_TG_NEXT, IDC_TG_TO_RESULTS_LABEL, IDC_TG_PREVIOUS,
                    IDC_TG_DIRECTION_LIST})
        EnableControl(nID, 0);
    // Nonzero marks the test running and gives the run controls their state; zero drops any cruise
    // and puts the controls back.
    if (StartTest()) {
        m_bTestRunning = 1;
        UpdateRunControls();
    } else {
        m_CruiseMode = 0;
        ResetRunControls();
    }
    // Focus goes to the slider, except in semi-auto, where the slider is hidden.
    if (m_bShown && GetSafeHwnd() != nullptr && GetCurrentMethod() != L'S') {
        if (CWnd* pSlider = GetDlgItem(IDC_TG_FAN_SLIDER))
            pSlider->SetFocus();
    }
    g_bLiveReadings = 1;
    m_nIdleCount = 0;
}

int CTestGraph1::AskCruiseConditions()
{
    // Returns 1 with m_CruiseMode set to 1 or 2, or 0 when the dialog is cancelled.
    CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr || m_pView == nullptr)
        return 0;
    CCruiseDialog dialog(this);
    dialog.m_pView = m_pView;
    for (;;) {
        // Each pass starts from the view's stored choices, which a re-entry has just updated.
        dialog.m_nBaseline = m_pView->m_nCruiseBaseline;
        dialog.m_strCruisePressure = m_pView->m_strCruisePressure;
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
        if (dialog.DoModal() != IDOK)
            return 0;
        m_dCruisePressure = dialog.m_dCruisePressure;
        // The dialog's choices are the next cruise's defaults, a re-entry included.
        m_pView->m_nCruiseBaseline = dialog.m_nBaseline;
        m_pView->m_strCruisePressure = dialog.m_strCruisePressure;
        // Compared as an absolute value, so a negative cruise pressure is checked against the same
        // limit.
        if (std::fabs(m_dCruisePressure) <= pSettings->m_dHighPressureLimit)
            break;
        const int nAnswer =
            m_pView->ShowMessage(IDS_CRUISE_ABOVE_LIMIT, CString(), kWarningIcon, kKindReenterProceed, 130);
        RestartFluctuationWatch();
        // Only Retry reopens the dialog; any other answer goes on with the out-of-limit pressure.
        if (nAnswer != IDRETRY)
            break;
    }
    // Baseline choice 1 gives cruise mode 2; any other choice gives mode 1.
    m_CruiseMode = dialog.m_nBaseline == 1 ? 2 : 1;
    return 1;
}

void CTestGraph1::OnCruise()
{
    const CCommandScope command(*this);
    SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
    // During a cruise, Cruise is the stop button: the run ends on its flags.
    if (m_CruiseMode != 0 && m_bTestRunning) {
        m_bStopPending = 1;
        m_bUserStop = 1;
        return;
    }
    if (IsRunBusy())
        return;
    g_bLiveReadings = 0;
    if (!CheckDevicesBeforeStart()) {
        g_bLiveReadings = 1;
        return;
    }
    if (!AskCruiseConditions()) {
        m_CruiseMode = 0;
        g_bLiveReadings = 1;
        return;
    }
    const int d = CurrentSlot();
    // Cruise pressures above the graph's lower pressure bound make the graph recalculate and
    // redraw before the start.
    if (m_dCruisePressure > m_AxisPmin[d]) {
        RecalculateGraph(d);
        m_bLiveMarkerErased = 1;
        RedrawGraph();
    }
    // With m_CruiseMode now nonzero, OnStartTest takes its cruise path.
    OnStartTest();
}

void CTestGraph1::OnPause()
{
    // Only a request flag; the run decides when to pause.
    m_bPauseRequest = 1;
}

void CTestGraph1::OnSample()
{
    // Only a request flag; the run takes the sample.
    m_bSampleRequest = 1;
}

void CTestGraph1::OnClear()
{
    g_bLiveReadings = 0;
    // Without a view, nothing is asked and the answer counts as No, so no data are cleared.
    const int nAnswer =
        m_pView != nullptr
            ? m_pView->ShowMessage(IDS_CLEAR_CURRENT_TEST_DATA, CString(), kExclamationIcon, kKindYesNo, 105)
            : IDNO;
    RestartFluctuationWatch();
    if (nAnswer == IDYES) {
        ResetTestData();
        const int d = CurrentSlot();
        if (m_bShown && GetSafeHwnd() != nullptr) {
            m_strSampleCount.Empty();
            UpdateData(FALSE);
            if (m_bLargeMeters)
                Invalidate(FALSE);
            UpdateControlTexts();
        }
        // After the clear, the flow axis and the fan calibration are taken again for the
        // direction's current ring, from the screen's calibration object or the view's.
        CFanCalibrationDialog* pCal =
            m_pFanCalibration != nullptr ? m_pFanCalibration
                                         : (m_pView != nullptr ? m_pView->m_pFanCalibration : nullptr);
        if (pCal != nullptr) {
            const wchar_t chFan = GetFanCode();
            pCal->GetNominalFlowRange(chFan, m_CurrentRing[d], m_AxisQmin[d], m_AxisQmax[d]);
            pCal->LoadFanRingCalibration(chFan, m_CurrentRing[d]);
        }
        RecalculateGraph(d);
        m_bCurveValid = 0;
        RedrawGraph();
    }
    g_bLiveReadings = 1;
}

// Leaving the screen.

void CTestGraph1::LeaveScreen(int nAction)
{
    // The readings stay off: OnOK and OnCancel set them back on, and OnNext and OnPrevious do not.
    g_bLiveReadings = 0;
    if (m_bShown && GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    // The fan is set to zero on leaving, except in semi-auto.
    if (GetCurrentMethod() != L'S')
        SetFanSpeed(0.0);
    // A posted message: the view changes page only after this handler has returned.
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->PostMessage(CSimbrel1View::kPageNavigateMessage, IDD, nAction);
}

void CTestGraph1::OnNext()
{
    LeaveScreen(CSimbrel1View::kPageNext);
}

void CTestGraph1::OnPrevious()
{
    LeaveScreen(CSimbrel1View::kPagePrevious);
}

// Enter and Esc reach OK and Cancel through the dialog manager, the run's
// own message pump included: during a run the screen stays, and Esc acts as
// it does in the fan adjustment.
void CTestGraph1::OnOK()
{
    // While a run is busy, Enter does nothing.
    if (IsRunBusy())
        return;
    LeaveScreen(CSimbrel1View::kPageOK);
    g_bLiveReadings = 1;
}

void CTestGraph1::OnCancel()
{
    // While a run is busy, Esc pauses when pausing is enabled, and stops the run otherwise.
    if (IsRunBusy()) {
        // Esc on the ring list belongs to the list: the run goes on.
        const HWND hRingList = GetSafeHwnd() != nullptr ? ::GetDlgItem(m_hWnd, IDC_TG_RING_LIST) : nullptr;
        const HWND hFocus = ::GetFocus();
        // The ring list's drop-down and its child edit both count as the list.
        if (hRingList != nullptr && hFocus != nullptr && (hFocus == hRingList || ::IsChild(hRingList, hFocus)))
            return;
        if (m_bPauseEnabled) {
            m_bPauseRequest = 1;
        } else {
            m_bStopPending = 1;
            m_bUserStop = 1;
        }
        return;
    }
    LeaveScreen(CSimbrel1View::kPageCancel);
    g_bLiveReadings = 1;
}

void CTestGraph1::OnHelp()
{
    // The help topic depends on whether the method is manual.
    if (m_pView != nullptr)
        m_pView->ShowContextHelp(GetCurrentMethod() == L'M' ? 12 : 6);
}

void CTestGraph1::OnDataTable()
{
    if (m_pView == nullptr || m_pManualEntry == nullptr)
        return;
    const CTestSettingsDialog* pSettings = m_pSettings != nullptr ? m_pSettings : m_pView->m_pSettings;
    // Under ASTM E779 the building height must pass its check before the table opens.
    if (pSettings != nullptr && pSettings->m_nStandard == kAstmE779 && !CheckBuildingHeight())
        return;
    const int d = CurrentSlot();
    m_pManualEntry->m_pFanCalibration =
        m_pFanCalibration != nullptr ? m_pFanCalibration : m_pView->m_pFanCalibration;
    m_pManualEntry->m_chFanCode = GetFanCode();
    m_pManualEntry->m_chDirection = d == 0 ? L'P' : L'D';
    // A station count above 2 sets the table rows to two fewer (5 stations give 3 rows); smaller
    // counts leave the row count as it was.
    for (int s = 0; s < 2; ++s) {
        if (m_StationCount[s] > 2)
            m_pManualEntry->m_nRowCount[s] = m_StationCount[s] - 2;
    }
    m_pManualEntry->DoModalOverPage(this);
    // Large meters are off during the recalculation and redraw, then restored to their earlier
    // value.
    const int bLargeMeters = m_bLargeMeters;
    m_bLargeMeters = 0;
    RecalculateGraph(d);
    // The curve counts as valid only when the current direction has tests after the entry.
    m_bCurveValid = m_CompletedTests[d] > 0 ? 1 : 0;
    RedrawGraph();
    UpdateControlTexts();
    m_bLargeMeters = bLargeMeters;
    if (m_pView->m_pDeviations != nullptr)
        m_pView->m_pDeviations->RecheckAllTests(0);
    // A direction with data gets the program's version tag in the file.
    if (m_CompletedTests[d] > 0)
        m_pView->m_strFileVersionTag = m_pView->GetProgramVersionTag();
}

void CTestGraph1::OnDataBoxInfo()
{
    if (m_pView == nullptr)
        return;
    g_bLiveReadings = 0;
    // The flag stays set for the whole time the device dialog or help is open.
    m_pView->m_bDeviceDialogOpen = 1;
    if (m_pView->m_bOffLine) {
        m_pView->ShowContextHelp(31);
    } else if (m_DevicesInUse > 0) {
        SetStatusText(IDS_WAITING_FOR_OPERATOR, CString());
        CDeviceDataDialog dialog(this);
        // One tab a gauge link in use: a dialog given no count shows none.
        dialog.m_TabCtrl.m_nTabCount = std::clamp(m_DevicesInUse, 1, 4);
        dialog.DoModal();
    } else {
        m_pView->ShowContextHelp(104);
    }
    m_pView->m_bDeviceDialogOpen = 0;
    g_bLiveReadings = 1;
}

void CTestGraph1::OnEditEnvData()
{
    if (IsRunBusy())
        return;
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    g_bLiveReadings = 0;
    // Only when the environmental check returns 1 under ASTM E779 is the stack effect checked
    // again for all tests.
    if (CheckEnvironmentData(1, 0, CurrentSlot(), 0) == 1 && pSettings != nullptr &&
        pSettings->m_nStandard == kAstmE779)
        CheckStackEffectAll();
    RedrawGraph();
    RefreshChannelLabels();
    g_bLiveReadings = 1;
}

// Lists and slider.

void CTestGraph1::OnRingDropDown()
{
    m_bRingListDropped = 1;
}

void CTestGraph1::OnRingCloseUp()
{
    // UpdateData(TRUE) reads the list's selection into m_nRingIndex; -1 means no selection and
    // changes nothing.
    const bool bWindow = m_bShown && GetSafeHwnd() != nullptr;
    if (bWindow)
        UpdateData(TRUE);
    const int d = CurrentSlot();
    if (m_nRingIndex != m_CurrentRing[d] && m_nRingIndex >= 0) {
        m_CurrentRing[d] = m_nRingIndex;
        // The new ring's calibration is loaded at once, even while a test runs.
        UpdateRingCalibration(d);
        if (m_bTestRunning) {
            // The run prompts for the change itself.
            m_nOperatorRingRequest = m_nRingIndex;
        } else {
            RecalculateGraph(d);
            m_bLiveMarkerErased = 1;
            RedrawGraph();
        }
    }
    // The graph is recalculated and redrawn on every close-up, a ring change or not.
    RecalculateGraph(d);
    RedrawGraph();
    m_bRingListDropped = 0;
    if (bWindow && GetCurrentMethod() != L'S') {
        if (CWnd* pSlider = GetDlgItem(IDC_TG_FAN_SLIDER))
            pSlider->SetFocus();
    }
}

void CTestGraph1::OnDirectionChange()
{
    if (IsRunBusy())
        return;
    // CB_ERR (-1) and any index other than 0 or 1 are ignored.
    const int nIndex = static_cast<int>(SendDlgItemMessage(IDC_TG_DIRECTION_LIST, CB_GETCURSEL));
    if (nIndex != 0 && nIndex != 1)
        return;
    CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings != nullptr)
        pSettings->SetTestDirection(nIndex == 0 ? L'P' : L'D');
    // Edit Environment follows the completed tests of the chosen index.
    EnableControl(IDC_TG_EDIT_ENVIRONMENT, m_CompletedTests[nIndex] > 0 ? 1 : 0);
    // The air change readout follows the direction: its results as the
    // results page would compute them now, or none.
    if (m_pView != nullptr && UsedTests(CurrentSlot()) > 0)
        m_pView->UpdateResults(CurrentSlot());
    else
        ShowAirChangeResult();
}

LRESULT CTestGraph1::OnHScrollMessage(WPARAM wParam, LPARAM)
{
    // The low word of wParam is the scroll code.
    OnHScroll(LOWORD(wParam));
    return 0;
}

void CTestGraph1::OnHScroll(UINT nSBCode)
{
    // Slider moves during the timer tick or the fan adjustment are ignored, so they send no fan
    // command.
    if ((m_pView != nullptr && m_pView->m_bInTick) || m_bAdjustingFan)
        return;
    // Line steps are dropped; the fan keys move the slider themselves (see OnInitDialog).
    if (nSBCode == SB_LINELEFT || nSBCode == SB_LINERIGHT)
        return;
    CQarCommunications* pLink = Link(0);
    if (pLink == nullptr || !pLink->m_bIdentified || !m_bShown || GetSafeHwnd() == nullptr)
        return;
    if (m_bSamplingDisplay || GetCurrentMethod() == L'S')
        return;
    // The position is kept inside 0 to the fan maximum: 120 against a maximum of 100 gives 100.
    const double dPosition = std::clamp(static_cast<double>(SendDlgItemMessage(IDC_TG_FAN_SLIDER, TBM_GETPOS)),
                                        0.0, GetFanMaximum());
    m_FanSpeed = dPosition;
    m_dManualSpeed = dPosition;
    m_strFanSpeed.Format(L"%d", static_cast<int>(dPosition));
    SetDlgItemText(IDC_TG_FAN_SPEED, m_strFanSpeed.GetString());
    // The new speed goes to the fan and becomes the previous speed for later moves.
    SendFanCommand(dPosition);
    m_dPreviousSpeed = m_FanSpeed;
}

// Data point selection.

std::vector<CTestGraph1::CPointHit> CTestGraph1::FindPointsAt(CPoint point) const
{
    // Returns at most four hits over both directions. The break leaves only the inner loop, so the
    // second direction stops at its first hit once four are found.
    std::vector<CPointHit> hits;
    for (int d = 0; d < 2; ++d) {
        const int nTests = UsedTests(d);
        if (nTests <= 0)
            continue;
        const int nEntries = UsedEntries(d);
        int t = 0;
        for (int k = 0; k < nEntries; ++k) {
            // Entries with ring -1 and tests of three rows or fewer can't be picked.
            if (m_Ring[d][k] != -1 && m_TestRowCount[d][t] > 3 && ::PtInRect(&m_rcMarker[d][k], point)) {
                if (hits.size() >= 4)
                    break;
                hits.push_back({d, t, k});
            }
            // The test index moves up after the last entry before the next test's first row: with
            // row 3 starting test 1, entries 0 to 2 belong to test 0.
            if (t + 1 < nTests && k + 1 == m_TestFirstRow[d][t + 1])
                ++t;
        }
    }
    return hits;
}

void CTestGraph1::FillSelectedPointRow(CDataPointSelected& dialog, int nRow, const CString& strLabel, int d, int t,
                                       int i) const
{
    // Rows and indices out of range leave the dialog's row untouched.
    if (nRow < 0 || nRow >= CDataPointSelected::kMaxRows || d < 0 || d > 1 || t < 0 || t >= kMaxTests || i < 0 ||
        i >= kMaxEntries)
        return;
    dialog.m_strLabel[nRow] = strLabel;
    dialog.m_nDirection[nRow] = d;
    // Pressure is shown against the mean of the pre- and post-test baselines: an average of 48.3
    // with baselines -1.0 and -0.6 shows "49.1".
    const double dBaseline = (m_TestPreBaseline[d][t] + m_TestPostBaseline[d][t]) / 2.0;
    dialog.m_strPressure[nRow].Format(L"%0.1f", m_Pavg[d][i] - dBaseline);
    // Flow is the test's flow factor times the entry's average flow.
    dialog.m_strFlow[nRow].Format(L"%0.1f", m_FlowFactor[d][t] * m_Qavg[d][i]);
    dialog.m_strRing[nRow] = GetRingLabel(m_Ring[d][i], GetFanCode());
}

void CTestGraph1::DeleteSelectedPoint(const CPointHit& hit)
{
    const int d = hit.d;
    // The deleted point is logged only while the list has room, with a 1-based test suffix (test
    // index 1 adds "-2"); the point is deleted in either case.
    if (HasRoomForDeletedPoint(d)) {
        const int n = m_LastDeletedIndex[d] + 1;
        CString strTest;
        strTest.Format(L"-%d", hit.t + 1);
        m_DeletedPoints[d][n] = FormatDataPointLine(d, hit.k) + strTest;
        m_LastDeletedIndex[d] = n;
    }
    DeleteDataPoint(d, hit.k);
    // Deviations are checked again for all tests after each deletion.
    if (m_pView != nullptr && m_pView->m_pDeviations != nullptr)
        m_pView->m_pDeviations->RecheckAllTests(0);
}

void CTestGraph1::OnLButtonDown(UINT, CPoint point)
{
    // A click queued during a run reaches here only when the run has
    // returned; while it goes on, the data under the click are the run's.
    if (IsRunBusy() || m_bTestStepping)
        return;
    const std::vector<CPointHit> hits = FindPointsAt(point);
    if (hits.empty())
        return;
    const wchar_t chMethod = GetCurrentMethod();
    CDataPointSelected dialog(this);
    dialog.m_pView = m_pView;
    dialog.m_nRows = static_cast<int>(hits.size());
    for (size_t r = 0; r < hits.size(); ++r) {
        const CPointHit& hit = hits[r];
        // Each hit's marker is drawn as selected before the dialog opens.
        DrawSelectedMarker(1, m_rcMarker[hit.d][hit.k]);
        CString strLabel = CSimbrel1View::GetTestLabel(hit.d, hit.t);
        // For 'A' and 'S', each row's label also carries the entry's target pressure.
        if (chMethod == L'A' || chMethod == L'S') {
            CString strTarget;
            strTarget.Format(L"    %s: %0.1f %s", LoadText(IDS_TARGET_PRESSURE).GetString(), m_TargetP[hit.d][hit.k],
                             LoadText(IDS_UNIT_PA).GetString());
            strLabel += strTarget;
        }
        FillSelectedPointRow(dialog, static_cast<int>(r), strLabel, hit.d, hit.t, hit.k);
    }
    POINT ptScreen = point;
    if (GetSafeHwnd() != nullptr)
        ::ClientToScreen(m_hWnd, &ptScreen);
    // The dialog opens 20 pixels right of and below the click, in screen coordinates.
    dialog.m_x = ptScreen.x + 20;
    dialog.m_y = ptScreen.y + 20;
    g_bLiveReadings = 0;
    const INT_PTR nResult = dialog.DoModal();
    if (nResult == IDOK && dialog.m_bDelete && m_pView != nullptr) {
        const int nAnswer = m_pView->ShowSizableMessage(IDS_ARE_YOU_SURE, CString(), dialog.m_x, dialog.m_y, 0, 0,
                                                        kWarningIcon, kKindYesNo, kNoHelp);
        // The chosen row is clamped to the hits shown, so the index into hits stays valid.
        const int r = std::clamp(dialog.m_nSelectedRow, 0, dialog.m_nRows - 1);
        if (nAnswer == IDYES)
            DeleteSelectedPoint(hits[static_cast<size_t>(r)]);
    }
    g_bLiveReadings = 1;
    // The graph is redrawn on every path past the hit test, after any deletion.
    RedrawGraph();
}
