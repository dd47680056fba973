// A gauge that fails during a test, against the simulated building and fan:
// the fan is commanded 0 until the gauge confirms it, again whenever the
// gauge answers after the failure, and the technician is told once when it
// cannot be confirmed; a lost gauge leaves no unclosed test in the store, so
// that the next test stands alone; a closing baseline whose gauge is lost
// keeps the test's stations, and a stop there keeps them unless the
// technician drops them knowingly; a run's message that went without an
// answer confirms nothing; a network gauge back in reach continues the run
// and one out of reach ends it without spinning; a close of the program that
// the run's message pump catches is carried out with the fan stopped and no
// half test offered for saving; Esc on the ring list leaves the run alone.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/QarCommunications.h"
#include "comm/WifiDeviceInfo.h"
#include "pages/CustomPressuresDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/CommTestSupport.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/testrun/RunTestSupport.h"
#include "tools/NetworkGaugeModel.h"

namespace {

constexpr double kRunLimitMs = 120000.0;
// Three stations keep a whole test short; the building's law shows in them.
constexpr double kTargets[] = {50.0, 35.0, 20.0};
constexpr int kTargetCount = 3;
// A serial number no other test's gauge announces.
constexpr int kNetworkSerial = 7431;

// The failure runs are short: a run that asks more than 100 times keeps
// asking. The tests read the gauge's fan log themselves.
class CFailureTechnician : public CTechnician {
public:
    CFailureTechnician(Control control, CSimbrel1View& view) : CTechnician(std::move(control), view)
    {
        mostShown = 100;
    }
    CFailureTechnician(CGaugeSimulator& sim, CSimbrel1View& view) : CTechnician(sim, view, false)
    {
        mostShown = 100;
    }
};

// An automatic CGSB test of three custom targets on fan '3', ring A, one
// completed test already in the pressurization slot.
void SetUpShortTest(CSimbrel1View& view)
{
    SetUpAutomaticRun(view);
    CTestSettingsDialog& settings = *view.m_pSettings;
    for (int d = 0; d < 2; ++d) {
        for (int k = 0; k <= CTestGraph1::kMaxTargets; ++k)
            view.m_pCustomPressures->m_dPressure[d][k] = k < kTargetCount ? kTargets[k] : 0.0;
    }
    settings.m_chStandardLetter = L'U';
    // Slot 0 pressurizes, as the simulated fan does ("dir P"), whatever
    // direction an earlier test left in the defaults.
    settings.m_chDirectionLetter[0] = L'P';
    settings.m_chDirectionLetter[1] = L'D';
}

// The run state a next test must not inherit.
void ExpectRunCleared(const CTestGraph1& s)
{
    EXPECT_EQ(0, s.m_bTestRunning);
    EXPECT_EQ(0, s.m_bStopPending);
    EXPECT_EQ(0, s.m_bUserStop);
    EXPECT_EQ(0, s.m_bFaultStop);
    EXPECT_EQ(0, s.m_bSettled);
    EXPECT_EQ(0, s.m_bSamplingDisplay);
    EXPECT_EQ(0, s.m_nPointIndex);
}

// The second test of slot 0 as a test of its own: its group right after the
// earlier one, one point per target between two markers, its own fit the
// building's law.
void ExpectSecondTestAlone(CTestGraph1& s, const std::wstring& strEarlier)
{
    ASSERT_EQ(2, s.m_CompletedTests[0]);
    EXPECT_EQ(4 + kTargetCount + 2, s.m_StationCount[0]);
    s.IndexTestGroups();
    EXPECT_EQ(0, s.m_TestFirstRow[0][0]);
    EXPECT_EQ(4, s.m_TestRowCount[0][0]);
    EXPECT_EQ(4, s.m_TestFirstRow[0][1]);
    EXPECT_EQ(kTargetCount + 2, s.m_TestRowCount[0][1]);
    for (int k = 0; k < kTargetCount; ++k)
        EXPECT_DOUBLE_EQ(kTargets[k], s.m_TargetP[0][5 + k]) << k;
    s.FitAllTests();
    EXPECT_NEAR(kBuildingN, s.m_TestN[0][1], 0.06);
    EXPECT_EQ(strEarlier, EarlierText(s));
}

class GaugeFailure : public WholeRunTest {
public:
    GaugeFailure() : WholeRunTest(L"gauge-failure") {}
    void SetUp() override
    {
        WholeRunTest::SetUp();
        SetUpShortTest(View());
    }
    void TearDown() override
    {
        if (m_pStore->GetSafeHwnd() != nullptr)
            m_pStore->DestroyWindow();
        View().m_bAutoSelect = 0;
        WholeRunTest::TearDown();
    }
    std::string Control(const std::string& line) { return m_gauge.Control(line); }

    // A fresh store, and the gauge simulator with its building and fan
    // taken into use.
    void Begin()
    {
        EXPECT_TRUE(m_pStore->m_WorkerGroup.WaitForStragglers(30000));
        View().DisconnectAllDevices();
        DisconnectLink(View());
        m_gauge.Stop();
        m_pStore->ClearAllTestData();
        m_pStore->m_CurrentRing[0] = 1;
        m_pStore->m_bFanStopUnconfirmed = 0;
        m_pStore->m_bFanWarningShown = 0;
        ASSERT_NO_FATAL_FAILURE(ConnectPlant("P"));
        AddEarlierTest();
    }
    // Runs a test from its start; onTick until the run acts returns true.
    bool RunTest(const std::function<bool(CTestGraph1&)>& act = nullptr)
    {
        if (m_pStore->StartTest() != 1)
            return false;
        bool bDone = act == nullptr;
        return RunToTheEnd(kRunLimitMs, [&]() {
            if (!bDone)
                bDone = act(*m_pStore);
        });
    }

    CScaledClock m_clock{5};
    CScopedProgramClock m_scopedClock{m_clock};
};

// When the run loses the gauge: right after a stored point, while the fan is
// adjusted towards the next target (the gauge answers the step's reading and
// then goes silent), or at a station once its sampling began.
bool AdjustingAfterFirstPoint(CTestGraph1& s)
{
    return s.m_nPointIndex == 1 && !s.m_bSettled;
}
bool SamplingSecondStation(CTestGraph1& s)
{
    return s.m_nPointIndex == 1 && s.m_bSettled && s.m_nSampleCount >= 1;
}

}  // namespace

// A gauge lost during a run: the run ends with its opening marker and points
// dropped and no stop left pending, the technician is told once that the fan
// may still be running (the gauge took no stop), the stop goes to the gauge
// as soon as it answers again, and the next test is grouped and fitted as a
// test of its own after the earlier one.
TEST_F(GaugeFailure, ALostGaugeLeavesNoUnclosedTestAndTheNextTestStandsAlone)
{
    struct Case {
        const char* name;
        bool (*when)(CTestGraph1&);
        const char* fault;
    } cases[] = {
        {"lost while the fan is adjusted", AdjustingAfterFirstPoint, "plant fault silent after 2"},
        {"lost at a station", SamplingSecondStation, "plant fault silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Begin());
        CTestGraph1& s = *m_pStore;
        CFailureTechnician technician(m_gauge, View());
        CScopedAnswerer scoped(technician);

        ASSERT_TRUE(RunTest([&](CTestGraph1& store) {
            if (!c.when(store))
                return false;
            EXPECT_EQ("ok", Control(c.fault));
            return true;
        })) << "still running: " << RunState();

        // The earlier test alone, nothing left of the lost one.
        EXPECT_EQ(1, s.m_CompletedTests[0]);
        EXPECT_EQ(4, s.m_StationCount[0]);
        EXPECT_EQ(m_strEarlier, EarlierText());
        ExpectRunCleared(s);
        EXPECT_EQ(1, technician.Count(IDS_FAN_MAY_BE_RUNNING));
        EXPECT_EQ(1, s.m_bFanStopUnconfirmed);

        // The gauge answers again: taken into use, it gets the stop first.
        EXPECT_EQ("ok", Control("plant clear"));
        m_gauge.TakeFanLog();
        ASSERT_NO_FATAL_FAILURE(ConnectPrimaryGauge(View(), s));
        EXPECT_EQ(0, s.m_bFanStopUnconfirmed);
        const std::vector<int> log = m_gauge.TakeFanLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(kFanOff, log.front());

        // The next test.
        ASSERT_TRUE(RunTest()) << "still running: " << RunState();
        ExpectSecondTestAlone(s, m_strEarlier);
        ExpectRunCleared(s);
        EXPECT_EQ(1, technician.Count(IDS_FAN_MAY_BE_RUNNING));
    }
}

// The gauge lost after the closing baseline began: the test is closed with a
// baseline of 0, its stations kept, as after a failed closing auto-zero; the
// gauge is reported lost and the run ends.
TEST_F(GaugeFailure, AGaugeLostInTheClosingBaselineKeepsTheTestsStations)
{
    struct Case {
        const char* name;
        int nStandard;
        wchar_t chLetter;
    } cases[] = {
        {"CGSB, readings", 0, L'U'},
        {"EN 13829, one-second averages", 1, L'U'},
    };
    CTestSettingsDialog& settings = *View().m_pSettings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.m_nStandard = c.nStandard;
        settings.m_chStandardLetter = c.chLetter;
        ASSERT_NO_FATAL_FAILURE(Begin());
        CTestGraph1& s = *m_pStore;
        CFailureTechnician technician(m_gauge, View());
        // The closing zero passes; two readings of the baseline, then silence.
        technician.onShown = [this](UINT nID) {
            if (nID == IDS_COVER_FAN_INLET_END) {
                EXPECT_EQ("ok", Control("plant fault silent after 4"));
            }
        };
        CScopedAnswerer scoped(technician);
        ASSERT_TRUE(RunTest()) << "still running: " << RunState();

        EXPECT_EQ(1, technician.Count(IDS_COVER_FAN_INLET_END));
        EXPECT_EQ(1, technician.Count(IDS_COMMUNICATION_LOST));
        ExpectSecondTestAlone(s, m_strEarlier);
        EXPECT_DOUBLE_EQ(0.0, s.m_Pavg[0][4 + kTargetCount + 1]);
        EXPECT_EQ(-1, s.m_Ring[0][4 + kTargetCount + 1]);
        EXPECT_EQ(0, s.m_DevicesInUse);
        ExpectRunCleared(s);
        // The fan was stopped and confirmed before the baseline.
        EXPECT_EQ(0, s.m_bFanStopUnconfirmed);
        EXPECT_EQ(0, technician.Count(IDS_FAN_MAY_BE_RUNNING));
    }
    settings.m_nStandard = 0;
}

// The technician's stop during the closing baseline (a click on Start/Stop
// once the stations are over): it ends the baseline, not the measured
// stations. After "end testing?" Yes the program asks whether to retain the
// test data: Yes closes the test with its stations (a closing baseline of 0,
// as after a failed closing zero), No drops them. A press that reaches the
// screen as the button's command once the baseline is whole asks nothing and
// drops nothing. Either way the fan stays at its off value and the run ends.
TEST_F(GaugeFailure, AStopInTheClosingBaselineKeepsTheStationsUnlessTheTechnicianDropsThem)
{
    struct Case {
        const char* name;
        INT_PTR nRetain;
        bool bKept;
        // The click reaches the screen as the button's command (a press the
        // baseline's loop did not see first): nothing is asked, and the
        // test is closed as measured.
        bool bAsCommand = false;
    } cases[] = {
        {"retained", IDYES, true},
        {"dropped", IDNO, false},
        // A retain question that went without an answer drops nothing.
        {"retain question unanswered", -1, true},
        {"the button's command", IDNO, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Begin());
        CTestGraph1& s = *m_pStore;
        // The screen shown: the click is on its button.
        if (!s.m_bShown) {
            ASSERT_NE(0, s.ShowTestGraph());
        }
        CFailureTechnician technician(m_gauge, View());
        technician.answers[IDS_END_TESTING_QUESTION] = {IDYES};
        technician.answers[IDS_RETAIN_TEST_DATA] = {c.nRetain, c.nRetain, c.nRetain};
        // A click on the stop button once the closing baseline has readings,
        // from a watcher beside the run (the baseline's own pump runs no
        // timers).
        std::atomic<bool> bClicked{false};
        std::atomic<bool> bRunOver{false};
        std::thread watcher;
        technician.onShown = [&](UINT nID) {
            if (nID != IDS_COVER_FAN_INLET_END || watcher.joinable())
                return;
            m_gauge.TakeFanLog();
            const HWND hScreen = s.GetSafeHwnd();
            CRect rc;
            ::GetWindowRect(::GetDlgItem(hScreen, IDC_TG_START), &rc);
            // The pointer rests on the button long before the press, which
            // carries where the pointer was when it was posted.
            ::SetCursorPos(rc.CenterPoint().x, rc.CenterPoint().y);
            const volatile int* pRunning = &s.m_bBaselineRunning;
            const volatile int* pCount = &s.m_nBaselineCount;
            const bool bAsCommand = c.bAsCommand;
            watcher = std::thread([&bClicked, &bRunOver, hScreen, rc, pRunning, pCount, bAsCommand] {
                while (!bRunOver) {
                    POINT pt{};
                    if (*pRunning && *pCount >= 2 && ::GetCursorPos(&pt) && ::PtInRect(&rc, pt)) {
                        const HWND hButton = ::GetDlgItem(hScreen, IDC_TG_START);
                        if (bAsCommand)
                            ::PostMessageW(hScreen, WM_COMMAND, MAKEWPARAM(IDC_TG_START, BN_CLICKED),
                                           reinterpret_cast<LPARAM>(hButton));
                        else
                            ::PostMessageW(hButton, WM_LBUTTONDOWN, MK_LBUTTON,
                                           MAKELPARAM(rc.Width() / 2, rc.Height() / 2));
                        bClicked = true;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        };
        CScopedAnswerer scoped(technician);
        const bool bEnded = RunTest();
        bRunOver = true;
        if (watcher.joinable())
            watcher.join();
        ASSERT_TRUE(bEnded) << "still running: " << RunState();

        ASSERT_TRUE(bClicked) << "the closing baseline never took readings";
        EXPECT_EQ(c.bAsCommand ? 0 : 1, technician.Count(IDS_END_TESTING_QUESTION));
        EXPECT_EQ(c.bAsCommand ? 0 : (c.nRetain == -1 ? 3 : 1), technician.Count(IDS_RETAIN_TEST_DATA));
        if (c.bKept) {
            ExpectSecondTestAlone(s, m_strEarlier);
            if (!c.bAsCommand) {
                EXPECT_DOUBLE_EQ(0.0, s.m_Pavg[0][4 + kTargetCount + 1]);
            }
            EXPECT_EQ(-1, s.m_Ring[0][4 + kTargetCount + 1]);
        } else {
            EXPECT_EQ(1, s.m_CompletedTests[0]);
            EXPECT_EQ(4, s.m_StationCount[0]);
            EXPECT_EQ(m_strEarlier, EarlierText());
        }
        ExpectRunCleared(s);
        // From the closing cover message on, the fan only ever heard "off".
        for (const int nFan : m_gauge.TakeFanLog())
            EXPECT_EQ(kFanOff, nFan);
    }
}

// A run's message that goes without an answer (its window taken away with
// the window it stood over) is shown again; one that never gets an answer
// confirmed nothing: with the fan inlet cover unconfirmed no baseline is
// measured and the run ends, the fan at its off value and no test stored.
TEST_F(GaugeFailure, ARunsMessageThatWentUnansweredIsAskedAgainAndNeverTakenForOk)
{
    struct Case {
        const char* name;
        std::vector<INT_PTR> coverAnswers;
        bool bRuns;
    } cases[] = {
        {"answered the second time", {-1, IDOK}, true},
        {"never answered", {-1, -1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Begin());
        CTestGraph1& s = *m_pStore;
        CFailureTechnician technician(m_gauge, View());
        technician.answers[IDS_COVER_FAN_INLET_START] = c.coverAnswers;
        CScopedAnswerer scoped(technician);
        m_gauge.TakeFanLog();
        if (c.bRuns) {
            ASSERT_TRUE(RunTest()) << "still running: " << RunState();
            ExpectSecondTestAlone(s, m_strEarlier);
        } else {
            EXPECT_NE(1, s.StartTest());
            EXPECT_EQ(0, technician.Count(IDS_REMOVE_INLET_COVER)) << "a baseline was measured";
            EXPECT_EQ(1, s.m_CompletedTests[0]);
            EXPECT_EQ(4, s.m_StationCount[0]);
            const std::vector<int> log = m_gauge.TakeFanLog();
            ASSERT_FALSE(log.empty());
            for (const int nFan : log)
                EXPECT_EQ(kFanOff, nFan);
        }
        EXPECT_EQ(static_cast<int>(c.coverAnswers.size()), technician.Count(IDS_COVER_FAN_INLET_START));
        ExpectRunCleared(s);
    }
}

// A stop of the fan that the gauge did not take is sent again whenever the
// gauge answers again: through the view timer's channel check on the shown
// screen, or through Device Connection > OK with the screen closed. While
// the gauge stays silent the retries tell the technician nothing new.
TEST_F(GaugeFailure, AFanStopTheGaugeDidNotTakeIsSentAgainWhenItAnswers)
{
    enum Way { kChannelCheck, kDeviceConnection };
    struct Case {
        const char* name;
        Way way;
    } cases[] = {
        {"the view timer's channel check", kChannelCheck},
        {"Device Connection, OK", kDeviceConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Begin());
        CTestGraph1& s = *m_pStore;
        CFailureTechnician technician(m_gauge, View());
        CScopedAnswerer scoped(technician);
        ASSERT_TRUE(RunTest([&](CTestGraph1& store) {
            if (!SamplingSecondStation(store))
                return false;
            EXPECT_EQ("ok", Control("plant fault silent"));
            return true;
        })) << "still running: " << RunState();
        ASSERT_EQ(1, s.m_bFanStopUnconfirmed);
        ASSERT_EQ(1, technician.Count(IDS_FAN_MAY_BE_RUNNING));
        // The message says it in plain words.
        const auto it = std::find(technician.shown.begin(), technician.shown.end(), IDS_FAN_MAY_BE_RUNNING);
        const std::wstring text = technician.texts[static_cast<size_t>(it - technician.shown.begin())];
        EXPECT_NE(std::wstring::npos, text.find(L"fan may still be running"));
        EXPECT_NE(std::wstring::npos, text.find(L"Switch the fan off at the fan"));

        auto answerAgain = [&]() {
            if (c.way == kChannelCheck) {
                if (!s.m_bShown) {
                    ASSERT_NE(0, s.ShowTestGraph());
                }
                View().m_nTickCount = 240;
                View().OnTimer(1);
                DrainMessages();
            } else {
                View().OnOptionsDeviceConnection();
            }
        };
        // The links closed as the status line closes them on the shown
        // screen: the chosen port is opened again for the stop.
        if (c.way == kDeviceConnection)
            View().DisconnectAllDevices();
        // Still silent: tried again, nothing new to tell.
        answerAgain();
        EXPECT_EQ(1, s.m_bFanStopUnconfirmed);
        EXPECT_EQ(1, technician.Count(IDS_FAN_MAY_BE_RUNNING));
        // Back: the stop reaches the gauge.
        EXPECT_EQ("ok", Control("plant clear"));
        m_gauge.TakeFanLog();
        answerAgain();
        EXPECT_EQ(0, s.m_bFanStopUnconfirmed);
        const std::vector<int> log = m_gauge.TakeFanLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(kFanOff, log.front());
        EXPECT_EQ(1, technician.Count(IDS_FAN_MAY_BE_RUNNING));
        if (s.m_bShown)
            s.DestroyWindow();
    }
}

// The technician moves the fan slider during a run and the gauge no longer
// takes fan commands: the run ends at the next tick, through the status
// line rather than a step. The links close with the fan's stop sent first,
// and the message that ends the run says that the fan may still be
// running, since the gauge confirmed no stop.
TEST_F(GaugeFailure, AGaugeLostOnTheSlidersSpeedIsToldOfWithTheFanThatMayRun)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    CTestGraph1& s = *m_pStore;
    CFailureTechnician technician(m_gauge, View());
    CScopedAnswerer scoped(technician);
    ASSERT_NE(0, s.ShowTestGraph());
    int nSentBeforeTheEnd = -1;
    ASSERT_TRUE(RunTest([&](CTestGraph1& store) {
        if (!AdjustingAfterFirstPoint(store))
            return false;
        EXPECT_EQ("ok", Control("fault silent 16 0 0"));
        // The slider a little faster, as its keys and the mouse move it.
        const HWND hSlider = ::GetDlgItem(store.GetSafeHwnd(), IDC_TG_FAN_SLIDER);
        EXPECT_NE(nullptr, hSlider);
        const LRESULT nPosition = ::SendMessageW(hSlider, TBM_GETPOS, 0, 0) + 200;
        ::SendMessageW(hSlider, TBM_SETPOS, TRUE, nPosition);
        ::SendMessageW(store.GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, nPosition),
                       reinterpret_cast<LPARAM>(hSlider));
        // The gauge is out of use; no step has ended the run yet.
        EXPECT_EQ(0, store.m_DevicesInUse);
        EXPECT_EQ(1, store.m_bTestRunning);
        nSentBeforeTheEnd = store.m_nFanCommandsSent;
        return true;
    })) << "still running: " << RunState();

    ASSERT_EQ(1, technician.Count(IDS_COMMUNICATION_LOST));
    std::wstring told;
    for (const std::wstring& text : technician.texts)
        told += text + L"\n";
    EXPECT_NE(std::wstring::npos, told.find(L"fan may still be running")) << std::string(told.begin(), told.end());
    EXPECT_EQ(1, s.m_bFanStopUnconfirmed);
    // The stop was tried, each of its attempts.
    EXPECT_GE(s.m_nFanCommandsSent - nSentBeforeTheEnd, CTestGraph1::kFanStopAttempts);
    EXPECT_EQ(1, s.m_CompletedTests[0]);
    ExpectRunCleared(s);
    s.DestroyWindow();
}

// In the semi-automatic method the fan is the technician's: a gauge lost
// while the program never commanded the fan sends it nothing and tells
// nothing about it.
TEST_F(GaugeFailure, SemiAutomaticGaugeLostSendsNoFanCommand)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    CTestGraph1& s = *m_pStore;
    View().m_pSettings->m_chMethodLetter[0] = L'S';
    View().m_pSettings->m_nMethodIndex = 2;
    CFailureTechnician technician(m_gauge, View());
    CScopedAnswerer scoped(technician);
    ASSERT_NE(0, s.ShowTestGraph());
    const int nSent = s.m_nFanCommandsSent;
    EXPECT_EQ("ok", Control("plant fault silent"));
    // Idle readings until the status line reports the gauge and closes it.
    for (int i = 0; i < 20 && s.m_DevicesInUse > 0; ++i) {
        View().OnTimer(1);
        DrainMessages();
    }
    View().OnTimer(1);
    DrainMessages();
    EXPECT_EQ(0, s.m_DevicesInUse);
    EXPECT_EQ(nSent, s.m_nFanCommandsSent);
    EXPECT_TRUE(m_gauge.TakeFanLog().empty());
    EXPECT_EQ(0, technician.Count(IDS_FAN_MAY_BE_RUNNING));
    s.DestroyWindow();
    View().m_pSettings->m_chMethodLetter[0] = L'A';
    View().m_pSettings->m_nMethodIndex = 1;
}

// The fan stopped as the links close goes through the test screen: its
// slider and speed number show 0, not the speed before.
TEST_F(GaugeFailure, ClosingThePortsStopsTheFanOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    CTestGraph1& s = *m_pStore;
    ASSERT_NE(0, s.ShowTestGraph());
    const HWND hWnd = s.GetSafeHwnd();
    s.m_bFanValueShown = 1;
    // The slider spans the gauge's fan range, as the idle readings set it.
    s.UpdateSpeedSliderRange(0.0);
    s.SetFanSpeed(3000.0);
    ASSERT_EQ(3000, ::SendDlgItemMessageW(hWnd, IDC_TG_FAN_SLIDER, TBM_GETPOS, 0, 0));
    m_gauge.TakeFanLog();
    View().CloseAllDevicePorts();
    EXPECT_EQ(0, ::SendDlgItemMessageW(hWnd, IDC_TG_FAN_SLIDER, TBM_GETPOS, 0, 0));
    wchar_t szSpeed[16] = {};
    ::GetDlgItemTextW(hWnd, IDC_TG_FAN_SPEED, szSpeed, 16);
    EXPECT_STREQ(L"0", szSpeed);
    EXPECT_DOUBLE_EQ(0.0, s.m_FanSpeed);
    EXPECT_EQ((std::vector<int>{kFanOff}), m_gauge.TakeFanLog());
    EXPECT_EQ(0, s.m_bFanStopUnconfirmed);
    s.DestroyWindow();
}

// Esc while the fan is adjusted: it pauses the run unless it was pressed in
// the ring list, where it belongs to the list (the adjustment leaves it to the
// screen's message handling, which must not pause either).
TEST_F(GaugeFailure, EscOnTheRingListDoesNotPauseTheRun)
{
    ASSERT_TRUE(m_gauge.Start(kGaugePort, {"pressure 1 20", "pressure 2 100"}));
    ASSERT_NO_FATAL_FAILURE(ConnectPrimaryGauge(View(), *m_pStore));
    CTestGraph1& s = *m_pStore;
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    ASSERT_NE(0, s.ShowTestGraph());
    const HWND hWnd = s.GetSafeHwnd();
    struct Case {
        const char* name;
        int nFocus;
        int nPressedIn;  // the window that had the focus when Esc was pressed
        int nResult;     // the adjustment: 0 interrupted, 1 every pass run
        int bPause;
    } cases[] = {
        {"the ring list", IDC_TG_RING_LIST, IDC_TG_RING_LIST, 1, 0},
        {"the fan slider", IDC_TG_FAN_SLIDER, IDC_TG_FAN_SLIDER, 0, 1},
        // Closing the list gave the slider the focus before the Esc was read.
        {"the ring list, the focus moved on since", IDC_TG_FAN_SLIDER, IDC_TG_RING_LIST, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.m_bTestRunning = 1;
        s.m_bPauseEnabled = 1;
        s.m_bPauseRequest = s.m_bStopPending = s.m_bUserStop = 0;
        s.m_FanSpeed = 2000.0;
        const HWND hFocus = ::GetDlgItem(hWnd, c.nFocus);
        ::SetFocus(hFocus);
        ASSERT_EQ(hFocus, ::GetFocus());
        ::PostMessageW(::GetDlgItem(hWnd, c.nPressedIn), WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_EQ(c.nResult, s.AdjustFanStep(100.0, 20.0, 0.0, 50.0, 1.0, 0));
        EXPECT_EQ(c.bPause, s.m_bPauseRequest);
        EXPECT_EQ(0, s.m_bStopPending);
        EXPECT_EQ(0, s.m_bUserStop);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
    }
    s.m_bTestRunning = 0;
    s.m_bPauseRequest = 0;
    EXPECT_TRUE(answerer.programMessages.empty());
    s.DestroyWindow();
}

namespace {

// The count of a "stats" answer of the network gauge model.
long long ModelStat(CNetworkGaugeModel& model, const char* pszKey)
{
    const std::string stats = model.Apply("stats");
    const std::string key = std::string(pszKey) + "=";
    const size_t nAt = stats.find(key);
    return nAt == std::string::npos ? -1 : std::stoll(stats.substr(nAt + key.size()));
}

// The technician's Esc once the gauge has dropped its connection, as the
// program tries to bring it back; posted to the thread that runs the test.
class CEscWhenDropped {
public:
    CEscWhenDropped(CNetworkGaugeModel& model, DWORD dwThread)
        : m_worker([&model, dwThread, this] {
              for (int t = 0; t < 2000 && !m_bStop && model.IsServingClient(); ++t)
                  Sleep(10);
              // The key pressed while the program listens for the gauge; it
              // is taken at the next attempt.
              for (int t = 0; t < 30 && !m_bStop; ++t)
                  Sleep(10);
              if (!m_bStop)
                  ::PostThreadMessageW(dwThread, WM_KEYDOWN, VK_ESCAPE, 1);
          })
    {
    }
    ~CEscWhenDropped()
    {
        m_bStop = true;
        m_worker.join();
    }
    CEscWhenDropped(const CEscWhenDropped&) = delete;
    CEscWhenDropped& operator=(const CEscWhenDropped&) = delete;

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_worker;
};

// The same runs on a network gauge found by the program under auto-selection,
// its building and fan behind it.
class GaugeFailureNetwork : public GaugeFailure {
public:
    void TearDown() override
    {
        CloseLink();
        m_pModel.reset();
        View().ResetNetDeviceRecord(View().m_NetDevice);
        View().m_nPrimaryPort = -1;
        GaugeFailure::TearDown();
    }
    void CloseLink()
    {
        CQarCommunications& link = *View().m_pLink[0];
        if (link.m_bSocketOpen || link.m_bConnected)
            link.CloseWifiConnection();
        link.m_bIdentified = 0;
    }
    // A fresh store and a fresh gauge, taken into use by the program.
    void BeginOnNetwork(bool bAnnounced)
    {
        CloseLink();
        m_pModel = std::make_unique<CNetworkGaugeModel>();
        CNetworkGaugeModel& model = *m_pModel;
        m_pStore->ClearAllTestData();
        m_pStore->m_CurrentRing[0] = 1;
        std::ostringstream plant;
        plant << "plant on cb " << kBuildingC << " nb " << kBuildingN
              << " baseline 0 noise 0.2 seed 11 flow 0.3 lag 0.5 dir P";
        for (const std::string& line : {plant.str(), RingLine(*View().m_pFanCalibration, 1),
                                        "serial " + std::to_string(kNetworkSerial),
                                        std::string(bAnnounced ? "announce every 100" : "announce off")})
            ASSERT_EQ("ok", model.Apply(line)) << line;
        ASSERT_TRUE(model.Start());
        CSimbrel1View& view = View();
        view.m_bAutoSelect = 1;
        view.m_nPrimaryPort = -1;
        view.m_NetDevice.m_strAddress = L"127.0.0.1";
        view.m_NetDevice.m_nPort = model.GetPort();
        view.m_NetDevice.m_nDeviceType = model.GetDeviceType();
        view.m_NetDevice.m_nSerialNumber = kNetworkSerial;
        ASSERT_EQ(1, m_pStore->AllocateChannels());
        ASSERT_EQ(1, m_pStore->m_DevicesInUse);
        ASSERT_EQ(1, view.m_pLink[0]->m_bNetwork);
        AddEarlierTest();
    }

    std::unique_ptr<CNetworkGaugeModel> m_pModel;
};

}  // namespace

// A network gauge that drops its connection in the middle of a run: back in
// reach, it is connected again and the run goes on where it was (the
// opening baseline, the fan's adjustment, a station's reading) to a whole
// test, with one connection more; out of reach (the technician ends the
// attempts with Esc), the run ends as the gauge's loss does, with no further
// connection tried.
TEST_F(GaugeFailureNetwork, AGaugeBackInReachContinuesTheRunAndOneOutOfReachEndsIt)
{
    struct Case {
        const char* name;
        bool (*when)(CTestGraph1&);   // nullptr: at the prompt
        UINT nPrompt;
        const char* fault;
        bool bBack;
        bool bStarts;                 // the test starts at all
        int nCompleted;
        std::vector<UINT> told;       // of the lost gauge and the fan
    } cases[] = {
        {"dropped while the fan is adjusted, back", AdjustingAfterFirstPoint, 0, "fault close G0 skip=1", true,
         true, 2, {}},
        {"dropped at a station, back", SamplingSecondStation, 0, "fault close G0", true, true, 2, {}},
        {"dropped in the opening baseline, back", nullptr, IDS_COVER_FAN_INLET_START, "fault close G0 skip=2", true,
         true, 2, {}},
        {"dropped while the fan is adjusted, out of reach", AdjustingAfterFirstPoint, 0, "fault close G0 skip=1",
         false, true, 1, {IDS_FAN_MAY_BE_RUNNING, IDS_COMMUNICATION_LOST}},
        {"dropped in the opening baseline, out of reach", nullptr, IDS_COVER_FAN_INLET_START,
         "fault close G0 skip=2", false, false, 1, {IDS_COMMUNICATION_LOST}},
    };
    const DWORD dwThread = ::GetCurrentThreadId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(BeginOnNetwork(c.bBack));
        CTestGraph1& s = *m_pStore;
        CNetworkGaugeModel& model = *m_pModel;
        CFailureTechnician technician([&model](const std::string& line) { return model.Apply(line); }, View());
        std::unique_ptr<CEscWhenDropped> pEsc;
        auto act = [&]() {
            EXPECT_EQ("ok", model.Apply(c.fault));
            if (!c.bBack)
                pEsc = std::make_unique<CEscWhenDropped>(model, dwThread);
        };
        if (c.nPrompt != 0) {
            technician.onShown = [&](UINT nID) {
                if (nID == c.nPrompt && s.m_CompletedTests[0] == 1)
                    act();
            };
        }
        CScopedAnswerer scoped(technician);
        const long long nConnections = ModelStat(model, "connections");
        CStopwatch watch;
        const int bStarted = s.StartTest();
        ASSERT_EQ(c.bStarts ? 1 : 0, bStarted);
        bool bDone = c.when == nullptr;
        ASSERT_TRUE(RunToTheEnd(kRunLimitMs, [&]() {
            if (!bDone && c.when(s)) {
                bDone = true;
                act();
            }
        })) << "still running: " << RunState();
        pEsc.reset();
        std::printf("[ INFO     ] %s: %.1f s\n", c.name, watch.ElapsedMs() / 1000.0);

        std::vector<UINT> told;
        for (UINT nID : technician.shown) {
            if (nID == IDS_COMMUNICATION_LOST || nID == IDS_FAN_MAY_BE_RUNNING)
                told.push_back(nID);
        }
        EXPECT_EQ(c.told, told);
        // Back: connected again (a second try when the first was cut short),
        // never again and again; out of reach: no connection tried after Esc.
        const long long nNew = ModelStat(model, "connections") - nConnections;
        if (c.bBack) {
            EXPECT_GE(nNew, 1);
            EXPECT_LE(nNew, 2);
        } else {
            EXPECT_EQ(0, nNew);
        }
        EXPECT_EQ(c.nCompleted, s.m_CompletedTests[0]);
        if (c.nCompleted == 2) {
            ExpectSecondTestAlone(s, m_strEarlier);
            EXPECT_EQ(1, s.m_DevicesInUse);
        } else {
            EXPECT_EQ(4, s.m_StationCount[0]);
            EXPECT_EQ(m_strEarlier, EarlierText());
        }
        ExpectRunCleared(s);
    }
}

namespace {

std::wstring ReadUtf16File(const std::wstring& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 2)
        return std::wstring();
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
    return text;
}

// The whole program with a test running against the simulated building, and
// the main window's close arriving while a station is measured.
class HeldBackClose : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SerialPortsReady());
        m_nSavedDirection = g_nCurrentDirection;
        m_bSavedLive = g_bLiveReadings;
        g_nCurrentDirection = 0;
        // The program starts from its factory settings: defaults saved by
        // the suites before this one (another test direction or standard)
        // would start another test than this one sets. Put back afterwards.
        wchar_t szAppData[MAX_PATH] = {};
        ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, szAppData);
        m_defaults = std::wstring(szAppData) + L"\\Quillmar\\QARSEAL Vudadar 5.1\\DefaultSettings.dat";
        ::DeleteFileW((m_defaults + L".aside").c_str());
        m_bDefaultsAside = ::MoveFileW(m_defaults.c_str(), (m_defaults + L".aside").c_str()) != FALSE;
    }
    void TearDown() override
    {
        if (m_bDefaultsAside)
            ::MoveFileExW((m_defaults + L".aside").c_str(), m_defaults.c_str(), MOVEFILE_REPLACE_EXISTING);
        g_bLiveReadings = m_bSavedLive;
        // A program the close did not end is closed here.
        if (m_app.m_pMainWnd == nullptr) {
            m_pFrame = nullptr;
            m_pView = nullptr;
        }
        CloseProgram();
        m_gauge.Stop();
        g_nCurrentDirection = m_nSavedDirection;
    }

    // The program on the simulated building, its test open with one
    // earlier test (what the close offers to save).
    void StartOnTheBuilding()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        CSimbrel1View& view = *m_pView;
        CTestGraph1& s = *view.m_pTestGraph;
        SetUpShortTest(view);
        std::ostringstream plant;
        plant << "plant on cb " << kBuildingC << " nb " << kBuildingN
              << " baseline 0 noise 0.2 seed 11 flow 0.3 lag 0.5 dir P";
        ASSERT_TRUE(m_gauge.Start(kGaugePort, {plant.str(), RingLine(*view.m_pFanCalibration, 1)}));
        ASSERT_NO_FATAL_FAILURE(ConnectPrimaryGauge(view, s));
        AddEarlierTest(s);
        view.m_bTestOpen = 1;
        g_bLiveReadings = 1;
    }

    // The close box (posted as the window manager sends it) or File > Exit
    // (whose command closes the window at once when it is handled), while
    // the step runs: its message pump meets the close first; then the
    // program's loop takes what the tick left queued, for up to 5 s or
    // until the main window has gone.
    void CloseDuringAStep(UINT nMessage, WPARAM wParam)
    {
        ASSERT_TRUE(::PostMessageW(m_pFrame->GetSafeHwnd(), nMessage, wParam, 0));
        m_pView->OnTimer(1);
        for (int i = 0; i < 500 && m_app.m_pMainWnd != nullptr; ++i) {
            DrainMessages();
            Sleep(10);
        }
    }

    void ExpectCloseCarriedOut(UINT nMessage, WPARAM wParam)
    {
        ASSERT_NO_FATAL_FAILURE(StartOnTheBuilding());
        CSimbrel1View& view = *m_pView;
        CTestGraph1& s = *view.m_pTestGraph;
        const std::wstring path = MakeTempFolder(L"held-back-close") + L"closed.bld";
        CFailureTechnician technician(m_gauge, view);
        technician.answers[IDS_TEST_CHANGED_SAVE_QUESTION] = {kAnswerYes};
        // The close asks first; Yes ends the test as Stop Test does, whose
        // own question keeps its data or not (No).
        technician.answers[IDS_END_TEST_TO_CLOSE] = {kAnswerYes};
        technician.answers[IDS_RETAIN_TEST_DATA] = {kAnswerNo};
        technician.savePath = path;
        {
            CScopedAnswerer scoped(technician);
            ASSERT_EQ(1, s.StartTest());
            CStopwatch watch;
            while (!SamplingSecondStation(s) && s.m_bTestRunning && watch.ElapsedMs() < kRunLimitMs)
                view.OnTimer(1);
            ASSERT_TRUE(SamplingSecondStation(s)) << RunState(s);
            ASSERT_GT(s.m_FanSpeed, 0.0);
            m_gauge.TakeFanLog();

            const HWND hFrame = m_pFrame->GetSafeHwnd();
            CloseDuringAStep(nMessage, wParam);
            EXPECT_EQ(nullptr, m_app.m_pMainWnd);
            EXPECT_FALSE(::IsWindow(hFrame));
        }
        const std::vector<int> log = m_gauge.TakeFanLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(kFanOff, log.back());
        EXPECT_EQ(1, technician.Count(IDS_END_TEST_TO_CLOSE));
        EXPECT_EQ(1, technician.Count(IDS_RETAIN_TEST_DATA));
        EXPECT_EQ(1, technician.Count(IDS_TEST_CHANGED_SAVE_QUESTION));
        EXPECT_EQ(0, technician.Count(IDS_FAN_MAY_BE_RUNNING));
        // The earlier test saved, nothing of the one cut short.
        const std::wstring text = ReadUtf16File(path);
        EXPECT_NE(std::wstring::npos, text.find(L"Station_count: 4\n"));
        EXPECT_NE(std::wstring::npos, text.find(L"Completed_Tests: 1\n"));
    }

    CScaledClock m_clock{5};
    CScopedProgramClock m_scopedClock{m_clock};
    CGaugeSimulator m_gauge;
    int m_nSavedDirection = 0;
    int m_bSavedLive = 0;
    std::wstring m_defaults;
    bool m_bDefaultsAside = false;
};

}  // namespace

// The close box or File > Exit while a station is measured: the run's message
// pump holds the close back until the step has returned; then the technician
// is asked whether to end the test (Yes), the test ends as Stop Test ends it
// (its data not retained), and the close is carried out: the fan stopped,
// the links closed, the technician asked to save, and the file saved
// without the half test.
TEST_F(HeldBackClose, TheCloseBoxDuringARun)
{
    ExpectCloseCarriedOut(WM_SYSCOMMAND, SC_CLOSE);
}

TEST_F(HeldBackClose, FileExitDuringARun)
{
    ExpectCloseCarriedOut(WM_COMMAND, ID_APP_EXIT);
}

// A close while a cruise holds the building asks the cruise's own question,
// once however many closes come while it is open. No leaves the cruise
// going, its fan at the speed it had, and asks nothing more; Yes ends the
// cruise as Stop Cruise does, without asking that again, and the close goes
// on with the fan stopped: the save question, and a file without a trace of
// the cruise.
TEST_F(HeldBackClose, ACloseDuringACruise)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheBuilding());
    CSimbrel1View& view = *m_pView;
    CTestGraph1& s = *view.m_pTestGraph;
    const HWND hFrame = m_pFrame->GetSafeHwnd();
    const std::wstring path = MakeTempFolder(L"cruise-close") + L"closed.bld";
    CFailureTechnician technician(m_gauge, view);
    technician.cruisePressure = 30.0;
    technician.savePath = path;
    technician.answers[IDS_TEST_CHANGED_SAVE_QUESTION] = {kAnswerYes};
    // The fan commands the gauge has taken, read at every prompt.
    std::vector<int> fan;
    auto takeFanLog = [&] {
        const std::vector<int> log = m_gauge.TakeFanLog();
        fan.insert(fan.end(), log.begin(), log.end());
    };
    struct Close {
        const char* name;
        UINT nMessage;
        WPARAM wParam;
        INT_PTR nAnswer;
        int nClosesWhileAsked;   // closes arriving while the question is open
    } closes[] = {
        {"the close box, No", WM_SYSCOMMAND, SC_CLOSE, kAnswerNo, 0},
        {"File > Exit and a second close while asked, No", WM_COMMAND, ID_APP_EXIT, kAnswerNo, 1},
        {"the close box and a second close while asked, Yes", WM_SYSCOMMAND, SC_CLOSE, kAnswerYes, 1},
    };
    int nClosesToCome = 0;
    int nCruiseModeAtSave = -1;
    double dSpeedAtSave = -1.0;
    size_t nFanAtSave = 0;
    technician.onShown = [&](UINT nID) {
        takeFanLog();
        if (nID == IDS_TEST_CHANGED_SAVE_QUESTION) {
            nCruiseModeAtSave = s.m_bTestRunning ? s.m_CruiseMode : 0;
            dSpeedAtSave = s.m_FanSpeed;
            nFanAtSave = fan.size();
        }
        // The question's own loop hands the frame what comes meanwhile.
        if (nID == IDS_END_CRUISING_QUESTION && nClosesToCome > 0) {
            --nClosesToCome;
            ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
            DrainMessages();
        }
    };
    CScopedAnswerer scoped(technician);
    s.OnCruise();
    ASSERT_EQ(1, s.m_bTestRunning);
    ASSERT_EQ(1, s.m_CruiseMode);
    for (int i = 0; i < 30 && s.m_bTestRunning; ++i)
        view.OnTimer(1);
    ASSERT_EQ(1, s.m_bTestRunning) << RunState(s);
    ASSERT_GT(s.m_FanSpeed, 0.0);

    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        nClosesToCome = c.nClosesWhileAsked;
        technician.answers[IDS_END_CRUISING_QUESTION] = {c.nAnswer};
        takeFanLog();
        const size_t nFanBefore = fan.size();
        const int nAskedBefore = technician.Count(IDS_END_CRUISING_QUESTION);
        if (c.nAnswer == kAnswerNo) {
            ASSERT_TRUE(::PostMessageW(hFrame, c.nMessage, c.wParam, 0));
            view.OnTimer(1);
            DrainMessages();
            takeFanLog();
            EXPECT_EQ(nAskedBefore + 1, technician.Count(IDS_END_CRUISING_QUESTION));
            // The cruise goes on, the fan never stopped for the close.
            for (int i = 0; i < 10; ++i)
                view.OnTimer(1);
            takeFanLog();
            EXPECT_EQ(1, s.m_bTestRunning);
            EXPECT_EQ(1, s.m_CruiseMode);
            EXPECT_GT(s.m_FanSpeed, 0.0);
            EXPECT_GT(fan.size(), nFanBefore) << "the fan was not driven after No";
            for (size_t k = nFanBefore; k < fan.size(); ++k)
                EXPECT_NE(kFanOff, fan[k]) << "the fan was stopped by a close answered No";
            EXPECT_EQ(0, technician.Count(IDS_TEST_CHANGED_SAVE_QUESTION));
            EXPECT_NE(nullptr, m_app.m_pMainWnd);
            EXPECT_TRUE(::IsWindow(hFrame));
        } else {
            CloseDuringAStep(c.nMessage, c.wParam);
            takeFanLog();
            // Asked once: the stop took the close's Yes as its own.
            EXPECT_EQ(nAskedBefore + 1, technician.Count(IDS_END_CRUISING_QUESTION));
            EXPECT_EQ(1, technician.Count(IDS_TEST_CHANGED_SAVE_QUESTION));
            // Before the save question the cruise had ended and its fan had
            // been stopped.
            EXPECT_EQ(0, nCruiseModeAtSave);
            EXPECT_EQ(0.0, dSpeedAtSave);
            ASSERT_GT(nFanAtSave, nFanBefore);
            EXPECT_EQ(kFanOff, fan[nFanAtSave - 1]);
            ASSERT_FALSE(fan.empty());
            EXPECT_EQ(kFanOff, fan.back());
            EXPECT_EQ(nullptr, m_app.m_pMainWnd);
            EXPECT_FALSE(::IsWindow(hFrame));
        }
    }
    EXPECT_EQ(0, technician.Count(IDS_END_TEST_TO_CLOSE));
    EXPECT_EQ(0, technician.Count(IDS_FAN_MAY_BE_RUNNING));
    // The earlier test saved as it was: a cruise stores nothing.
    const std::wstring text = ReadUtf16File(path);
    EXPECT_NE(std::wstring::npos, text.find(L"Station_count: 4\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"Completed_Tests: 1\n"));
}
