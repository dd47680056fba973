// The test screen's controls and commands: captions, visibility and
// enabling as one table over method, data and run state; the opening of the
// screen; Start Test, Cruise, Clear, Next, Previous, OK and Cancel; the ring
// list and the fan slider; the selection and deletion of data points.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/QarCommunications.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/TemperatureEntryDialog.h"
#include "res/resource.h"
#include "testrun/CruiseDialogs.h"
#include "testrun/RingDialogs.h"
#include "testrun/TestGraph1.h"
#include "tests/support/CommTestSupport.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Each row of the table fixes a method letter, a data state and a run state, and gives the
// expected visibility, enabling and caption of each control. The loop builds a CControlInput from
// the row, calls PlanControls once, and checks every control against the row. Some controls get
// fixed checks that hold for every row. For example, the 'M' idle row with no data expects Start
// and Cruise hidden but enabled, Previous and the direction list enabled, the data table shown,
// and the slider hidden but enabled.
TEST(TestScreenControlPlan, ByMethodDataAndRunState)
{
    // kCruise becomes nCruiseMode 1 below, and kTest becomes bTestRunning. The rows with kCruise
    // expect Start disabled and the Cruise caption IDS_STOP_CRUISE. The kTest rows expect Cruise
    // disabled and the caption IDS_STOP_TEST_CAPTION.
    enum Run { kIdle, kTest, kCruise };
    // kOneDirection sets only bAnyTests; kBoth sets bAnyTests and bCurrentTests. In the idle rows,
    // Clear and Next are enabled as soon as any tests exist, but Edit Environmental Data is
    // enabled only with kBoth.
    enum Data { kNone, kOneDirection, kBoth };
    // The flags are ints holding 0 or 1, because EXPECT_EQ compares them with the plan's int
    // fields. The plan's Pause state also uses -1, so these flags are not bool.
    struct Case {
        wchar_t chMethod;
        Data data;
        Run run;
        // Start: shown, enabled, caption; Cruise: shown, enabled, caption.
        int bStartShown, bStartEnabled;
        UINT nStartCaption;
        int bCruiseShown, bCruiseEnabled;
        UINT nCruiseCaption;
        int bClear, bEnvironment, bNext, bPrevious, bDirection;
        int bDataTableShown, bSliderShown, bSliderEnabled;
    } cases[] = {
        {L'A', kNone, kIdle, 1, 1, IDS_START_TEST_CAPTION, 1, 1, IDS_WORD_CRUISE, 0, 0, 0, 1, 1, 0, 1, 1},
        {L'A', kOneDirection, kIdle, 1, 1, IDS_START_TEST_CAPTION, 1, 1, IDS_WORD_CRUISE, 1, 0, 1, 1, 1, 0, 1, 1},
        {L'A', kBoth, kIdle, 1, 1, IDS_START_TEST_CAPTION, 1, 1, IDS_WORD_CRUISE, 1, 1, 1, 1, 1, 0, 1, 1},
        {L'A', kBoth, kTest, 1, 1, IDS_STOP_TEST_CAPTION, 1, 0, IDS_WORD_CRUISE, 0, 0, 0, 0, 0, 0, 1, 1},
        {L'A', kOneDirection, kCruise, 1, 0, IDS_START_TEST_CAPTION, 1, 1, IDS_STOP_CRUISE, 0, 0, 0, 0, 0, 0, 1, 1},
        {L'S', kNone, kIdle, 1, 1, IDS_START_TEST_CAPTION, 1, 0, IDS_WORD_CRUISE, 0, 0, 0, 1, 1, 0, 0, 0},
        {L'S', kBoth, kIdle, 1, 1, IDS_START_TEST_CAPTION, 1, 0, IDS_WORD_CRUISE, 1, 1, 1, 1, 1, 0, 0, 0},
        {L'S', kOneDirection, kTest, 1, 1, IDS_STOP_TEST_CAPTION, 1, 0, IDS_WORD_CRUISE, 0, 0, 0, 0, 0, 0, 0, 0},
        {L'M', kNone, kIdle, 0, 1, IDS_START_TEST_CAPTION, 0, 1, IDS_WORD_CRUISE, 0, 0, 0, 1, 1, 1, 0, 1},
        {L'M', kOneDirection, kIdle, 0, 1, IDS_START_TEST_CAPTION, 0, 1, IDS_WORD_CRUISE, 1, 0, 1, 1, 1, 1, 0, 1},
        {L'M', kBoth, kIdle, 0, 1, IDS_START_TEST_CAPTION, 0, 1, IDS_WORD_CRUISE, 1, 1, 1, 1, 1, 1, 0, 1},
    };
    // Each row gets a fresh CControlInput, so no field set for one row carries into the next.
    for (const Case& c : cases) {
        CTestGraph1::CControlInput in;
        in.chMethod = c.chMethod;
        // Standard 0 keeps the seconds label hidden, which the fixed check after the row checks
        // expects. NoGaugeStandardAndFanValue shows that standard 2 turns it on.
        in.nStandard = 0;
        // "One direction": the other direction than the current one holds the tests.
        in.bAnyTests = c.data != kNone;
        in.bCurrentTests = c.data == kBoth;
        // Devices stay in use in every row. With bDevicesInUse 0, Start and Cruise come out
        // disabled, as NoGaugeStandardAndFanValue checks.
        in.bDevicesInUse = 1;
        in.bTestRunning = c.run == kTest;
        in.nCruiseMode = c.run == kCruise ? 1 : 0;
        // PlanControls is static and needs no window. The returned plan is searched by control id
        // through Find.
        const CTestGraph1::CControlPlan plan = CTestGraph1::PlanControls(in);
        // The name labels each failure message. For example, kBoth with kTest under 'A' reads "A
        // data 2 run 1".
        const std::string name = std::string(1, static_cast<char>(c.chMethod)) + " data " + std::to_string(c.data) +
                                 " run " + std::to_string(c.run);
        // If a control is missing from the plan, the lambda records a failure and returns a
        // default CControlState instead of dereferencing null, so the remaining checks of the row
        // still run.
        auto state = [&plan, &name](int nID) {
            const CTestGraph1::CControlState* p = plan.Find(nID);
            EXPECT_NE(nullptr, p) << name << " control " << nID;
            return p != nullptr ? *p : CTestGraph1::CControlState{};
        };
        EXPECT_EQ(c.bStartShown, state(IDC_TG_START).bShown) << name;
        EXPECT_EQ(c.bStartEnabled, state(IDC_TG_START).bEnabled) << name;
        EXPECT_EQ(c.nStartCaption, state(IDC_TG_START).nCaptionId) << name;
        EXPECT_EQ(c.bCruiseShown, state(IDC_TG_CRUISE).bShown) << name;
        EXPECT_EQ(c.bCruiseEnabled, state(IDC_TG_CRUISE).bEnabled) << name;
        EXPECT_EQ(c.nCruiseCaption, state(IDC_TG_CRUISE).nCaptionId) << name;
        EXPECT_EQ(c.bClear, state(IDC_TG_CLEAR).bEnabled) << name;
        EXPECT_EQ(c.bEnvironment, state(IDC_TG_EDIT_ENVIRONMENT).bEnabled) << name;
        EXPECT_EQ(c.bNext, state(IDC_TG_NEXT).bEnabled) << name;
        // The "to Test Results" label must follow Next's enabled flag in every row.
        EXPECT_EQ(c.bNext, state(IDC_TG_TO_RESULTS_LABEL).bEnabled) << name;
        EXPECT_EQ(c.bPrevious, state(IDC_TG_PREVIOUS).bEnabled) << name;
        EXPECT_EQ(c.bDirection, state(IDC_TG_DIRECTION_LIST).bEnabled) << name;
        EXPECT_EQ(c.bDataTableShown, state(IDC_TG_DATA_TABLE).bShown) << name;
        EXPECT_EQ(c.bSliderShown, state(IDC_TG_FAN_SLIDER).bShown) << name;
        EXPECT_EQ(c.bSliderEnabled, state(IDC_TG_FAN_SLIDER).bEnabled) << name;
        // The fan speed label must follow the slider's shown flag, so both appear only for 'A'.
        EXPECT_EQ(c.bSliderShown, state(IDC_TG_FAN_SPEED_LABEL).bShown) << name;
        // Always shown: Next, Previous, Help and the two page labels; never: 1270 and "No Action".
        for (int nID : {IDC_TG_NEXT, IDC_TG_PREVIOUS, IDC_TG_HELP, IDC_TG_TO_RESULTS_LABEL, IDC_TG_TO_SETTINGS_LABEL})
            EXPECT_EQ(1, state(nID).bShown) << name << " control " << nID;
        EXPECT_EQ(0, state(IDC_TG_HIDDEN_LABEL).bShown) << name;
        EXPECT_EQ(0, state(IDC_TG_NO_ACTION).bShown) << name;
        // The seconds of the ASTM stopwatch only for ASTM E779.
        EXPECT_EQ(0, state(IDC_TG_SECONDS_LABEL).bShown) << name;
        // Pause and Sample follow the run state elsewhere.
        EXPECT_EQ(-1, state(IDC_TG_PAUSE).bEnabled) << name;
        // Pause is shown for 'A' and 'S' and hidden for 'M'. Its enabled field stays -1 in every
        // row.
        EXPECT_EQ(c.chMethod != L'M' ? 1 : 0, state(IDC_TG_PAUSE).bShown) << name;
    }
}

// With no devices in use, Start and Cruise are disabled and the fan speed figure is hidden. The
// data entry caption then depends on nStandard: 1 gives the EN caption, 3 gives the ISO caption,
// and 2 gives "to Test Settings" together with the seconds label and the elapsed figure.
TEST(TestScreenControlPlan, NoGaugeStandardAndFanValue)
{
    CTestGraph1::CControlInput in;
    in.chMethod = L'A';
    in.bDevicesInUse = 0;
    CTestGraph1::CControlPlan plan = CTestGraph1::PlanControls(in);
    EXPECT_EQ(0, plan.Find(IDC_TG_START)->bEnabled);
    EXPECT_EQ(0, plan.Find(IDC_TG_CRUISE)->bEnabled);
    EXPECT_EQ(0, plan.Find(IDC_TG_FAN_SPEED)->bShown);
    // nStandard is still at the value CControlInput starts with, and the caption expected for it
    // is "to Test Settings".
    EXPECT_EQ(std::wstring(L"to Test Settings"), plan.strDataEntryCaption.GetString());

    struct Case {
        int nStandard;
        const wchar_t* caption;
        int bSeconds;
    } cases[] = {{1, L"to EN Data Entry", 0}, {3, L"to ISO Data Entry", 0}, {2, L"to Test Settings", 1}};
    for (const Case& c : cases) {
        in.nStandard = c.nStandard;
        // bFanValueShown is what brings the fan speed figure back while devices stay off, as the
        // check inside the loop expects.
        in.bFanValueShown = 1;
        plan = CTestGraph1::PlanControls(in);
        EXPECT_EQ(std::wstring(c.caption), plan.strDataEntryCaption.GetString()) << c.nStandard;
        EXPECT_EQ(c.bSeconds, plan.Find(IDC_TG_SECONDS_LABEL)->bShown) << c.nStandard;
        EXPECT_EQ(c.bSeconds, plan.Find(IDC_TG_ELAPSED)->bShown) << c.nStandard;
        // The seconds label keeps the IDS_SECONDS caption whether or not it is shown.
        EXPECT_EQ(IDS_SECONDS, plan.Find(IDC_TG_SECONDS_LABEL)->nCaptionId);
        EXPECT_EQ(1, plan.Find(IDC_TG_FAN_SPEED)->bShown);
    }
    // The fan speed figure is disabled in method 'S'.
    in.chMethod = L'S';
    plan = CTestGraph1::PlanControls(in);
    EXPECT_EQ(1, plan.Find(IDC_TG_FAN_SPEED)->bShown);
    EXPECT_EQ(0, plan.Find(IDC_TG_FAN_SPEED)->bEnabled);
}

// Slot 0: test 1 with three points (entries 0-4), test 2 with one point
// (5-7); slot 1: test 1 with two points (0-3). Every marker is drawn at
// the same spot, so a click there lies on all of them.
void FillKnownPoints(CTestGraph1& s)
{
    // The reset comes first, so nothing from an earlier fill or test survives. All counts and
    // arrays below are then set from scratch.
    s.ResetTestData();
    // An entry with ring -1 brackets a test. It gets only the baseline pressure and zero flow and
    // target, while the entries between the brackets are points.
    const int rings0[8] = {-1, 1, 1, 2, -1, -1, 1, -1};
    const int rings1[4] = {-1, 0, 1, -1};
    for (int k = 0; k < 8; ++k) {
        s.m_Ring[0][k] = rings0[k];
        // A point at entry k gets pressure 10k+0.5, flow 100k and target 10k. For example, entry 3
        // has pressure 30.5, which the deletion test expects to move up to index 2, and entry 2
        // has flow 200, shown as "200.0" when selected.
        s.m_Pavg[0][k] = rings0[k] == -1 ? 0.5 : 10.0 * k + 0.5;
        s.m_Qavg[0][k] = rings0[k] == -1 ? 0.0 : 100.0 * k;
        s.m_TargetP[0][k] = rings0[k] == -1 ? 0.0 : 10.0 * k;
        // Every marker of slot 0 covers 10..20 on both axes, so the point (15, 15) lies inside all
        // of them.
        s.m_rcMarker[0][k] = CRect(10, 10, 20, 20);
    }
    for (int k = 0; k < 4; ++k) {
        s.m_Ring[1][k] = rings1[k];
        // Slot 1 uses negative pressures: entry 1 has pressure -20, flow 150 and target 20, and
        // its baselines are -0.5. Its markers cover 12..22, which also contains (15, 15).
        s.m_Pavg[1][k] = rings1[k] == -1 ? -0.5 : -20.0 * k;
        s.m_Qavg[1][k] = rings1[k] == -1 ? 0.0 : 150.0 * k;
        s.m_TargetP[1][k] = rings1[k] == -1 ? 0.0 : 20.0 * k;
        s.m_rcMarker[1][k] = CRect(12, 12, 22, 22);
    }
    // StationCount counts every entry, the -1 brackets included: 8 entries and 2 tests in slot 0,
    // and 4 entries and 1 test in slot 1.
    s.m_StationCount[0] = 8;
    s.m_CompletedTests[0] = 2;
    s.m_StationCount[1] = 4;
    s.m_CompletedTests[1] = 1;
    // Slot 0 gets a flow factor and baselines for both of its tests. Slot 1 gets them only for its
    // single test, with factor 2.0.
    for (int t = 0; t < 2; ++t) {
        s.m_FlowFactor[0][t] = 1.0;
        s.m_TestPreBaseline[0][t] = 0.5;
        s.m_TestPostBaseline[0][t] = 0.5;
    }
    s.m_FlowFactor[1][0] = 2.0;
    s.m_TestPreBaseline[1][0] = -0.5;
    s.m_TestPostBaseline[1][0] = -0.5;
    // IndexTestGroups runs last, once the rings and counts are all in place.
    s.IndexTestGroups();
}

// The screen opened over a whole view, method 'A', fan '4'.
class TestScreenControls : public testing::Test {
protected:
    // The direction and live-reading globals are saved here and restored in TearDown, because the
    // tests change both. Both method slots are set to 'A', so a test that switches direction still
    // sees the auto method.
    void SetUp() override
    {
        m_nSavedDirection = g_nCurrentDirection;
        m_bSavedLive = g_bLiveReadings;
        g_nCurrentDirection = 0;
        m_pView->m_pSettings->m_chMethodLetter[0] = L'A';
        m_pView->m_pSettings->m_chMethodLetter[1] = L'A';
        m_pView->m_pEquipment->m_chFanCode = L'4';
        // I/O on link 0 is disabled for the whole test and enabled again in TearDown. The
        // gauge-table test enables it itself so it can talk to the simulator.
        m_pView->m_pLink[0]->m_bIoDisabled = 1;
        // The screen belongs to the view. The fixture keeps only a pointer to it and never deletes
        // it.
        m_pScreen = m_pView->m_pTestGraph;
    }
    void TearDown() override
    {
        // The screen is destroyed only if a test opened it, because several tests call the
        // screen's methods without a window.
        if (m_pScreen->GetSafeHwnd() != nullptr)
            m_pScreen->DestroyWindow();
        // Messages queued by the destruction are pumped before the link and the globals are put
        // back.
        PumpPending();
        m_pView->m_pLink[0]->m_bIoDisabled = 0;
        g_nCurrentDirection = m_nSavedDirection;
        g_bLiveReadings = m_bSavedLive;
    }
    void Open()
    {
        // ShowTestGraph returns nonzero on success. The window handle is kept for the GetDlgItem
        // and text checks.
        ASSERT_NE(0, m_pScreen->ShowTestGraph());
        m_hWnd = m_pScreen->GetSafeHwnd();
        ASSERT_NE(nullptr, m_hWnd);
    }
    // The page requests the view has waiting: (page, action) pairs.
    std::vector<std::pair<WPARAM, LPARAM>> TakeRequests()
    {
        // PeekMessageW with a null window takes this thread's kPageNavigateMessage entries, for
        // any window or none, and removes them. The pairs come back in the order they were posted,
        // so calling this also empties the queue before a check.
        std::vector<std::pair<WPARAM, LPARAM>> requests;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, CSimbrel1View::kPageNavigateMessage,
                              CSimbrel1View::kPageNavigateMessage, PM_REMOVE))
            requests.emplace_back(msg.wParam, msg.lParam);
        return requests;
    }

    CTestView m_pView{L"test-screen-controls"};
    // m_scope is declared after m_answerer, so the answerer is installed only after it is built
    // and removed before it is destroyed. Dialogs and messages from the screen are answered and
    // recorded through it.
    CTestAnswerer m_answerer;
    CScopedAnswerer m_scope{m_answerer};
    CTestGraph1* m_pScreen = nullptr;
    HWND m_hWnd = nullptr;
    int m_nSavedDirection = 0;
    int m_bSavedLive = 0;
};

// For each method, opening the screen must put the method's title into the caption exactly once,
// set the tick count to 240 and turn on the live readings. The slider is shown only for 'A', and
// Start and the ring list are hidden for 'M'.
TEST_F(TestScreenControls, OpeningCaptionByMethodAndChannelCheckNext)
{
    struct Case {
        wchar_t chMethod;
        const wchar_t* title;
        const wchar_t* shot;
    } cases[] = {{L'A', L"Test Graph (Auto Method)", L"test-screen-method-A.png"},
                 {L'S', L"Test Graph (Semi-Auto Method)", L"test-screen-method-S.png"},
                 {L'M', L"Test Graph (Manual Method)", L"test-screen-method-M.png"}};
    for (const Case& c : cases) {
        m_pView->m_pSettings->m_chMethodLetter[0] = c.chMethod;
        // The tick count and the live readings are preset to other values, so the checks below
        // prove that Open set them.
        m_pView->m_nTickCount = 7;
        g_bLiveReadings = 0;
        Open();
        const std::wstring caption = WindowText(m_hWnd);
        EXPECT_NE(std::wstring::npos, caption.find(c.title)) << caption;
        // The title once, also after a second opening.
        EXPECT_EQ(caption.find(c.title), caption.rfind(c.title)) << caption;
        EXPECT_EQ(240, m_pView->m_nTickCount);
        EXPECT_EQ(1, g_bLiveReadings);
        const bool bSliderShown =
            (::GetWindowLongW(::GetDlgItem(m_hWnd, IDC_TG_FAN_SLIDER), GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_EQ(c.chMethod == L'A', bSliderShown) << static_cast<char>(c.chMethod);
        const bool bStartShown = (::GetWindowLongW(::GetDlgItem(m_hWnd, IDC_TG_START), GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_EQ(c.chMethod != L'M', bStartShown);
        // The ring list belongs to the live methods; the fan labels do not
        // bring it back in a manual test.
        auto ringListShown = [this] {
            return (::GetWindowLongW(::GetDlgItem(m_hWnd, IDC_TG_RING_LIST), GWL_STYLE) & WS_VISIBLE) != 0;
        };
        EXPECT_EQ(c.chMethod != L'M', ringListShown()) << static_cast<char>(c.chMethod);
        // UpdateFanLabels runs after the first check, and the ring list must keep the state that
        // opening gave it.
        m_pScreen->UpdateFanLabels();
        EXPECT_EQ(c.chMethod != L'M', ringListShown()) << static_cast<char>(c.chMethod);
        // Pending messages are pumped before the screenshot so the saved image shows the painted
        // window.
        PumpPending();
        SaveScreenshot(m_hWnd, c.shot);
        // The window is destroyed at the end of each pass, so the next Open builds it again with
        // the next method letter.
        m_pScreen->DestroyWindow();
    }
}

TEST_F(TestScreenControls, LabelsAndButtonsCarryTheirTexts)
{
    // Standard 2 is set before Open so the seconds label and the elapsed figure are created
    // visible. The standard is set back to 0 at the end of the test.
    m_pView->m_pSettings->m_nStandard = 2;   // ASTM E779: the seconds too
    Open();
    struct Case {
        int nID;
        const wchar_t* text;
    } cases[] = {
        {IDC_TG_START, L"Start Test"},          {IDC_TG_CRUISE, L"Cruise"},
        {IDC_TG_PAUSE, L"Pause"},               {IDC_TG_SAMPLE, L"Sample"},
        {IDC_TG_CLEAR, L"Clear"},               {IDC_TG_EDIT_ENVIRONMENT, L"Edit Environmental Data"},
        {IDC_TG_DATA_TABLE, L"Data Table"},     {IDC_TG_DATA_BOX_INFO, L"Data Box Info"},
        {IDC_TG_NEXT, L"Next"},                 {IDC_TG_PREVIOUS, L"Previous"},
        {IDC_TG_HELP, L"Help"},                 {IDC_TG_TO_RESULTS_LABEL, L"to Test Results"},
        {IDC_TG_TO_SETTINGS_LABEL, L"to Test Settings"},
        {IDC_TG_FAN_SPEED_LABEL, L"Fan Speed"}, {IDC_TG_N50_LABEL, L"n50 (ACH50)"},
        {IDC_TG_FAN_READOUT, L"Fan Pressure (Pa)"},
        {IDC_TG_BUILDING_READOUT, L"Bldg Pressure (Pa)"},
        {IDC_TG_BASELINE_LABEL, L"Bldg Baseline (Pa)"},
        {IDC_TG_COMPLETED_LABEL, L"Completed Tests"},
        {IDC_TG_SAMPLES_LABEL, L"# Samples"},   {IDC_TG_SECONDS_LABEL, L"Seconds"},
        {IDC_TG_STATUS_LABEL, L"Status"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.text), ItemText(m_hWnd, c.nID)) << c.nID;
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_TG_ELAPSED)));
    m_pView->m_pSettings->m_nStandard = 0;
}

// Start Test has three exits that start nothing: during a run it only requests a stop, targets
// above the high pressure limit bring up one message, and a shutting-down view makes it return
// without asking anything. Every exit turns the live readings back on.
TEST_F(TestScreenControls, StartTestExitsSetTheLiveReadingsAgain)
{
    Open();
    CTestSettingsDialog& settings = *m_pView->m_pSettings;
    // During a test the button only asks for the stop.
    m_pScreen->m_bTestRunning = 1;
    g_bLiveReadings = 0;
    m_pScreen->OnStartTest();
    EXPECT_EQ(1, m_pScreen->m_bUserStop);
    EXPECT_EQ(1, m_pScreen->m_bStopPending);
    EXPECT_EQ(1, g_bLiveReadings);
    EXPECT_TRUE(m_answerer.programMessages.empty());
    m_pScreen->m_bTestRunning = 0;
    m_pScreen->m_bUserStop = 0;
    m_pScreen->m_bStopPending = 0;

    // Targets above the building limit: 22100 with both figures, nothing started.
    m_pScreen->m_Targets[0][0] = 25.0;
    m_pScreen->m_Targets[0][1] = 60.0;
    m_pScreen->m_Targets[0][2] = 0.0;
    settings.m_dHighPressureLimit = 50.0;
    m_answerer.ReplyToProgramMessage(IDS_TARGET_ABOVE_LIMIT, IDOK);
    g_bLiveReadings = 0;
    m_pScreen->OnStartTest();
    ASSERT_EQ(1u, m_answerer.programMessages.size());
    const std::wstring& text = m_answerer.programMessages[0].text;
    EXPECT_NE(std::wstring::npos, text.find(L"(60.0 Pa)")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"(50.0 Pa)")) << text;
    EXPECT_EQ(1, g_bLiveReadings);
    EXPECT_EQ(0, m_pScreen->m_bTestRunning);
    EXPECT_EQ(std::wstring(L"Start Test"), ItemText(m_hWnd, IDC_TG_START));

    // The gauges cannot be checked: nothing asked, nothing started.
    settings.m_dHighPressureLimit = 100.0;
    m_pView->m_bShuttingDown = 1;
    g_bLiveReadings = 0;
    m_pScreen->OnStartTest();
    m_pView->m_bShuttingDown = 0;
    // The count stays at one, so the shutting-down exit shows no message. AllRepliesUsed confirms
    // that the reply queued for the limit message was consumed.
    EXPECT_EQ(1u, m_answerer.programMessages.size());
    EXPECT_EQ(1, g_bLiveReadings);
    EXPECT_EQ(0, m_pScreen->m_bTestRunning);
    EXPECT_TRUE(m_answerer.AllRepliesUsed());
}

// The exits of Start Test past the gauge check, against the serial gauge
// simulator: each answer that starts nothing leaves the live readings on,
// no run, the "Start Test" caption and Previous enabled.
TEST_F(TestScreenControls, StartTestExitsPastTheGaugeCheckTable)
{
    // This test needs real serial ports and the gauge simulator on kGaugePort. Link I/O is enabled
    // again so ConnectPrimaryGauge can reach the simulator.
    ASSERT_TRUE(SerialPortsReady());
    CGaugeSimulator gauge;
    ASSERT_TRUE(gauge.Start(kGaugePort));
    m_pView->m_pLink[0]->m_bIoDisabled = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectPrimaryGauge(*m_pView.Get(), *m_pScreen));
    CTestSettingsDialog& settings = *m_pView->m_pSettings;
    settings.m_nStandard = 0;
    settings.m_dHighPressureLimit = 150.0;
    settings.m_dDataSamples = 5.0;
    m_pView->m_bAutoSelect = 0;
    // The temperatures are filled in beforehand, so the temperature entry dialog in the ring-type
    // case can be accepted with OK as it stands.
    m_pView->m_pTemperature->m_strIndoorTemp = L"20";
    m_pView->m_pTemperature->m_strOutdoorTemp = L"20";
    struct Case {
        const char* name;
        int bData, bZones;
        std::vector<std::pair<UINT, INT_PTR>> messages;
        std::vector<std::pair<UINT, INT_PTR>> dialogs;
    } cases[] = {
        {"4640 No", 0, 1, {{IDS_DEACTIVATE_ZONAL_TESTING, IDNO}}, {}},
        {"4097 No", 1, 1, {{IDS_NOT_ENOUGH_ZONE_CHANNELS, IDNO}}, {}},
        {"4035 Cancel Test", 1, 0, {{IDS_DATA_COMBINED_ON_GRAPH, IDNO}}, {}},
        {"ring type dialog ends the test",
         0,
         0,
         {{IDS_COVER_FAN_INLET_START, IDOK}, {IDS_REMOVE_INLET_COVER, IDOK}},
         {{CTemperatureEntryDialog::IDD, IDOK}, {CRingTypeDialog::IDD, CRingTypeDialog::kResultTerminate}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case installs its own answerer for its pass only, so the replies of one case cannot
        // be used by another.
        CTestAnswerer answerer;
        CScopedAnswerer scope(answerer);
        for (const auto& [nID, nAnswer] : c.messages)
            answerer.ReplyToProgramMessage(nID, nAnswer);
        for (const auto& [nID, nAnswer] : c.dialogs)
            answerer.ReplyToDialog(nID, nAnswer);
        // The known points are filled first and then wiped for the no-data cases, so ResetTestData
        // leaves no points behind.
        FillKnownPoints(*m_pScreen);
        if (!c.bData)
            m_pScreen->ResetTestData();
        // Two channels are in use while the zone on channel 3 is active, so an active zone lies
        // beyond the channels in use.
        m_pScreen->m_ChannelsInUse = 2;
        settings.m_bZonalActive = c.bZones;
        settings.m_nZoneActive[0][3] = c.bZones;   // P3 on channel 3, beyond the two in use
        Open();
        g_bLiveReadings = 0;
        m_pScreen->OnStartTest();
        EXPECT_EQ(1, g_bLiveReadings);
        EXPECT_EQ(0, m_pScreen->m_bTestRunning);
        EXPECT_EQ(0, m_pScreen->IsRunBusy());
        EXPECT_EQ(std::wstring(L"Start Test"), ItemText(m_hWnd, IDC_TG_START));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_TG_PREVIOUS)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_TG_DIRECTION_LIST)));
        EXPECT_TRUE(answerer.AllRepliesUsed());
        // The window is destroyed at the end of each pass so the next case opens it fresh.
        m_pScreen->DestroyWindow();
    }
    // The zone settings, the device count and the port are reset, so the fixture's TearDown starts
    // from a closed link.
    settings.m_bZonalActive = 0;
    settings.m_nZoneActive[0][3] = 0;
    m_pScreen->m_DevicesInUse = 0;
    m_pView->m_pLink[0]->ClosePort();
}

// ConfirmStart returns 1 to go on and 0 to stop, and asks exactly one question in each case. Yes
// to deactivating zonal testing turns the zones off. Yes to too few zone channels turns the zones
// off and clears the data. The combine question keeps the data whichever answer is given. Each
// question must carry its own help topic and kind.
TEST_F(TestScreenControls, StartQuestionsOverZonesAndExistingData)
{
    CTestSettingsDialog& settings = *m_pView->m_pSettings;
    m_pView->m_bAutoSelect = 0;
    m_pScreen->m_ChannelsInUse = 2;
    struct Case {
        const char* name;
        int bData, bZones;
        UINT nText;
        INT_PTR nAnswer;
        int nHelp, nKind;
        int nResult, bZonesAfter, bDataKept;
    } cases[] = {
        {"4640 Yes", 0, 1, IDS_DEACTIVATE_ZONAL_TESTING, IDYES, 30, 4, 1, 0, 1},
        {"4640 No", 0, 1, IDS_DEACTIVATE_ZONAL_TESTING, IDNO, 30, 4, 0, 1, 1},
        {"4097 Yes", 1, 1, IDS_NOT_ENOUGH_ZONE_CHANNELS, IDYES, 18, 4, 1, 0, 0},
        {"4097 No", 1, 1, IDS_NOT_ENOUGH_ZONE_CHANNELS, IDNO, 18, 4, 0, 1, 1},
        {"4035 Proceed with Test", 1, 0, IDS_DATA_COMBINED_ON_GRAPH, IDYES, 129, 7, 1, 0, 1},
        {"4035 Cancel Test", 1, 0, IDS_DATA_COMBINED_ON_GRAPH, IDNO, 129, 7, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CTestAnswerer answerer;
        CScopedAnswerer scope(answerer);
        FillKnownPoints(*m_pScreen);
        // Zeroing only the counts of slot 0 makes it hold no data here, while the point arrays
        // keep their values.
        if (!c.bData) {
            m_pScreen->m_StationCount[0] = 0;
            m_pScreen->m_CompletedTests[0] = 0;
        }
        settings.m_bZonalActive = c.bZones;
        settings.m_nZoneActive[0][3] = c.bZones;   // P3 on channel 3, beyond the two in use
        answerer.ReplyToProgramMessage(c.nText, c.nAnswer);
        EXPECT_EQ(c.nResult, m_pScreen->ConfirmStart()) << c.name;
        ASSERT_EQ(1u, answerer.programMessages.size()) << c.name;
        EXPECT_EQ(c.nHelp, answerer.programMessages[0].nHelpTopic) << c.name;
        EXPECT_EQ(c.nKind, answerer.programMessages[0].nKind) << c.name;
        EXPECT_EQ(c.bZonesAfter, settings.m_bZonalActive) << c.name;
        if (c.bData) {
            // 8 is the entry count that FillKnownPoints gives slot 0, so "kept" means the count is
            // unchanged.
            EXPECT_EQ(c.bDataKept ? 8 : 0, m_pScreen->m_StationCount[0]) << c.name;
        }
    }
    settings.m_bZonalActive = 0;
    settings.m_nZoneActive[0][3] = 0;
    // No data and no zones: no question at all.
    m_pScreen->ResetTestData();
    EXPECT_EQ(1, m_pScreen->ConfirmStart());
    EXPECT_TRUE(m_answerer.programMessages.empty());
}

// A cruise start refused for lack of a gauge must clear the cruise mode. The next Start Test then
// starts a test, and the Cruise button shows "Cruise" again.
TEST_F(TestScreenControls, EveryRefusedStartLeavesNoCruise)
{
    Open();
    // A cruise whose start is refused (no gauge to zero): the next Start Test is a test.
    m_pScreen->m_CruiseMode = 1;
    // Reply id 0 answers any program message, because the text of the failed zeroing message is
    // not fixed here.
    m_answerer.ReplyToProgramMessage(0, IDOK);   // whatever the failed zeroing reports
    g_bLiveReadings = 0;
    m_pScreen->OnStartTest();
    EXPECT_EQ(0, m_pScreen->m_CruiseMode);
    EXPECT_EQ(0, m_pScreen->m_bTestRunning);
    EXPECT_EQ(1, g_bLiveReadings);
    EXPECT_EQ(std::wstring(L"Cruise"), ItemText(m_hWnd, IDC_TG_CRUISE));
}

// The first dialog shows the stored "80" and accepts it. The value is above the 50 Pa limit, so
// the limit message comes up and Retry reopens the dialog, which again shows "80". The second pass
// picks a baseline and -70, and the limit message comes up again, so the negative value is checked
// against the limit as well. Cancel then proceeds. The result is mode 2 at -70 Pa, and the view
// remembers the baseline choice and "-70".
TEST_F(TestScreenControls, CruiseConditionsReenterProceedAndRemembered)
{
    CTestSettingsDialog& settings = *m_pView->m_pSettings;
    settings.m_dHighPressureLimit = 50.0;
    m_pView->m_nCruiseBaseline = 0;
    m_pView->m_strCruisePressure = L"80";
    CDialogDriver first, second;
    std::wstring shownFirst, shownSecond;
    m_answerer.RunDialog(CCruiseDialog::IDD, first.Run({[&](HWND h) {
                             shownFirst = ItemText(h, IDC_CRUISE_PRESSURE);
                             SendClicked(h, IDOK);
                         }}));
    m_answerer.ReplyToProgramMessage(IDS_CRUISE_ABOVE_LIMIT, IDRETRY);   // Reenter
    m_answerer.RunDialog(CCruiseDialog::IDD, second.Run({[&](HWND h) {
                             shownSecond = ItemText(h, IDC_CRUISE_PRESSURE);
                             ::CheckDlgButton(h, IDC_CRUISE_BASELINE_YES, BST_CHECKED); ::CheckDlgButton(h, IDC_CRUISE_BASELINE_NO, BST_UNCHECKED);
                             ::SetDlgItemTextW(h, IDC_CRUISE_PRESSURE, L"-70");
                             SendClicked(h, IDOK);
                         }}));
    m_answerer.ReplyToProgramMessage(IDS_CRUISE_ABOVE_LIMIT, IDCANCEL);  // Proceed
    EXPECT_EQ(1, m_pScreen->AskCruiseConditions());
    EXPECT_EQ(L"80", shownFirst);
    EXPECT_EQ(L"80", shownSecond);
    EXPECT_EQ(2, m_pScreen->m_CruiseMode);
    EXPECT_DOUBLE_EQ(-70.0, m_pScreen->m_dCruisePressure);
    EXPECT_EQ(1, m_pView->m_nCruiseBaseline);
    EXPECT_EQ(std::wstring(L"-70"), m_pView->m_strCruisePressure.GetString());
    ASSERT_EQ(2u, m_answerer.programMessages.size());
    // The icon, kind and help topic of the first limit message are pinned as exact values.
    EXPECT_EQ(176, m_answerer.programMessages[0].nIcon);
    EXPECT_EQ(9, m_answerer.programMessages[0].nKind);
    EXPECT_EQ(130, m_answerer.programMessages[0].nHelpTopic);

    // Without a baseline, within the limit: mode 1 and no question.
    CTestAnswerer answerer;
    CScopedAnswerer scope(answerer);
    CDialogDriver third;
    answerer.RunDialog(CCruiseDialog::IDD, third.Run({[](HWND h) {
                           ::CheckDlgButton(h, IDC_CRUISE_BASELINE_YES, BST_UNCHECKED); ::CheckDlgButton(h, IDC_CRUISE_BASELINE_NO, BST_CHECKED);
                           ::SetDlgItemTextW(h, IDC_CRUISE_PRESSURE, L"30");
                           SendClicked(h, IDOK);
                       }}));
    EXPECT_EQ(1, m_pScreen->AskCruiseConditions());
    EXPECT_EQ(1, m_pScreen->m_CruiseMode);
    EXPECT_TRUE(answerer.programMessages.empty());
    // Cancel Cruise: no cruise.
    answerer.ReplyToDialog(CCruiseDialog::IDD, IDCANCEL);
    EXPECT_EQ(0, m_pScreen->AskCruiseConditions());
    m_pScreen->m_CruiseMode = 0;
}

// Answering No to the clear question leaves both slots' counts and the ring calibration untouched.
// Answering Yes clears slot 0 and slot 1 alike, loads the calibration of current ring 2, turns the
// live readings on, and disables Next.
TEST_F(TestScreenControls, ClearAsksFirst)
{
    Open();
    FillKnownPoints(*m_pScreen);
    CFanCalibrationDialog& cal = *m_pView->m_pFanCalibration;
    m_pScreen->m_CurrentRing[0] = 2;
    // -1 is set as a marker here: the calibration value changes only when Clear loads the ring's
    // calibration.
    cal.m_dSelC = -1.0;
    m_answerer.ReplyToProgramMessage(IDS_CLEAR_CURRENT_TEST_DATA, IDNO);
    m_pScreen->OnClear();
    EXPECT_EQ(8, m_pScreen->m_StationCount[0]);
    EXPECT_EQ(4, m_pScreen->m_StationCount[1]);
    EXPECT_DOUBLE_EQ(-1.0, cal.m_dSelC);
    EXPECT_EQ(105, m_answerer.programMessages[0].nHelpTopic);

    m_answerer.ReplyToProgramMessage(IDS_CLEAR_CURRENT_TEST_DATA, IDYES);
    g_bLiveReadings = 0;
    m_pScreen->OnClear();
    EXPECT_EQ(0, m_pScreen->m_StationCount[0]);
    EXPECT_EQ(0, m_pScreen->m_CompletedTests[1]);
    EXPECT_NE(-1.0, cal.m_dSelC);
    EXPECT_EQ(1, g_bLiveReadings);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_TG_NEXT)));
}

TEST_F(TestScreenControls, NextPreviousOkCancelLeaveTheScreen)
{
    Open();
    // Requests left from opening the screen are drained, so each pass sees only the request of its
    // own command.
    TakeRequests();
    struct Case {
        wchar_t chMethod;
        void (CTestGraph1::*pCommand)();
        LPARAM nAction;
        double dSpeedAfter;
    } cases[] = {
        {L'A', &CTestGraph1::OnNext, 3, 0.0},     {L'A', &CTestGraph1::OnPrevious, 4, 0.0},
        {L'S', &CTestGraph1::OnNext, 3, 2500.0},  {L'S', &CTestGraph1::OnPrevious, 4, 2500.0},
        {L'A', &CTestGraph1::OnOK, 1, 0.0},       {L'A', &CTestGraph1::OnCancel, 2, 0.0},
        {L'S', &CTestGraph1::OnCancel, 2, 2500.0},
    };
    // Each command runs directly through a member pointer. The test view has no window, so no
    // request may appear. Method 'S' keeps the fan speed of 2500, and 'A' sets it to 0 on every
    // command. nAction serves only as a label in the failure output.
    for (const Case& c : cases) {
        m_pView->m_pSettings->m_chMethodLetter[0] = c.chMethod;
        m_pScreen->m_FanSpeed = 2500.0;
        (m_pScreen->*c.pCommand)();
        // The test view has no window to post the page request to.
        EXPECT_TRUE(TakeRequests().empty()) << c.nAction;
        EXPECT_DOUBLE_EQ(c.dSpeedAfter, m_pScreen->m_FanSpeed) << static_cast<char>(c.chMethod) << c.nAction;
    }
}

// On the running program, whose view has a window: each way off the screen
// asks the view for its page with the screen's id, leaves the live readings
// off (OK and Cancel set them again), and stops the fan outside method 'S'.
class TestScreenInProgram : public ProgramTest {
protected:
    // StartProgram runs the whole program, whose view has a real window, so page requests are
    // actually posted. Link I/O is disabled only after the program has started.
    void SetUp() override
    {
        m_nSavedDirection = g_nCurrentDirection;
        m_bSavedLive = g_bLiveReadings;
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        g_nCurrentDirection = 0;
        m_pView->m_pLink[0]->m_bIoDisabled = 1;
    }
    void TearDown() override
    {
        // The screen is looked up through the view only when the view exists, because StartProgram
        // may have failed before setting it.
        CTestGraph1* pScreen = m_pView != nullptr ? m_pView->m_pTestGraph : nullptr;
        if (pScreen != nullptr && pScreen->GetSafeHwnd() != nullptr)
            pScreen->DestroyWindow();
        CloseProgram();
        // g_pView is cleared after CloseProgram, so the pointer does not outlive the closed
        // program.
        g_pView = nullptr;
        g_nCurrentDirection = m_nSavedDirection;
        g_bLiveReadings = m_bSavedLive;
    }
    int m_nSavedDirection = 0;
    int m_bSavedLive = 0;
};

// Each click is sent as WM_COMMAND with BN_CLICKED and the button's own window as lParam, as a
// real click would be. It must produce exactly one request, with the screen's IDD as wParam and
// the case's action as lParam. The live readings end up 0 after Next and Previous and 1 after OK
// and Cancel, and only 'S' keeps the fan at 2500.
TEST_F(TestScreenInProgram, EveryWayOffTheScreenAsksTheViewForItsPage)
{
    CTestGraph1& s = *m_pView->m_pTestGraph;
    struct Case {
        wchar_t chMethod;
        int nButton;
        LPARAM nAction;
        int bLiveAfter;
        double dSpeedAfter;
    } cases[] = {
        {L'A', IDC_TG_NEXT, CSimbrel1View::kPageNext, 0, 0.0},
        {L'A', IDC_TG_PREVIOUS, CSimbrel1View::kPagePrevious, 0, 0.0},
        {L'S', IDC_TG_NEXT, CSimbrel1View::kPageNext, 0, 2500.0},
        {L'S', IDC_TG_PREVIOUS, CSimbrel1View::kPagePrevious, 0, 2500.0},
        {L'M', IDC_TG_NEXT, CSimbrel1View::kPageNext, 0, 0.0},
        {L'A', IDOK, CSimbrel1View::kPageOK, 1, 0.0},
        {L'A', IDCANCEL, CSimbrel1View::kPageCancel, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(c.chMethod) << " button " << c.nButton);
        m_pView->m_pSettings->m_chMethodLetter[0] = c.chMethod;
        ASSERT_NE(0, s.ShowTestGraph());
        // Requests posted while the screen opens are pumped away before the click, so exactly one
        // request is expected afterwards.
        PumpCollectingRequests();
        s.m_FanSpeed = 2500.0;
        g_bLiveReadings = 1;
        ::SendMessageW(s.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(c.nButton, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(s.GetSafeHwnd(), c.nButton)));
        const auto requests = PumpCollectingRequests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ(static_cast<WPARAM>(CTestGraph1::IDD), requests[0].first);
        EXPECT_EQ(c.nAction, requests[0].second);
        EXPECT_EQ(c.bLiveAfter, g_bLiveReadings);
        EXPECT_DOUBLE_EQ(c.dSpeedAfter, s.m_FanSpeed);
        s.DestroyWindow();
    }
}

// With no data, Next is disabled when the screen opens. Once both slots hold points,
// RefreshControls must enable Next, the results label, Clear and Edit Environmental Data, matching
// the kBoth idle row of the plan table.
TEST_F(TestScreenControls, RefreshingTheControlsFollowsTheData)
{
    Open();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_TG_NEXT)));
    FillKnownPoints(*m_pScreen);
    m_pScreen->RefreshControls();
    for (int nID : {IDC_TG_NEXT, IDC_TG_TO_RESULTS_LABEL, IDC_TG_CLEAR, IDC_TG_EDIT_ENVIRONMENT})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_hWnd, nID))) << nID;
}

// During a run, Esc pauses when pausing is enabled and otherwise requests a stop. Enter neither
// leaves the screen nor stops the fan: no request is posted, the speed stays 3000 and the window
// remains. Enter also posts no request while a start or a baseline is under way.
TEST_F(TestScreenControls, EnterAndEscDuringARunKeepTheScreen)
{
    Open();
    TakeRequests();
    m_pScreen->m_bTestRunning = 1;
    m_pScreen->m_FanSpeed = 3000.0;
    m_pScreen->m_bPauseEnabled = 1;
    // Where a run puts the focus (Esc on the ring list is the list's own).
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_TG_FAN_SLIDER));
    m_pScreen->OnCancel();
    EXPECT_EQ(1, m_pScreen->m_bPauseRequest);
    EXPECT_EQ(0, m_pScreen->m_bStopPending);
    m_pScreen->m_bPauseRequest = 0;
    m_pScreen->m_bPauseEnabled = 0;
    m_pScreen->OnCancel();
    EXPECT_EQ(1, m_pScreen->m_bStopPending);
    EXPECT_EQ(1, m_pScreen->m_bUserStop);
    m_pScreen->OnOK();
    EXPECT_TRUE(TakeRequests().empty());
    EXPECT_DOUBLE_EQ(3000.0, m_pScreen->m_FanSpeed);
    EXPECT_NE(nullptr, m_pScreen->GetSafeHwnd());
    // Also while a start or its baseline runs.
    m_pScreen->m_bTestRunning = 0;
    m_pScreen->m_bStopPending = 0;
    m_pScreen->m_bTestStarting = 1;
    m_pScreen->OnOK();
    m_pScreen->m_bTestStarting = 0;
    m_pScreen->m_bBaselineRunning = 1;
    m_pScreen->OnOK();
    m_pScreen->m_bBaselineRunning = 0;
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(TestScreenControls, RingListDuringARunIdleAndUnchanged)
{
    Open();
    CFanCalibrationDialog& cal = *m_pView->m_pFanCalibration;
    // The current ring starts at 1, so choosing entry 3 is a real change and a calibration load.
    // Choosing 3 again afterwards is not a change.
    m_pScreen->m_CurrentRing[0] = 1;
    // Idle: the calibration of the chosen ring.
    cal.m_dSelC = -1.0;
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TG_RING_LIST), CB_SETCURSEL, 3, 0);
    // While idle, closing the list applies the choice at once: the current ring becomes 3 and the
    // operator request stays at -1.
    m_pScreen->OnRingCloseUp();
    EXPECT_EQ(3, m_pScreen->m_CurrentRing[0]);
    EXPECT_EQ(-1, m_pScreen->m_nOperatorRingRequest);
    EXPECT_NE(-1.0, cal.m_dSelC);
    // The ring installed already: nothing changes.
    cal.m_dSelC = -1.0;
    m_pScreen->OnRingCloseUp();
    EXPECT_DOUBLE_EQ(-1.0, cal.m_dSelC);
    EXPECT_EQ(-1, m_pScreen->m_nOperatorRingRequest);
    // During a run: the run prompts for the change.
    m_pScreen->m_bTestRunning = 1;
    m_pScreen->m_bRingListDropped = 1;
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TG_RING_LIST), CB_SETCURSEL, 2, 0);
    m_pScreen->OnRingCloseUp();
    m_pScreen->m_bTestRunning = 0;
    EXPECT_EQ(2, m_pScreen->m_nOperatorRingRequest);
    EXPECT_EQ(0, m_pScreen->m_bRingListDropped);
    m_pScreen->m_nOperatorRingRequest = -1;
}

// The line-left and line-right scroll codes must send no fan command. A thumb position sends
// exactly one command and sets the fan speed to the slider position of 1200, which lies within the
// range set to a maximum of 16127.
TEST_F(TestScreenControls, SliderIgnoresTheOneLineCodes)
{
    Open();
    m_pView->m_pLink[0]->m_bIdentified = 1;
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TG_FAN_SLIDER), TBM_SETRANGEMAX, TRUE, 16127);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TG_FAN_SLIDER), TBM_SETPOS, TRUE, 1200);
    const int nSent = m_pScreen->m_nFanCommandsSent;
    m_pScreen->OnHScroll(SB_LINELEFT);
    m_pScreen->OnHScroll(SB_LINERIGHT);
    EXPECT_EQ(nSent, m_pScreen->m_nFanCommandsSent);
    m_pScreen->OnHScroll(SB_THUMBPOSITION);
    EXPECT_EQ(nSent + 1, m_pScreen->m_nFanCommandsSent);
    EXPECT_DOUBLE_EQ(1200.0, m_pScreen->m_FanSpeed);
    m_pView->m_pLink[0]->m_bIdentified = 0;
}

TEST_F(TestScreenControls, FivePointsUnderAClickOfferTheFirstFour)
{
    FillKnownPoints(*m_pScreen);
    // The point (15, 15) lies inside every marker. Five points qualify: entries 1 to 3 of slot 0's
    // first test and entries 1 and 2 of slot 1. Only the first four are returned, ordered by slot
    // and then entry, so entry 2 of slot 1 is dropped. The single point of slot 0's second test,
    // at entry 6, is not among them.
    const std::vector<CTestGraph1::CPointHit> hits = m_pScreen->FindPointsAt(CPoint(15, 15));
    ASSERT_EQ(4u, hits.size());
    const int expected[4][3] = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 0, 1}};
    for (int r = 0; r < 4; ++r) {
        // In each hit, d is the slot, t is the test within the slot, and k is the entry index
        // within the slot, not the point's position inside its test.
        EXPECT_EQ(expected[r][0], hits[r].d) << r;
        EXPECT_EQ(expected[r][1], hits[r].t) << r;
        EXPECT_EQ(expected[r][2], hits[r].k) << r;
    }
    // The single point of slot 0's second test is never offered.
    for (int k = 0; k < 8; ++k)
        m_pScreen->m_rcMarker[0][k] = CRect(100, 100, 110, 110);
    m_pScreen->m_rcMarker[0][6] = CRect(200, 200, 210, 210);
    EXPECT_TRUE(m_pScreen->FindPointsAt(CPoint(205, 205)).empty());
    // Outside every marker: nothing.
    EXPECT_TRUE(m_pScreen->FindPointsAt(CPoint(400, 400)).empty());
}

// Deleting slot 0's entry 2 moves the following entries up and lowers the count from 8 to 7. It
// also writes a record at the next index: the point's formatted line with "-1" appended. When the
// last index is already 11, the point is still deleted but no record is written and record 11
// keeps "kept", so at most twelve records are kept.
TEST_F(TestScreenControls, DeletionIsRecordedTwelveTimesOnly)
{
    FillKnownPoints(*m_pScreen);
    m_pScreen->m_LastDeletedIndex[0] = -1;
    // The line is formatted before the deletion, because afterwards index 2 holds what was entry
    // 3.
    const CString strLine = m_pScreen->FormatDataPointLine(0, 2);
    m_pScreen->DeleteSelectedPoint({0, 0, 2});
    EXPECT_EQ(0, m_pScreen->m_LastDeletedIndex[0]);
    EXPECT_EQ(std::wstring((strLine + L"-1").GetString()), m_pScreen->m_DeletedPoints[0][0].GetString());
    EXPECT_EQ(7, m_pScreen->m_StationCount[0]);
    EXPECT_DOUBLE_EQ(30.5, m_pScreen->m_Pavg[0][2]);   // the next point moved up

    FillKnownPoints(*m_pScreen);
    m_pScreen->m_LastDeletedIndex[1] = 11;
    m_pScreen->m_DeletedPoints[1][11] = L"kept";
    m_pScreen->DeleteSelectedPoint({1, 0, 1});
    EXPECT_EQ(11, m_pScreen->m_LastDeletedIndex[1]);
    EXPECT_EQ(std::wstring(L"kept"), m_pScreen->m_DeletedPoints[1][11].GetString());
    EXPECT_EQ(3, m_pScreen->m_StationCount[1]);
    m_pScreen->m_LastDeletedIndex[1] = -1;
}

// A click at (15, 15) opens the selection dialog. Row 1 lists slot 0's entry 1, with target 10.0,
// and row 4 lists slot 1's entry 1, with target 20.0. Choosing row 2 selects slot 0's entry 2,
// whose flow of 200 shows as "200.0". The delete box is checked, the dialog is moved to 250,180
// and accepted. The confirmation question must then appear at that same spot, and Yes deletes the
// point and records it at index 0.
TEST_F(TestScreenControls, ClickSelectsAndDeletesWhereTheDialogWasLeft)
{
    Open();
    FillKnownPoints(*m_pScreen);
    m_pScreen->m_LastDeletedIndex[0] = -1;
    CDialogDriver selection, question;
    std::wstring label0, label3, flow;
    m_answerer.RunDialog(CDataPointSelected::IDD, selection.Run({[&](HWND h) {
                             label0 = ItemText(h, IDC_SELECTED_ROW1);
                             label3 = ItemText(h, IDC_SELECTED_ROW4);
                             SendClicked(h, IDC_SELECTED_ROW2);
                         },
                         [&](HWND h) {
                             flow = ItemText(h, IDC_SELECTED_FLOW);
                             ::CheckDlgButton(h, IDC_SELECTED_DELETE, BST_CHECKED);
                             ::SetWindowPos(h, nullptr, 250, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                             SendClicked(h, IDOK);
                         }}));
    RECT rcQuestion{};
    m_answerer.RunProgramMessage(IDS_ARE_YOU_SURE, question.Run({[&](HWND h) {
                                     ::GetWindowRect(h, &rcQuestion);
                                     // IDOK answers Yes in this question box.
                                     SendClicked(h, IDOK);   // Yes
                                 }}));
    m_pScreen->OnLButtonDown(0, CPoint(15, 15));
    EXPECT_EQ(L"Pressurization Test: 1    Target Pressure: 10.0 Pa", label0);
    EXPECT_EQ(L"Depressurization Test: 1    Target Pressure: 20.0 Pa", label3);
    EXPECT_EQ(L"200.0", flow);
    EXPECT_EQ(250, rcQuestion.left);
    EXPECT_EQ(180, rcQuestion.top);
    EXPECT_EQ(7, m_pScreen->m_StationCount[0]);
    EXPECT_EQ(0, m_pScreen->m_LastDeletedIndex[0]);
    EXPECT_TRUE(m_answerer.AllRepliesUsed());
}

TEST_F(TestScreenControls, NoSelectionWhileARunOrStartIsUnderWay)
{
    Open();
    FillKnownPoints(*m_pScreen);
    // Each of the three flags is set alone for one click and cleared again, so every flag must
    // block the selection on its own: no dialog is opened and no point is deleted.
    for (int* pFlag : {&m_pScreen->m_bTestRunning, &m_pScreen->m_bTestStarting, &m_pScreen->m_bBaselineRunning}) {
        *pFlag = 1;
        m_pScreen->OnLButtonDown(0, CPoint(15, 15));
        *pFlag = 0;
    }
    EXPECT_TRUE(m_answerer.dialogs.empty());
    EXPECT_EQ(8, m_pScreen->m_StationCount[0]);
}

// In a cruise with ring 2 requested, CruiseStep opens the ring change dialog, which is answered
// with 2. The cruise must then request a stop, clear the ring request to -1, and set the fan speed
// to 0. The stop and cruise flags are cleared afterwards, so the fixture ends idle.
TEST_F(TestScreenControls, CruiseRingRequestStopsTheFanAndPrompts)
{
    CTestSettingsDialog& settings = *m_pView->m_pSettings;
    settings.m_dFanStartPercent = 10.0;
    m_pView->m_pLink[0]->m_bGauge = 1;
    m_pScreen->m_CruiseMode = 1;
    // Refused: the cruise stops.
    m_pScreen->m_nOperatorRingRequest = 2;
    m_pScreen->m_FanSpeed = 4000.0;
    m_answerer.ReplyToDialog(CChangeRingDialog::IDD, 2);
    m_pScreen->CruiseStep();
    EXPECT_EQ(1, m_pScreen->m_bStopPending);
    EXPECT_EQ(-1, m_pScreen->m_nOperatorRingRequest);
    EXPECT_DOUBLE_EQ(0.0, m_pScreen->m_FanSpeed);
    m_pScreen->m_bStopPending = 0;
    m_pScreen->m_CruiseMode = 0;
    EXPECT_TRUE(m_answerer.AllRepliesUsed());
}

}  // namespace
