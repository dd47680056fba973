// The test step's decisions on plain values (the reading window, building
// pressure detection, the stopwatches) and the stop handling of a running
// test on a view without gauges: questions, kept and dropped tests, and
// earlier tests left as they were.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "comm/QarCommunications.h"
#include "res/resource.h"
#include "testrun/PauseDialogs.h"
#include "testrun/TestGraph1.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/testrun/RunTestSupport.h"

namespace {

TEST(TestStepWindow, FillsToTenThenWrapsAndMeansOverTheFill)
{
    double w[10] = {};
    int nIndex = 0, nFill = 0, bFull = 0;
    EXPECT_EQ(0.0, CTestGraph1::WindowMean(w, nFill));
    for (int i = 1; i <= 10; ++i) {
        CTestGraph1::PushWindowValue(w, nIndex, nFill, bFull, i);
        EXPECT_DOUBLE_EQ((1.0 + i) / 2.0, CTestGraph1::WindowMean(w, nFill)) << i;
    }
    // Ten values: the count is 10 but the full flag waits for one more.
    EXPECT_EQ(10, nFill);
    EXPECT_EQ(0, bFull);
    CTestGraph1::PushWindowValue(w, nIndex, nFill, bFull, 21.0);
    EXPECT_EQ(1, bFull);
    EXPECT_EQ(1, nIndex);
    EXPECT_DOUBLE_EQ((55.0 - 1.0 + 21.0) / 10.0, CTestGraph1::WindowMean(w, nFill));
}

TEST(TestStepWindow, AfterTheHighestStationTheWindowNeedsElevenReadings)
{
    double w[10] = {};
    int nIndex = 0, nFill = -1, bFull = 0;
    // The mean is not taken while the count is below 1.
    EXPECT_EQ(0.0, CTestGraph1::WindowMean(w, nFill));
    CTestGraph1::PushWindowValue(w, nIndex, nFill, bFull, 5.0);
    EXPECT_EQ(0, nFill);
    EXPECT_EQ(0.0, CTestGraph1::WindowMean(w, nFill));
    int nReadings = 1;
    while (!bFull) {
        CTestGraph1::PushWindowValue(w, nIndex, nFill, bFull, 5.0);
        ++nReadings;
    }
    EXPECT_EQ(12, nReadings);   // eleven to fill the count, one more to flag it full
}

TEST(TestStepDetection, BuildingPressureDetectionTable)
{
    struct Case {
        const char* name;
        double dFan, dSpeed;
        int bOn;
        double dMaxChange, dBuilding;
        int nLowBefore, nExpected, nLowAfter;
    } cases[] = {
        {"fan low: no check", 50.0, 100, 1, 0.0, 0.0, 2, 0, 2},
        {"fan stopped: no check", 80.0, 0.5, 1, 0.0, 0.0, 2, 0, 2},
        {"warning off", 80.0, 100, 0, 0.0, 0.0, 2, 0, 2},
        {"never 1 Pa of change", 80.0, 100, 1, 0.99, 5.0, 0, 1, 0},
        {"fourth low step", 80.0, 100, 1, 3.0, 0.29, 3, 0, 4},
        {"fifth low step", 80.0, 100, 1, 3.0, -0.29, 4, 1, 5},
        {"a step at 0.3 resets", 80.0, 100, 1, 3.0, 0.3, 4, 0, 0},
    };
    for (const Case& c : cases) {
        int nLow = c.nLowBefore;
        EXPECT_EQ(c.nExpected,
                  CTestGraph1::IsBuildingPressureMissing(c.dFan, c.dSpeed, c.bOn, c.dMaxChange, c.dBuilding, nLow))
            << c.name;
        EXPECT_EQ(c.nLowAfter, nLow) << c.name;
    }
}

// A view without gauges: every auto-zero and reading fails at once, so the
// stop handling runs its questions and its data paths as they are.
class TestStepStops : public testing::Test {
protected:
    void SetUp() override
    {
        m_nSavedDirection = g_nCurrentDirection;
        g_nCurrentDirection = 0;
        m_pScreen = m_view->m_pTestGraph;
        m_view->m_pLink[0]->m_bIoDisabled = 1;
        m_view->m_pLink[0]->m_bGauge = 1;
        m_view->m_pSettings->m_chMethodLetter[0] = L'A';
        m_view->m_pSettings->m_nMethodIndex = 1;
        m_view->m_pSettings->m_nStandard = 0;
        m_view->m_pSettings->m_dFanStartPercent = 10.0;
        CTestGraph1& s = *m_pScreen;
        // One completed test on the open fan.
        m_strEarlier = AddEarlierTest(s, 0).c_str();
        // A running test: its opening marker at 4.
        s.m_nEntriesAtStart = 4;
        s.m_nFirstEntryOfTest[0] = 4;
        s.m_Ring[0][4] = -1;
        s.m_StationCount[0] = 5;
        s.m_nPointIndex = 0;
        s.m_bTestRunning = 1;
        s.m_bStopPending = 1;
        s.m_bUserStop = 0;
        s.m_bFaultStop = 0;
        s.m_CruiseMode = 0;
    }
    void TearDown() override
    {
        m_view->m_pLink[0]->m_bIoDisabled = 0;
        g_nCurrentDirection = m_nSavedDirection;
    }
    void AddPoint(double p)
    {
        CTestGraph1& s = *m_pScreen;
        const int k = s.m_StationCount[0]++;
        s.m_Ring[0][k] = 0;
        s.m_Pavg[0][k] = p;
        s.m_Qavg[0][k] = 30.0 * p;
        s.m_TargetP[0][k] = p;
        ++s.m_nPointIndex;
    }
    CTestView m_view{L"test-step-stops"};
    CTestGraph1* m_pScreen = nullptr;
    CString m_strEarlier;
    int m_nSavedDirection = 0;
};

TEST_F(TestStepStops, StopCasesTable)
{
    struct Case {
        const char* name;
        int bUser, bFault, nPoints;
        std::vector<std::pair<UINT, int>> replies;   // program message and answer
        std::vector<UINT> shown;
        int nCount, nCompleted, bRunning;
    } cases[] = {
        {"No to 4355 continues", 1, 0, 1, {{IDS_END_TESTING_QUESTION, 7}}, {IDS_END_TESTING_QUESTION}, 6, 1, 1},
        {"Yes without points drops the marker", 1, 0, 0, {{IDS_END_TESTING_QUESTION, 6}},
         {IDS_END_TESTING_QUESTION}, 4, 1, 0},
        {"Yes then No to 4482 drops the test", 1, 0, 2,
         {{IDS_END_TESTING_QUESTION, 6}, {IDS_RETAIN_TEST_DATA, 7}},
         {IDS_END_TESTING_QUESTION, IDS_RETAIN_TEST_DATA}, 4, 1, 0},
        // Kept: the closing baseline's auto-zero fails without gauges, so
        // the test closes with a closing baseline of 0.
        {"Yes then Yes to 4482 keeps the test", 1, 0, 2,
         {{IDS_END_TESTING_QUESTION, 6}, {IDS_RETAIN_TEST_DATA, 6}, {IDS_COVER_FAN_INLET_END, 1}},
         {IDS_END_TESTING_QUESTION, IDS_RETAIN_TEST_DATA, IDS_COVER_FAN_INLET_END}, 8, 2, 0},
        {"fault stop asks nothing and drops", 0, 1, 2, {}, {}, 4, 1, 0},
        {"stop without a flag after earlier tests drops the lone marker", 0, 0, 0, {}, {}, 4, 1, 0},
        // A gauge lost at a station: the test is dropped, never left open
        // to pair with the next test's opening marker.
        {"stop without a flag drops stored points", 0, 0, 2, {}, {}, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        for (const auto& r : c.replies)
            answerer.ReplyToProgramMessage(r.first, r.second);
        CTestGraph1& s = *m_pScreen;
        for (int i = 0; i < c.nPoints; ++i)
            AddPoint(50.0 - 10.0 * i);
        s.m_bUserStop = c.bUser;
        s.m_bFaultStop = c.bFault;
        s.HandleStop();
        std::vector<UINT> shown;
        for (const auto& m : answerer.programMessages)
            shown.push_back(m.nIDText);
        EXPECT_EQ(c.shown, shown) << c.name;
        EXPECT_TRUE(answerer.AllRepliesUsed()) << c.name;
        EXPECT_EQ(c.nCount, s.m_StationCount[0]) << c.name;
        EXPECT_EQ(c.nCompleted, s.m_CompletedTests[0]) << c.name;
        EXPECT_EQ(c.bRunning, s.m_bTestRunning) << c.name;
        EXPECT_EQ(0, s.m_bFaultStop) << c.name;
        // The test that was complete before is written as it was.
        if (s.m_CompletedTests[0] == 1) {
            const int nSaved = s.m_StationCount[0];
            s.m_StationCount[0] = 4;
            EXPECT_EQ(std::wstring(m_strEarlier.GetString()), std::wstring(s.WriteTestData(0, L"P_").GetString()))
                << c.name;
            s.m_StationCount[0] = nSaved;
        }
        if (c.bRunning) {
            // Continued: the fan restarts at the start percentage.
            EXPECT_EQ(0, s.m_bStopPending) << c.name;
            EXPECT_DOUBLE_EQ(1612.7, s.m_FanSpeed) << c.name;
        }
        if (c.nCompleted == 2) {
            EXPECT_EQ(-1, s.m_Ring[0][7]) << c.name;
            EXPECT_EQ(0.0, s.m_Pavg[0][7]) << c.name;
            EXPECT_EQ(8, s.m_nFirstEntryOfTest[0]) << c.name;
            EXPECT_EQ(8, s.m_nEntriesAtStart) << c.name;
        }
        TearDown();
    }
}

// A run ended in the middle of a station, on the screen: the ring list the
// station's sampling took away is the technician's again at idle, however
// the run ended, and "# Samples" is emptied when the points it counted went
// with the run (kept when the test is kept).
TEST_F(TestStepStops, ARunEndedWhileSamplingGivesTheRingListBackAndEmptiesADroppedCount)
{
    struct Case {
        const char* name;
        int bUser, bFault;
        std::vector<std::pair<UINT, int>> replies;
        bool bDropped;
    } cases[] = {
        {"Yes then No to 4482", 1, 0, {{IDS_END_TESTING_QUESTION, 6}, {IDS_RETAIN_TEST_DATA, 7}}, true},
        {"a fault stop", 0, 1, {}, true},
        {"a gauge lost at the station", 0, 0, {}, true},
        {"Yes then Yes to 4482", 1, 0,
         {{IDS_END_TESTING_QUESTION, 6}, {IDS_RETAIN_TEST_DATA, 6}, {IDS_COVER_FAN_INLET_END, 1}}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        CTestGraph1& s = *m_pScreen;
        ASSERT_NE(0, s.ShowTestGraph()) << c.name;
        const HWND hScreen = s.GetSafeHwnd();
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        for (const auto& r : c.replies)
            answerer.ReplyToProgramMessage(r.first, r.second);
        AddPoint(50.0);
        AddPoint(40.0);
        // The third station is being sampled.
        s.SetSamplingDisplay(1);
        s.EnableFanControls(0);
        s.m_nSampleCount = 7;
        s.m_strSampleCount = L"7";
        s.SetItemText(s.m_strSampleCount, IDC_TG_SAMPLE_COUNT);
        ASSERT_FALSE(::IsWindowEnabled(::GetDlgItem(hScreen, IDC_TG_RING_LIST))) << c.name;
        s.m_bUserStop = c.bUser;
        s.m_bFaultStop = c.bFault;
        s.HandleStop();
        EXPECT_TRUE(answerer.AllRepliesUsed()) << c.name;
        ASSERT_EQ(0, s.m_bTestRunning) << c.name;
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hScreen, IDC_TG_RING_LIST))) << c.name;
        EXPECT_EQ(c.bDropped ? std::wstring() : std::wstring(L"7"), ItemText(hScreen, IDC_TG_SAMPLE_COUNT)) << c.name;
        EXPECT_EQ(c.bDropped ? 1 : 2, s.m_CompletedTests[0]) << c.name;
        s.DestroyWindow();
        TearDown();
    }
}

TEST_F(TestStepStops, PauseProceedRestartsTheFanAndStopEnds)
{
    CTestGraph1& s = *m_pScreen;
    s.m_bStopPending = 0;
    struct Case {
        INT_PTR nResult;
        int bStop;
    } cases[] = {{CTestPauseDialog::kResultProceed, 0}, {CTestPauseDialog::kResultStop, 1}};
    for (const Case& c : cases) {
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        answerer.ReplyToDialog(CTestPauseDialog::IDD, c.nResult);
        s.m_bPauseRequest = 1;
        s.m_bStopPending = 0;
        s.m_bUserStop = 0;
        s.m_FanSpeed = 3000.0;
        s.TestStep();
        EXPECT_TRUE(answerer.AllRepliesUsed());
        EXPECT_EQ(0, s.m_bPauseRequest);
        EXPECT_EQ(c.bStop, s.m_bStopPending);
        EXPECT_EQ(c.bStop, s.m_bUserStop);
        // 0 while the dialog shows, then the start percentage on Proceed.
        EXPECT_DOUBLE_EQ(c.bStop ? 0.0 : 1612.7, s.m_FanSpeed);
    }
}

// A stop, a fault or a pause that comes once the running test's end has
// begun (a click behind the closing baseline's message, a gauge lost after
// it): the test is closed already. Asking "end testing?" would let No start
// the fan of a finished run; a drop would take its closing marker.
TEST_F(TestStepStops, AStopOrPauseAfterTheTestsEndBeganAsksNothingAndKeepsTheClosedTest)
{
    struct Case {
        const char* name;
        int bUser, bFault, bPause;
    } cases[] = {
        {"user stop", 1, 0, 0}, {"fault stop", 0, 1, 0}, {"pause and stop", 1, 0, 1}, {"stop without a flag", 0, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        CTestAnswerer answerer;
        CScopedAnswerer scoped(answerer);
        CTestGraph1& s = *m_pScreen;
        AddPoint(50.0);
        AddPoint(25.0);
        // Closed as the test's end closes it.
        const int k = s.m_StationCount[0]++;
        s.m_Ring[0][k] = -1;
        s.m_Pavg[0][k] = 0.4;
        ++s.m_CompletedTests[0];
        s.m_nFirstEntryOfTest[0] = s.m_StationCount[0];
        s.m_nEntriesAtStart = s.m_StationCount[0];
        s.m_nPointIndex = 0;
        s.m_bTestEnding = 1;
        s.m_bUserStop = c.bUser;
        s.m_bFaultStop = c.bFault;
        s.m_bPauseRequest = c.bPause;
        s.m_FanSpeed = 3000.0;
        const std::wstring closed = s.WriteTestData(0, L"P_").GetString();
        s.TestStep();
        EXPECT_TRUE(answerer.programMessages.empty()) << c.name << ": asked " << answerer.programMessages[0].nIDText;
        EXPECT_TRUE(answerer.dialogs.empty()) << c.name << ": a dialog came";
        EXPECT_EQ(8, s.m_StationCount[0]) << c.name;
        EXPECT_EQ(2, s.m_CompletedTests[0]) << c.name;
        EXPECT_EQ(closed, std::wstring(s.WriteTestData(0, L"P_").GetString())) << c.name;
        EXPECT_EQ(0, s.m_bTestRunning) << c.name;
        EXPECT_EQ(0, s.m_bTestEnding) << c.name << ": left for the next run";
        EXPECT_DOUBLE_EQ(0.0, s.m_FanSpeed) << c.name;
        TearDown();
    }
}

// Points that no opening marker began (a run carried on past its own end)
// are never closed as a test: they would pair with no opening and the
// direction's tests and results would shift. The technician is told, the
// fan stops and the tests before stay as they were.
TEST_F(TestStepStops, PointsWithoutAnOpeningMarkerAreNeverStoredAsATest)
{
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    answerer.ReplyToProgramMessage(IDS_TEST_NOT_STORED, 1);
    CTestGraph1& s = *m_pScreen;
    // The earlier test alone, and two points after it with no marker.
    s.m_StationCount[0] = 4;
    s.m_nFirstEntryOfTest[0] = 4;
    s.m_nEntriesAtStart = 4;
    s.m_nPointIndex = 0;
    s.m_bStopPending = 0;
    AddPoint(50.0);
    AddPoint(25.0);
    s.m_bUserStop = 1;
    s.m_FanSpeed = 3000.0;
    s.EndTest();
    EXPECT_TRUE(answerer.AllRepliesUsed());
    ASSERT_EQ(1u, answerer.programMessages.size());
    EXPECT_EQ(UINT(IDS_TEST_NOT_STORED), answerer.programMessages[0].nIDText);
    EXPECT_EQ(4, s.m_StationCount[0]);
    EXPECT_EQ(1, s.m_CompletedTests[0]);
    EXPECT_DOUBLE_EQ(0.0, s.m_FanSpeed);
    EXPECT_EQ(1, s.m_bStopPending);
    // The stop that follows asks nothing more and takes nothing more.
    s.TestStep();
    EXPECT_EQ(1u, answerer.programMessages.size());
    EXPECT_EQ(4, s.m_StationCount[0]);
    EXPECT_EQ(0, s.m_bTestRunning);
    EXPECT_EQ(std::wstring(m_strEarlier.GetString()), EarlierText(s));
}

TEST(TestStepWatches, FluctuationWatchRunsOnTheProgramClock)
{
    CSteppingClock clock(0);
    CScopedProgramClock scoped(clock);
    CTestGraph1 screen(nullptr);
    screen.RestartFluctuationWatch();
    clock.m_nNowMs += 120000;
    EXPECT_EQ(0, screen.IsFluctuationTimeout());
    clock.m_nNowMs += 1;
    EXPECT_EQ(1, screen.IsFluctuationTimeout());
    screen.StartAstmWatch();
    clock.m_nNowMs += 10000;
    EXPECT_EQ(0, screen.IsAstmTimeElapsed());
    EXPECT_EQ(10, screen.m_nAstmElapsedSeconds);
    clock.m_nNowMs += 1;
    EXPECT_EQ(1, screen.IsAstmTimeElapsed());
}

}  // namespace
