// Whole automated tests against the serial gauge simulator's building and
// fan: the view's timer runs the steps from the first to the last target, a
// technician answers every prompt and installs the rings asked for, and the
// stored test must carry the simulated building's law. Then the faults and
// stops a technician meets, and a cruise held against the same building.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "calc/QarMathFunctions.h"
#include "comm/ComPortSelectDialog.h"
#include "comm/QarCommunications.h"
#include "framework/UiAnswerer.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/TemperatureAndAltitudeEntry.h"
#include "pages/TemperatureAndBarometricPressure.h"
#include "pages/TemperatureEntryDialog.h"
#include "res/resource.h"
#include "testrun/CruiseDialogs.h"
#include "testrun/PauseDialogs.h"
#include "testrun/RingDialogs.h"
#include "testrun/TestGraph1.h"
#include "tests/support/CommTestSupport.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/testrun/RunTestSupport.h"

namespace {

// A run of the simulated building takes 15 to 60 s; the fluctuation time-out
// (120 s) would end one that never settles well before this.
constexpr double kRunLimitMs = 180000.0;

std::wstring ItemText(CTestGraph1& s, int nID)
{
    wchar_t szText[64] = {};
    ::GetDlgItemTextW(s.GetSafeHwnd(), nID, szText, 64);
    return szText;
}

class TestRunGauge : public WholeRunTest {
public:
    TestRunGauge() : WholeRunTest(L"test-run-gauge") {}
    void SetUp() override
    {
        WholeRunTest::SetUp();
        CSimbrel1View& view = View();
        view.m_pSettings->m_chStandardLetter = L'C';
        view.m_pTemperature->m_strIndoorTemp = L"20";
        view.m_pTemperature->m_strOutdoorTemp = L"20";
    }
    void CloseLink()
    {
        // A gauge job that outlived its wait (an auto-zero that never
        // completed) still reads the port: the next connection waits for it.
        EXPECT_TRUE(m_pStore->m_WorkerGroup.WaitForStragglers(30000));
        DisconnectLink(View());
        m_gauge.Stop();
    }

    int TargetCount(int d) const
    {
        int n = 0;
        while (n < CTestGraph1::kMaxTargets && m_pStore->m_Targets[d][n] != 0.0)
            ++n;
        return n;
    }
};

// The prompts of a run without the ring dialogs and the 4-second notes.
std::vector<UINT> Prompts(const std::vector<UINT>& shown)
{
    std::vector<UINT> prompts;
    for (UINT id : shown) {
        if (id != CChangeRingDialog::IDD && id != IDS_CANNOT_REACH_TARGET_RING && id != IDS_CANNOT_REACH_TARGET_OPEN)
            prompts.push_back(id);
    }
    return prompts;
}

// Whole runs, one per standard, in both directions and one with a ring
// change. The program's clock runs five times faster than real time, so the
// European 30-second baselines and the ASTM stations of more than 10 s cost
// seconds, on the production code path.
TEST_F(TestRunGauge, AutomatedRunsFromTheFirstToTheLastTarget)
{
    constexpr UINT kTempPage = CTemperatureEntryDialog::IDD;
    constexpr UINT kBaroPage = CTemperatureAndBarometricPressure::IDD;
    constexpr UINT kAltitudePage = CTemperatureAndAltitudeEntry::IDD;
    constexpr UINT kRingType = CRingTypeDialog::IDD;
    struct Case {
        const char* name;
        int nStandard;
        wchar_t chLetter;
        int d;
        const char* direction;
        int nStartRing;
        int nTargets;
        std::vector<UINT> prompts;   // without the ring dialogs and the 4-second notes
    } cases[] = {
        {"CGSB pressurization on ring A", 0, L'C', 0, "P", 1, 8,
         {kTempPage, IDS_COVER_FAN_INLET_START, IDS_REMOVE_INLET_COVER, kRingType, IDS_COVER_FAN_INLET_END}},
        {"CGSB depressurization on ring A", 0, L'C', 1, "D", 1, 8,
         {kTempPage, IDS_COVER_FAN_INLET_START, IDS_REMOVE_INLET_COVER, kRingType, IDS_COVER_FAN_INLET_END}},
        // The open fan cannot measure the flows of this building: the run
        // asks for a ring on the way.
        {"CGSB pressurization from the open fan", 0, L'C', 0, "P", 0, 8,
         {kTempPage, IDS_COVER_FAN_INLET_START, IDS_REMOVE_INLET_COVER, kRingType, IDS_COVER_FAN_INLET_END}},
        // The European baselines show their p(+) and p(-) before and after.
        {"EN 13829 depressurization", 1, L'E', 1, "D", 1, 10,
         {kBaroPage, IDS_COVER_FAN_INLET_START, IDS_BASELINE_RESULT, IDS_REMOVE_INLET_COVER, kRingType,
          IDS_COVER_FAN_INLET_END, IDS_BASELINE_RESULT}},
        {"ISO 9972 pressurization", 3, L'I', 0, "P", 1, 10,
         {kBaroPage, IDS_COVER_FAN_INLET_START, IDS_BASELINE_RESULT, IDS_REMOVE_INLET_COVER, kRingType,
          IDS_COVER_FAN_INLET_END, IDS_BASELINE_RESULT}},
        // ASTM E779 asks for the post-test temperatures after the closing
        // baseline.
        {"ASTM E779 pressurization", 2, L'A', 0, "P", 1, 10,
         {kAltitudePage, IDS_COVER_FAN_INLET_START, IDS_REMOVE_INLET_COVER, kRingType, IDS_COVER_FAN_INLET_END,
          kAltitudePage}},
    };
    CScaledClock clock(5);
    CScopedProgramClock scopedClock(clock);
    CTestSettingsDialog& settings = *View().m_pSettings;
    View().m_pBuildingInfo->m_strHeight = L"5";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLink();
        g_nCurrentDirection = c.d;
        settings.m_nStandard = c.nStandard;
        settings.m_chStandardLetter = c.chLetter;
        m_pStore->ClearAllTestData();
        m_pStore->m_CurrentRing[c.d] = c.nStartRing;
        ConnectPlant(c.direction, c.nStartRing);
        CTestGraph1& s = *m_pStore;
        CTechnician technician(m_gauge, View());
        CScopedAnswerer scoped(technician);

        // The first run on the shown screen, photographed at its third station.
        const bool bShown = &c == &cases[0];
        bool bPhotographed = false;
        if (bShown) {
            ASSERT_NE(0, s.ShowTestGraph());
            // Pause and Sample are not offered before any run, from the
            // screen's first paint; a click that reaches them all the same
            // (queued before they were greyed) carries into none.
            for (int nButton : {IDC_TG_PAUSE, IDC_TG_SAMPLE}) {
                const HWND hButton = ::GetDlgItem(s.GetSafeHwnd(), nButton);
                ASSERT_FALSE(::IsWindowEnabled(hButton)) << nButton;
                ::SendMessageW(s.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                               reinterpret_cast<LPARAM>(hButton));
            }
        }
        ASSERT_EQ(1, s.StartTest());
        ASSERT_EQ(1, s.m_bTestRunning);
        const bool bEnded = RunToTheEnd(kRunLimitMs, [&]() {
            if (bShown && !bPhotographed && s.m_nPointIndex == 2 && s.m_bSamplingDisplay && s.m_nSampleCount >= 3) {
                bPhotographed = true;
                SaveScreenshot(s.GetSafeHwnd(), L"test-screen-third-station.png");
            }
        });
        if (bShown) {
            EXPECT_TRUE(bPhotographed);
            s.DestroyWindow();
        }
        ASSERT_TRUE(bEnded) << "still running: " << RunState();

        EXPECT_EQ(c.prompts, Prompts(technician.shown));
        if (c.nStartRing == 0) {
            ASSERT_FALSE(technician.rings.empty()) << "no ring change";
            EXPECT_EQ(technician.rings.back(), s.m_CurrentRing[c.d]);
        }

        // One point per target between two markers; one completed test.
        const int d = c.d;
        EXPECT_EQ(1, s.m_CompletedTests[d]);
        const int nTargets = TargetCount(d);
        ASSERT_EQ(c.nTargets, nTargets);
        ASSERT_EQ(nTargets + 2, s.m_StationCount[d]);
        EXPECT_EQ(-1, s.m_Ring[d][0]);
        EXPECT_EQ(-1, s.m_Ring[d][nTargets + 1]);
        const double dSign = d == 0 ? 1.0 : -1.0;
        for (int k = 1; k <= nTargets; ++k) {
            EXPECT_NE(-1, s.m_Ring[d][k]) << k;
            EXPECT_DOUBLE_EQ(s.m_Targets[d][k - 1], s.m_TargetP[d][k]) << k;
            EXPECT_NEAR(s.m_Targets[d][k - 1], dSign * (s.m_Pavg[d][k] - s.m_Pavg[d][0]), 3.0) << k;
        }
        // Baselines of a building at 0 Pa with 0.2 Pa of noise; the
        // European ones keep the means of each side.
        EXPECT_NEAR(0.0, s.m_Pavg[d][0], 0.3);
        EXPECT_NEAR(0.0, s.m_Pavg[d][nTargets + 1], 0.3);
        if (c.nStandard == 1 || c.nStandard == 3) {
            EXPECT_GT(s.m_TestBaselinePlusPre[d][0], 0.0);
            EXPECT_LT(s.m_TestBaselineMinusPre[d][0], 0.0);
            EXPECT_GT(s.m_TestBaselinePlusPost[d][0], 0.0);
            EXPECT_LT(s.m_TestBaselineMinusPost[d][0], 0.0);
        }

        // The flow factor of the entered environment, by the standard's
        // rule. The density rules take the exponent of the fit before the
        // last one, which the last fit moves by less than 0.03: that shifts
        // the factor by under 1e-3, the standards' rules differ by 1e-2.
        CQarMathFunctions math;
        const double n = s.m_FitN[d];
        const int nUnit = View().m_nTemperatureUnit;
        const double dIn = CSimbrel1View::TextToDouble(technician.indoor);
        const double dOut = CSimbrel1View::TextToDouble(technician.outdoor);
        double dFactor = 1.0, dEnvelope = 0.0;
        if (c.nStandard == 0)
            dFactor = math.TemperatureFlowFactor(nUnit, dIn, dOut, d);
        else if (c.nStandard == 2)
            dFactor = math.DensityViscosityFlowFactor(n, nUnit, View().m_nBuildingUnit, dIn, dOut,
                                                      CSimbrel1View::TextToDouble(technician.altitude), d, dEnvelope);
        else
            dFactor = math.DensityFlowFactor(n, nUnit, dIn, dOut, CSimbrel1View::TextToDouble(technician.baro), d);
        EXPECT_NEAR(dFactor, s.m_FlowFactor[d][0], 1e-3);
        // The fit carries the simulated law. With 0.2 Pa of noise on
        // pressures of 10 to 65 Pa averaged over 5 samples, n stays within
        // 0.03 and C within 10 %.
        EXPECT_NEAR(kBuildingN, s.m_FitN[d], 0.03);
        EXPECT_NEAR(kBuildingC, s.m_FitC[d] / s.m_FlowFactor[d][0], 0.10 * kBuildingC);

        // The fan is left stopped.
        const std::vector<int> log = m_gauge.TakeFanLog();
        if (!log.empty()) {
            EXPECT_EQ(kFanOff, log.back());
        } else {
            ASSERT_FALSE(technician.fanAtShown.empty());
            EXPECT_EQ(kFanOff, technician.fanAtShown.back());
        }
    }
}

// Faults and stops during a run after an earlier test: messages, the fan's
// last command, the entries, and the earlier test as it was.
TEST_F(TestRunGauge, FaultsAndStopsTable)
{
    // When the act comes: at the first or second station once sampling
    // began, right after the first point (before the next station's first
    // sample), when the closing prompt shows, or before the start.
    enum Trigger { kAtSecondStation, kAtFirstStation, kAfterFirstPoint, kAtClosingPrompt, kBeforeStart };
    struct Case {
        const char* name;
        Trigger trigger;
        std::function<void(TestRunGauge&)> act;
        std::map<UINT, std::vector<INT_PTR>> answers;
        INT_PTR pauseResult;
        std::vector<UINT> questions;   // shown after the run started, in order
        int nCompleted;                // tests in the slot afterwards
        int nPoints;                   // points of the new test when kept (-1 every target)
        bool bFanAnswers;              // the link still answers at the end
        std::function<void(TestRunGauge&)> then = nullptr;   // on every tick after the act
    };
    auto stop = [](TestRunGauge& t) { t.m_pStore->OnStartTest(); };
    auto pause = [](TestRunGauge& t) { t.m_pStore->m_bPauseRequest = 1; };
    auto lose = [](TestRunGauge& t) { t.m_gauge.Control("plant fault silent"); };
    auto fault = [](const char* kind) {
        return [kind](TestRunGauge& t) { t.m_gauge.Control(std::string("plant fault ") + kind); };
    };
    // The Sample button once the fan pressure reads below 0.2 Pa.
    auto sampleWhenNoFanPressure = [](TestRunGauge& t) {
        if (t.m_pStore->m_dFan < 0.2)
            t.m_pStore->m_bSampleRequest = 1;
    };
    // A building so leaky that the fan never raises its pressure.
    auto leaky = [](TestRunGauge& t) { t.m_gauge.Control("plant cb 1000000"); };
    const Case cases[] = {
        // A run the gauge ends is told of. A gauge that takes no stop
        // either: the technician is told first that the fan may still be
        // running.
        {"gauge lost at a station", kAtSecondStation, lose, {}, 0, {IDS_FAN_MAY_BE_RUNNING, IDS_COMMUNICATION_LOST},
         1, 0, false},
        {"building channel over range", kAtSecondStation, fault("overrange"), {}, 0, {IDS_COMMUNICATION_LOST}, 1, 0,
         true},
        {"auto-zero failing at the first sample", kAfterFirstPoint, fault("zerofail"), {}, 0,
         {IDS_COMMUNICATION_LOST}, 1, 0, true},
        {"no fan pressure at a sample request (4026)", kAtSecondStation, fault("wrongsign"), {}, 0,
         {IDS_NO_FAN_PRESSURE}, 1, 0, true, sampleWhenNoFanPressure},
        {"no building pressure (4041)", kBeforeStart, leaky, {}, 0, {IDS_NO_BUILDING_PRESSURE}, 1, 0, true},
        {"stop in the first station", kAtFirstStation, stop, {{IDS_END_TESTING_QUESTION, {kAnswerYes}}}, 0,
         {IDS_END_TESTING_QUESTION}, 1, 0, true},
        {"stop, then No: the test goes on", kAtSecondStation, stop, {{IDS_END_TESTING_QUESTION, {kAnswerNo}}}, 0,
         {IDS_END_TESTING_QUESTION, IDS_COVER_FAN_INLET_END}, 2, -1, true},
        {"stop after points, kept", kAtSecondStation, stop,
         {{IDS_END_TESTING_QUESTION, {kAnswerYes}}, {IDS_RETAIN_TEST_DATA, {kAnswerYes}}}, 0,
         {IDS_END_TESTING_QUESTION, IDS_RETAIN_TEST_DATA, IDS_COVER_FAN_INLET_END}, 2, 1, true},
        {"stop after points, dropped", kAtSecondStation, stop,
         {{IDS_END_TESTING_QUESTION, {kAnswerYes}}, {IDS_RETAIN_TEST_DATA, {kAnswerNo}}}, 0,
         {IDS_END_TESTING_QUESTION, IDS_RETAIN_TEST_DATA}, 1, 0, true},
        {"pause, then Proceed", kAtSecondStation, pause, {}, CTestPauseDialog::kResultProceed,
         {CTestPauseDialog::IDD, IDS_COVER_FAN_INLET_END}, 2, -1, true},
        {"pause, then Stop Test", kAtSecondStation, pause,
         {{IDS_END_TESTING_QUESTION, {kAnswerYes}}, {IDS_RETAIN_TEST_DATA, {kAnswerNo}}},
         CTestPauseDialog::kResultStop, {CTestPauseDialog::IDD, IDS_END_TESTING_QUESTION, IDS_RETAIN_TEST_DATA}, 1,
         0, true},
        // The closing baseline cannot be measured: the test is closed with a
        // baseline of 0 and keeps its stations, never left open, and the
        // program says the gauge is lost.
        {"gauge lost in the closing baseline", kAtClosingPrompt, lose, {}, 0,
         {IDS_COVER_FAN_INLET_END, IDS_COMMUNICATION_LOST}, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLink();
        g_nCurrentDirection = 0;
        m_pStore->ClearAllTestData();
        m_pStore->m_CurrentRing[0] = 1;
        ConnectPlant("P");
        AddEarlierTest();
        CTestGraph1& s = *m_pStore;
        CTechnician technician(m_gauge, View());
        technician.answers = c.answers;
        technician.pauseResult = c.pauseResult;
        bool bDone = false;
        if (c.trigger == kAtClosingPrompt) {
            technician.onShown = [&](UINT id) {
                if (id == IDS_COVER_FAN_INLET_END && !bDone) {
                    bDone = true;
                    c.act(*this);
                }
            };
        } else if (c.trigger == kBeforeStart) {
            bDone = true;
            c.act(*this);
        }
        CScopedAnswerer scoped(technician);

        ASSERT_EQ(1, s.StartTest());
        const size_t nStartPrompts = technician.shown.size();
        const int nStation = c.trigger == kAtFirstStation ? 0 : 1;
        const bool bInTime = RunToTheEnd(kRunLimitMs, [&]() {
            if (bDone) {
                if (c.then)
                    c.then(*this);
                return;
            }
            const bool bSampling = s.m_nPointIndex == nStation && s.m_bSettled && s.m_nSampleCount >= 1;
            if ((c.trigger == kAtFirstStation || c.trigger == kAtSecondStation) && bSampling) {
                bDone = true;
                c.act(*this);
            } else if (c.trigger == kAfterFirstPoint && s.m_nPointIndex == 1 && !s.m_bSettled) {
                bDone = true;
                c.act(*this);
            }
        });
        ASSERT_TRUE(bInTime) << "still running: " << RunState();
        EXPECT_TRUE(bDone);

        std::vector<UINT> after(technician.shown.begin() + static_cast<std::ptrdiff_t>(nStartPrompts),
                                technician.shown.end());
        EXPECT_EQ(c.questions, Prompts(after));
        // The fan was stopped before every question.
        for (size_t i = nStartPrompts; i < technician.shown.size(); ++i) {
            if (technician.shown[i] == IDS_END_TESTING_QUESTION || technician.shown[i] == CTestPauseDialog::IDD) {
                EXPECT_EQ(kFanOff, technician.fanAtShown[i]) << "at " << technician.shown[i];
            }
        }
        if (c.bFanAnswers) {
            const std::vector<int> log = m_gauge.TakeFanLog();
            if (!log.empty()) {
                EXPECT_EQ(kFanOff, log.back());
            }
        }

        // Never an unclosed test: the entries are whole tests.
        EXPECT_EQ(0, s.m_bTestRunning);
        EXPECT_EQ(c.nCompleted, s.m_CompletedTests[0]);
        s.IndexTestGroups();
        int nEntries = 0;
        for (int t = 0; t < s.m_CompletedTests[0]; ++t)
            nEntries += s.m_TestRowCount[0][t];
        EXPECT_EQ(s.m_StationCount[0], nEntries);
        EXPECT_EQ(4, s.m_TestRowCount[0][0]);
        if (c.nCompleted == 2) {
            EXPECT_EQ((c.nPoints < 0 ? TargetCount(0) : c.nPoints) + 2, s.m_TestRowCount[0][1]);
        }
        EXPECT_EQ(m_strEarlier, EarlierText());
    }
}

// Cruises held against the simulated building: the pressure held in both
// directions with the gain never above 20, a ring chosen meanwhile, a stop
// answered No and then Yes, and the store untouched.
TEST_F(TestRunGauge, CruiseHoldsThePressureAndStopsTheFanAtEveryQuestion)
{
    struct Case {
        const char* name;
        int d;
        const char* direction;
        int nBaseline;   // 1 measures a baseline (mode 2)
    } cases[] = {
        {"pressurization without baseline", 0, "P", 0},
        {"depressurization with baseline", 1, "D", 1},
    };
    constexpr double kCruise = 30.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLink();
        g_nCurrentDirection = c.d;
        m_pStore->ClearAllTestData();
        m_pStore->m_CurrentRing[c.d] = 1;
        ConnectPlant(c.direction);
        AddEarlierTest();
        CTestGraph1& s = *m_pStore;
        const std::wstring before[2] = {s.WriteTestData(0, L"P_").GetString(), s.WriteTestData(1, L"D_").GetString()};
        CTechnician technician(m_gauge, View());
        technician.cruiseBaseline = c.nBaseline;
        technician.cruisePressure = kCruise;
        technician.answers[IDS_END_CRUISING_QUESTION] = {kAnswerNo, kAnswerYes};
        CScopedAnswerer scoped(technician);

        const bool bShown = &c == &cases[0];
        if (bShown) {
            ASSERT_NE(0, s.ShowTestGraph());
        }
        s.OnCruise();
        ASSERT_EQ(1, s.m_bTestRunning);
        EXPECT_EQ(c.nBaseline == 1 ? 2 : 1, s.m_CruiseMode);
        const std::vector<UINT> starts =
            c.nBaseline == 1
                ? std::vector<UINT>{CCruiseDialog::IDD, IDS_COVER_FAN_INLET_START, IDS_REMOVE_INLET_COVER,
                                    CRingTypeDialog::IDD}
                : std::vector<UINT>{CCruiseDialog::IDD, CRingTypeDialog::IDD};
        EXPECT_EQ(starts, technician.shown);
        const double dSign = c.d == 0 ? 1.0 : -1.0;

        // Held: the mean of the last 50 of 200 steps within 2 Pa of the cruise
        // pressure (a step takes about 0.1 s against the simulator).
        auto hold = [&](int nTicks) {
            double dMaxGain = 0.0, dSum = 0.0;
            int n = 0;
            for (int i = 0; i < nTicks && s.m_bTestRunning; ++i) {
                View().OnTimer(1);
                dMaxGain = std::max(dMaxGain, s.m_dGain);
                if (i >= nTicks - 50) {
                    dSum += s.m_dBuilding - s.m_dBaseline;
                    ++n;
                }
            }
            EXPECT_LE(dMaxGain, 20.0);
            ASSERT_GT(n, 0);
            EXPECT_NEAR(dSign * kCruise, dSum / n, 2.0);
        };
        hold(200);
        EXPECT_EQ(c.d == 0 ? 4 : 0, s.m_StationCount[c.d]) << "a cruise stores no entry";
        if (bShown) {
            EXPECT_EQ(L"Stop Cruise", ItemText(s, IDC_TG_CRUISE));
            for (int nID : {IDC_TG_START, IDC_TG_NEXT, IDC_TG_TO_RESULTS_LABEL, IDC_TG_PREVIOUS, IDC_TG_CLEAR})
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(s.GetSafeHwnd(), nID))) << nID;
            SaveScreenshot(s.GetSafeHwnd(), L"test-screen-cruise.png");
        }

        // A ring chosen during the cruise: the fan stops for the prompt and
        // starts again at the start percentage.
        // Shown, the choice is the list's own (the close-up reads it back).
        if (bShown)
            ::SendDlgItemMessageW(s.GetSafeHwnd(), IDC_TG_RING_LIST, CB_SETCURSEL, 2, 0);
        else
            s.m_nRingIndex = 2;
        s.OnRingCloseUp();
        for (int i = 0; i < 50 && technician.rings.empty(); ++i)
            View().OnTimer(1);
        ASSERT_FALSE(technician.rings.empty());
        EXPECT_EQ(2, technician.rings.back());
        EXPECT_EQ(kFanOff, technician.fanAtShown.back());
        EXPECT_EQ(2, s.m_CurrentRing[c.d]);
        hold(200);

        // Stop: No goes on at the speed before the stop, Yes ends.
        const double dSpeed = s.m_FanSpeed;
        const size_t nShown = technician.shown.size();
        s.OnCruise();
        for (int i = 0; i < 50 && technician.shown.size() == nShown; ++i)
            View().OnTimer(1);
        EXPECT_EQ(IDS_END_CRUISING_QUESTION, technician.shown.back());
        EXPECT_EQ(kFanOff, technician.fanAtShown.back());
        EXPECT_EQ(1, s.m_bTestRunning);
        EXPECT_NEAR(dSpeed, s.m_FanSpeed, 1e-9);
        // The fan runs again after No: the gauge is sent a speed, not the stop.
        View().OnTimer(1);
        const std::vector<int> resumed = m_gauge.TakeFanLog();
        ASSERT_FALSE(resumed.empty());
        EXPECT_NE(kFanOff, resumed.front());
        s.OnCruise();
        ASSERT_TRUE(RunToTheEnd(20000));
        EXPECT_EQ(IDS_END_CRUISING_QUESTION, technician.shown.back());
        EXPECT_EQ(0, s.m_CruiseMode);
        for (UINT id : technician.shown)
            EXPECT_NE(IDS_RETAIN_TEST_DATA, id);
        // Every prompt after the conditions found the fan stopped.
        ASSERT_EQ(technician.shown.size(), technician.fanAtShown.size());
        for (size_t i = 1; i < technician.fanAtShown.size(); ++i)
            EXPECT_EQ(kFanOff, technician.fanAtShown[i]) << "prompt " << technician.shown[i];
        const std::vector<int> log = m_gauge.TakeFanLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(kFanOff, log.back());
        if (bShown)
            s.DestroyWindow();
        EXPECT_EQ(before[0], std::wstring(s.WriteTestData(0, L"P_").GetString()));
        EXPECT_EQ(before[1], std::wstring(s.WriteTestData(1, L"D_").GetString()));
    }
}

// Prints the cost of the view's 10 ms tick while the screen is shown and
// nothing runs, the wait for the worker threads left out, as a share of the
// period. It fails on no figure: the machine's load decides them.
TEST_F(TestRunGauge, BenchmarkIdleTickThroughTheViewTimer)
{
    ConnectPlant("P");
    CTestGraph1& s = *m_pStore;
    ASSERT_NE(0, s.ShowTestGraph());
    ::RedrawWindow(s.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    View().m_nTickCount = 0;
    constexpr int kCalls = 1500;
    std::vector<double> readingTicks, displayTicks, otherTicks;
    CStopwatch cadence;
    for (int k = 0; k < kCalls; ++k) {
        while (cadence.ElapsedMs() < 10.0 * k) {
        }
        const long long nWatch = s.m_nDisplayWatchMs;
        s.m_dLastReadWaitMs = -1.0;
        CStopwatch watch;
        View().OnTimer(1);
        double dMs = watch.ElapsedMs();
        if (s.m_dLastReadWaitMs >= 0.0) {
            dMs -= s.m_dLastReadWaitMs;
            (s.m_nDisplayWatchMs != nWatch ? displayTicks : readingTicks).push_back(dMs);
        } else {
            otherTicks.push_back(dMs);
        }
        DrainMessages();
    }
    s.DestroyWindow();
    ASSERT_FALSE(readingTicks.empty());
    auto share = [](std::vector<double>& v, size_t nPercent) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * nPercent / 100)] / 10.0;
    };
    const size_t nReading = readingTicks.size(), nDisplay = displayTicks.size(), nOther = otherTicks.size();
    const double dMedian = share(readingTicks, 50), d99 = share(readingTicks, 99);
    const double dDisplay = share(displayTicks, 50), dOther = share(otherTicks, 50);
    std::printf("[ BENCH    ] OnTimer idle over %d ticks at 10 ms, share of the period (worker wait left out): "
                "reading ticks (%zu) median %.3f, 99th percentile %.3f; display ticks (%zu) median %.3f; "
                "ticks without a reading (%zu) median %.3f; goal below 0.1\n",
                kCalls, nReading, dMedian, d99, nDisplay, dDisplay, nOther, dOther);
}

// A technician's gauge taken into use by the program itself, as a new user
// meets it: the gauge's port chosen in Device Connection, then either the
// view's timer on the shown screen (its channel check) or the Start button
// (its device check) identifies the gauge and allocates its channels. Live
// readings, the slider over the gauge's whole fan range, and a whole test
// from the first to the last target follow, with nothing set by hand.
TEST_F(TestRunGauge, AGaugeChosenInDeviceConnectionIsTakenIntoUseAndRunsATest)
{
    enum Path { kViewTimer, kStartButton };
    CScaledClock clock(5);
    CScopedProgramClock scopedClock(clock);
    CTestGraph1& s = *m_pStore;
    for (Path path : {kViewTimer, kStartButton}) {
        SCOPED_TRACE(path == kViewTimer ? "the view's timer" : "the Start button");
        CloseLink();
        View().DisconnectAllDevices();
        View().m_nComPort[0] = 0;
        s.ClearAllTestData();
        s.m_CurrentRing[0] = 1;
        ASSERT_NO_FATAL_FAILURE(StartPlant("P"));
        ASSERT_EQ(0, s.m_DevicesInUse);
        CTechnician technician(m_gauge, View());
        CScopedAnswerer scoped(technician);

        if (path == kViewTimer) {
            ASSERT_NE(0, s.ShowTestGraph());
            View().OnOptionsDeviceConnection();
            ASSERT_EQ(kLinkPort, View().m_nComPort[0]);
            // Within one round of the tick counter the channel check runs.
            for (int i = 0; i <= 241 && s.m_DevicesInUse == 0; ++i)
                View().OnTimer(1);
            ASSERT_EQ(1, s.m_DevicesInUse);
            EXPECT_EQ(2, s.m_ChannelsInUse);
            ASSERT_TRUE(s.m_bShown);
            const HWND hWnd = s.GetSafeHwnd();
            EXPECT_EQ(L"Idle - Monitoring", ItemText(s, IDC_TG_STATUS));
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWnd, IDC_TG_START)));
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWnd, IDC_TG_CRUISE)));
            // The idle readings fill the readouts within a second of the
            // program's clock.
            CStopwatch watch;
            while (ItemText(s, IDC_TG_BUILDING_PRESSURE).empty() && watch.ElapsedMs() < 10000.0) {
                View().OnTimer(1);
                DrainMessages();
            }
            EXPECT_FALSE(ItemText(s, IDC_TG_BUILDING_PRESSURE).empty());
            EXPECT_FALSE(ItemText(s, IDC_TG_FAN_PRESSURE).empty());
            EXPECT_EQ(16127, ::SendDlgItemMessageW(hWnd, IDC_TG_FAN_SLIDER, TBM_GETRANGEMAX, 0, 0));
        } else {
            // Chosen with the screen closed: nothing is in use until Start.
            View().OnOptionsDeviceConnection();
            ASSERT_EQ(kLinkPort, View().m_nComPort[0]);
            EXPECT_EQ(0, s.m_DevicesInUse);
        }

        s.OnStartTest();
        ASSERT_EQ(1, s.m_bTestRunning) << "prompts shown: " << technician.shown.size();
        const bool bEnded = RunToTheEnd(kRunLimitMs);
        if (s.m_bShown)
            s.DestroyWindow();
        ASSERT_TRUE(bEnded) << "still running: " << RunState();
        EXPECT_EQ((std::vector<UINT>{CComPortSelectDialog::IDD, CTemperatureEntryDialog::IDD,
                                     IDS_COVER_FAN_INLET_START, IDS_REMOVE_INLET_COVER, CRingTypeDialog::IDD,
                                     IDS_COVER_FAN_INLET_END}),
                  Prompts(technician.shown));
        const int nTargets = TargetCount(0);
        EXPECT_EQ(1, s.m_CompletedTests[0]);
        EXPECT_EQ(nTargets + 2, s.m_StationCount[0]);
        EXPECT_NEAR(kBuildingN, s.m_FitN[0], 0.03);
        const std::vector<int> log = m_gauge.TakeFanLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(kFanOff, log.back());
    }
}

// The screen in each method: every control the method shows is shown, no two
// shown controls overlap, and a screenshot of each for a person to look at.
TEST_F(TestRunGauge, ScreenInEachMethodShowsItsControlsWithoutOverlap)
{
    CTestGraph1& s = *m_pStore;
    ConnectPlant("P");
    for (wchar_t chMethod : {L'A', L'S', L'M'}) {
        SCOPED_TRACE(static_cast<char>(chMethod));
        View().m_pSettings->m_chMethodLetter[0] = chMethod;
        ASSERT_NE(0, s.ShowTestGraph());
        s.UpdateControlTexts();
        const HWND hWnd = s.GetSafeHwnd();
        const CTestGraph1::CControlPlan plan = s.PlanControls(s.GatherControlInput());
        std::vector<std::pair<int, CRect>> shown;
        for (int i = 0; i < plan.nCount; ++i) {
            const HWND hItem = ::GetDlgItem(hWnd, plan.control[i].nID);
            ASSERT_NE(nullptr, hItem) << "control " << plan.control[i].nID << " is missing";
            EXPECT_EQ(plan.control[i].bShown != 0, ::IsWindowVisible(hItem) != FALSE) << plan.control[i].nID;
            if (::IsWindowVisible(hItem)) {
                CRect rc;
                ::GetWindowRect(hItem, &rc);
                shown.emplace_back(plan.control[i].nID, rc);
            }
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                CRect rcBoth;
                EXPECT_FALSE(rcBoth.IntersectRect(&shown[i].second, &shown[j].second))
                    << shown[i].first << " overlaps " << shown[j].first;
            }
        }
        // Zones are off: no zone readout stands over the graph.
        for (int nID = IDC_TG_ZONE_READOUT_FIRST; nID < IDC_TG_ZONE_READOUT_FIRST + CTestGraph1::kZoneChannels; ++nID)
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hWnd, nID))) << nID;
        // Every caption fits its control.
        const HDC hdc = ::GetDC(hWnd);
        const HGDIOBJ hOldFont = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)));
        for (const auto& [nID, rc] : shown) {
            const std::wstring text = ItemText(s, nID);
            wchar_t szClass[32] = {};
            ::GetClassNameW(::GetDlgItem(hWnd, nID), szClass, 32);
            if (text.empty() || std::wstring(szClass) == L"ComboBox")
                continue;
            SIZE size{};
            ::GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
            EXPECT_LE(size.cx, rc.Width() - 4) << nID << " \"" << std::string(text.begin(), text.end()) << "\"";
        }
        ::SelectObject(hdc, hOldFont);
        ::ReleaseDC(hWnd, hdc);
        const std::wstring name = std::wstring(L"test-screen-method-") + chMethod + L".png";
        SaveScreenshot(hWnd, name.c_str());
        s.DestroyWindow();
    }
    View().m_pSettings->m_chMethodLetter[0] = L'A';

    // During a test started by its button: "Stop Test", and nothing that
    // changes the run's data or page can be pressed; the stop puts it back.
    CTechnician technician(m_gauge, View());
    technician.answers[IDS_END_TESTING_QUESTION] = {kAnswerYes};
    CScopedAnswerer scoped(technician);
    ASSERT_NE(0, s.ShowTestGraph());
    const HWND hWnd = s.GetSafeHwnd();
    s.OnStartTest();
    ASSERT_EQ(1, s.m_bTestRunning);
    for (int i = 0; i < 30 && s.m_bTestRunning; ++i)
        View().OnTimer(1);
    EXPECT_EQ(L"Stop Test", ItemText(s, IDC_TG_START));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWnd, IDC_TG_START)));
    for (int nID : {IDC_TG_CRUISE, IDC_TG_CLEAR, IDC_TG_EDIT_ENVIRONMENT, IDC_TG_NEXT, IDC_TG_PREVIOUS,
                    IDC_TG_DIRECTION_LIST})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hWnd, nID))) << nID;
    SaveScreenshot(hWnd, L"test-screen-test-running.png");
    s.OnStartTest();
    ASSERT_TRUE(RunToTheEnd(20000));
    EXPECT_EQ(L"Start Test", ItemText(s, IDC_TG_START));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hWnd, IDC_TG_PREVIOUS)));
    s.DestroyWindow();
}

}  // namespace
