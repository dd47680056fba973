// A gauge that fails while a test runs: unplugged, deaf to fan commands,
// late, over its range, a network gauge that drops off the network; the
// main window closed and Esc pressed on the ring list while the fan is
// adjusted. Each case is a whole run of the real program against the
// simulator, with the fault made by the simulator at a moment of the run.
// A technician opens a file that holds one finished test of the building,
// runs a second test, meets the fault and saves the file; what is judged is
// what the technician and the simulator saw: the messages, the status line,
// the fan commands the gauge received, and the saved file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::SimulatedGauge;

namespace {

using walkthrough::kBuildingC;
using walkthrough::kBuildingN;
using walkthrough::kNetworkFanOff;
using walkthrough::kNoisePa;
using walkthrough::kSerialFanOff;

constexpr int kNetworkSerial = 8080;

// When in the run the simulator misbehaves: at the first sight of this on
// the status line.
enum class Moment { kBaseline, kAdjusting, kSampling };

const wchar_t* StatusOf(Moment moment)
{
    switch (moment) {
    case Moment::kBaseline:
        return L"Measuring Baseline Pressure";
    case Moment::kAdjusting:
        return L"Adjusting Fan for";
    case Moment::kSampling:
        return L"Sampling Data";
    }
    return L"";
}

// What the technician does at that moment besides the simulator's fault.
enum class Action {
    kNone,
    kCloseMainWindow,
    kEscOnRingList,
    kEscWhileReconnecting  // Esc once the screen says the network gauge is sought again
};

constexpr const wchar_t* kReconnecting = L"Lost Connection - Attempting Reconnect";

// How the run ends.
enum class Outcome {
    kGoesOn,      // the second test is completed and saved
    kEnds,        // the run ends, the second test leaves nothing behind
    kProgramEnds  // the program closes
};

struct FaultCase {
    const char* name;
    bool network;
    Moment moment;
    std::vector<std::string> fault;    // control lines at the moment
    std::vector<std::string> recover;  // once the run has ended: the gauge plugged back, the fault gone
    Action action;
    Outcome outcome;
    // A part of the message the technician must see, or nullptr.
    const wchar_t* message;
    // A part of the status line the technician must see after the fault, or
    // nullptr.
    const wchar_t* status;
    // The gauge could not confirm the stopped fan when the run ended: the
    // technician must be told to switch it off at the fan.
    bool fanMayRun;
    // The gauge is put right this long after the program monitors it again
    // (its readings answered once more), not as soon as the run has ended.
    int recoverAfterMs = 0;
    // The technician's answer to the question whether to save the changed
    // test, asked when the main window is closed.
    const wchar_t* saveAnswer = L"No";
    // Every processor of the machine kept busy by the test through the run.
    bool busyMachine = false;
};

// Threads that keep every processor busy while they exist: the machine of a
// technician running other programs beside this one.
class BusyMachine {
public:
    BusyMachine()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 0; k < count; ++k)
            m_threads.emplace_back([this] {
                unsigned long long n = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    n = n * 6364136223846793005ULL + 1442695040888963407ULL;
                m_sink.fetch_add(n, std::memory_order_relaxed);
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long long> m_sink{0};
    std::vector<std::thread> m_threads;
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// The technician's words for a fan the program could not stop.
constexpr const wchar_t* kFanMayRun = L"The fan may still be running";

// The finished test the technician opens: a CGSB depressurization test of
// the simulated building, saved by the program.
// The lines of one test's block of a saved file: its temperatures and
// its data points (the fit of the direction follows the tests and may
// change with a second test).
std::vector<std::wstring> TestLines(const std::wstring& text, int test)
{
    std::vector<std::wstring> lines;
    const std::wstring suffix = L"_for_Test_" + std::to_wstring(test) + L":";
    const std::wstring heading = L"DEPRESSURIZATION TEST " + std::to_wstring(test) + L"\n";
    size_t at = text.find(heading);
    if (at == std::wstring::npos)
        return lines;
    at += heading.size();
    while (at < text.size()) {
        const size_t end = text.find(L'\n', at);
        const std::wstring line = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        if (line.rfind(L"DEPRESSURIZATION ", 0) == 0)
            break;
        if (!line.empty())
            lines.push_back(line);
        if (end == std::wstring::npos)
            break;
        at = end + 1;
    }
    return lines;
}

// The longest a technician may wait for the program to answer while it
// reads a gauge that has gone: the reading's own bound of ten seconds and
// the time to report it.
constexpr std::chrono::milliseconds kAnswerWithin{15000};
// What the window should do on any machine: answer within a moment, its
// waits for a gauge answering meanwhile. Printed with each row, not held
// against it: a machine loaded past its processors may take longer.
constexpr std::chrono::milliseconds kAnswerGoal{2000};

// How the machine was loaded while a row ran, for its printed line: what
// tools/load-machine says it runs (VUDADAR_MACHINE_LOAD) and the load
// average when the row ended, or nothing on a machine left to the tests.
std::string MachineLoad()
{
    wchar_t load[256] = {};
    if (::GetEnvironmentVariableW(L"VUDADAR_MACHINE_LOAD", load, 256) == 0)
        return {};
    std::string text = " on a loaded machine (" + drive::Utf8(load);
    std::ifstream average("Z:\\proc\\loadavg");
    std::string oneMinute;
    if (average >> oneMinute)
        text += ", load average " + oneMinute + " on " + std::to_string(std::thread::hardware_concurrency()) +
                " processors";
    return text + ")";
}

// What the technician does, done again while the program does not answer
// (the driver gives up on a window after a few seconds: the program is
// busy) until it does; the longest wait is kept. Any other failure, and a
// program that stays busy four times longer than a technician may wait,
// fail the test.
template <typename Action>
auto WhenAnswering(const Action& action, std::chrono::milliseconds& longest)
{
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        try {
            auto result = action();
            longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - begin));
            return result;
        } catch (const drive::Failure& failure) {
            const bool busy = std::string(failure.what()).find("the program is busy") != std::string::npos;
            if (!busy || std::chrono::steady_clock::now() - begin > 4 * kAnswerWithin)
                throw;
        }
    }
}

// A window's text read as the technician reads the screen.
std::wstring TextWhenAnswering(const Window& window, std::chrono::milliseconds& longest)
{
    return WhenAnswering([&] { return window.Text(); }, longest);
}

class FaultTest : public walkthrough::DeviceTest, public ::testing::WithParamInterface<FaultCase> {
public:
    // The table's wall time, printed with its results.
    //
    // Its programs run their clock at a rate of their own. Each of these runs
    // is a second test of a file whose earlier fit belongs to another
    // building, so the fan takes longer than usual to settle at its first
    // targets, and after the ring change it climbs again from a standstill:
    // some three hundred fan steps, each a gauge exchange in real time. The
    // program pauses a run whose fan has not settled within two minutes of
    // its time. At the walkthroughs' usual rate that is 24 s of real time, at
    // a rate of 3 40 s, which the steps after the ring change outlast on two
    // busy processors; at this rate it is 60 s, while the fault moments and
    // the technician's waits stay measured in real time.
    static void SetUpTestSuite()
    {
        s_tableStart = std::chrono::steady_clock::now();
        wchar_t rate[16] = {};
        if (::GetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE", rate, 16) > 0)
            s_walkthroughRate = rate;
        ::SetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE", L"2");
    }
    static void TearDownTestSuite()
    {
        ::SetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE",
                                  s_walkthroughRate.empty() ? nullptr : s_walkthroughRate.c_str());
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - s_tableStart);
        std::printf("[ table    ] the whole runs with a failing gauge took %lld s\n",
                    static_cast<long long>(seconds.count()));
    }

protected:
    static inline std::chrono::steady_clock::time_point s_tableStart;
    static inline std::wstring s_walkthroughRate;

    // The fixture opened as a technician opens a test file: File > Retrieve
    // Existing Test, a copy of it in the test's folder.
    std::wstring OpenFinishedTest()
    {
        return walkthrough::ReadTestFile(
            walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/maple-house.bld", m_folder));
    }

    // How many times the program has connected to the network gauge.
    int Connections()
    {
        const std::string stats = m_gauge->Require("stats");
        const size_t at = stats.find("connections=");
        return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 12));
    }

    Window TestScreen()
    {
        m_program.Menu({L"Goto", L"Test Graph"});
        const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
        m_technician.WaitLive(screen);
        screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
        m_technician.InstallRing(1);
        return screen;
    }
};

}  // namespace

TEST_P(FaultTest, TheFanStopsTheProgramAnswersAndTheFileKeepsOnlyFinishedTests)
{
    const FaultCase& c = GetParam();
    const bool bRigCheck = c.fault.empty() && c.action == Action::kNone;
    SCOPED_TRACE(bRigCheck ? "the run without a fault: a gauge lost here is the rig's failure (the simulator or "
                             "the machine), not the program's"
                           : "a run with a failing gauge");
    const std::string plant = walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D");
    // The network gauge announces itself every 100 ms: at the table's clock
    // rate each listen of the program lasts half a second.
    if (c.network)
        StartProgram(std::make_unique<SimulatedGauge>(
            "rq80", 0,
            std::vector<std::string>{"serial " + std::to_string(kNetworkSerial), "announce every 100", plant}));
    else
        StartProgram(std::make_unique<SimulatedGauge>(std::vector<std::string>{plant}));
    const int fanOff = c.network ? kNetworkFanOff : kSerialFanOff;

    const std::wstring before = OpenFinishedTest();
    const std::filesystem::file_time_type openedWritten =
        std::filesystem::last_write_time(std::filesystem::path(m_folder + L"\\maple-house.bld"));
    ASSERT_FALSE(TestLines(before, 1).empty()) << "the fixture holds no test";
    m_technician.ConnectGauge(c.network, m_gauge->ProgramPort());
    // Before a close the technician has written a comment: the test has
    // changed since it was opened, and the close asks whether to save it.
    constexpr const wchar_t* kComment = L"Garage door taped shut";
    if (c.action == Action::kCloseMainWindow) {
        m_program.Menu({L"Goto", L"Comments"});
        const Window comments = m_program.WaitWindow(Match::Title(L"Comments"));
        comments.Child(IDC_COMMENTS_TEXT).Type(kComment);
    }
    const Window screen = TestScreen();
    ASSERT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
    m_technician.answers[L"Data from more than one test"] = L"Proceed with Test";
    m_technician.answers[L"Do you wish to save"] = c.saveAnswer;
    // A close asks first whether to end the running test: Yes.
    m_technician.answers[L"Closing the program ends it"] = L"Yes";
    // Saved where it was opened from, over the file.
    const std::wstring opened = m_folder + L"\\maple-house.bld";
    m_technician.onDialog = [&](const Window& dialog) {
        if (dialog.Text().find(L"Save Building Test File") == std::wstring::npos)
            return false;
        m_program.ChooseFile(opened);
        return true;
    };

    // The run, with the fault at its moment; every status line seen.
    std::set<std::wstring> statuses;
    bool faulted = false;
    bool recovered = false;
    bool closed = false;
    std::vector<int> fanAtFault;
    int connectionsAtFault = 0;
    std::optional<std::chrono::steady_clock::time_point> escAt, endedAt, closedAt, monitoringAgainAt, recoveredAt;
    std::chrono::milliseconds longestWait{0};
    const Window start = screen.Child(IDC_TG_START);
    const Window completed = screen.Child(IDC_TG_COMPLETED_TESTS);
    const Window status = screen.Child(IDC_TG_STATUS);
    m_gauge->FanLog();
    std::optional<BusyMachine> busy;
    if (c.busyMachine)
        busy.emplace();
    start.Click();
    // The program's run at the table's clock rate (three minutes on two busy
    // processors) with room to spare.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(360);
    bool started = false;
    int quiet = 0;
    try {
        while (std::chrono::steady_clock::now() < deadline) {
            if (WhenAnswering([&] { return m_technician.AnswerPrompts(); }, longestWait)) {
                started = true;
                quiet = 0;
                continue;
            }
            if (closed && !m_program.IsRunning())
                break;
            // A program still there long after its close was answered will
            // not end by itself.
            if (closedAt && std::chrono::steady_clock::now() - *closedAt > 2 * kAnswerWithin)
                break;
            // Every read goes to the program's own window procedure: a
            // program that stops answering fails it.
            const std::wstring now = TextWhenAnswering(status, longestWait);
            statuses.insert(now);
            const std::wstring caption = TextWhenAnswering(start, longestWait);
            if (caption != L"Start Test")
                started = true;
            // The fault comes at its moment while the fan runs: past the
            // baseline, once the gauge has taken a speed above off. (The
            // screen says it adjusts the fan a moment before the first such
            // command; a gauge lost in that moment leaves a fan that never
            // ran, and nobody need be told to switch it off.)
            const auto fanRuns = [&] {
                if (c.moment == Moment::kBaseline)
                    return true;
                const std::vector<int>& sent = m_gauge->AllFanCommands();
                return !sent.empty() && sent.back() != fanOff;
            };
            if (!faulted && now.find(StatusOf(c.moment)) != std::wstring::npos && fanRuns()) {
                faulted = true;
                if (c.network)
                    connectionsAtFault = Connections();
                for (const std::string& line : c.fault)
                    m_gauge->Require(line);
                if (c.action == Action::kCloseMainWindow) {
                    m_main.Close();
                    closed = true;
                    closedAt = std::chrono::steady_clock::now();
                } else if (c.action == Action::kEscOnRingList) {
                    // The technician has the ring list in hand (its list
                    // opened and closed again) and presses Esc.
                    const Window rings = screen.Child(IDC_TG_RING_LIST);
                    rings.Click();
                    rings.Key(VK_RETURN);
                    rings.Key(VK_ESCAPE);
                }
            }
            if (c.action == Action::kEscWhileReconnecting && faulted && !escAt &&
                now.find(kReconnecting) != std::wstring::npos) {
                screen.Key(VK_ESCAPE);
                escAt = std::chrono::steady_clock::now();
            }
            const bool idle = caption == L"Start Test" && screen.IsEnabled();
            if (idle && escAt && !endedAt)
                endedAt = std::chrono::steady_clock::now();
            // The run has ended in its failure once the technician was told
            // (the program tells last, after it has tried to stop the fan);
            // put right earlier, the gauge would take the program's stop.
            bool told = c.message == nullptr && now != L"Idle - Monitoring";
            for (const std::wstring& text : m_technician.messages)
                told = told || (c.message != nullptr && text.find(c.message) != std::wstring::npos);
            // A gauge put right later is put right once the program reads
            // it again, the fan command still unanswered.
            if (faulted && idle && told && !monitoringAgainAt && now == L"Idle - Monitoring")
                monitoringAgainAt = std::chrono::steady_clock::now();
            const bool bRecoverNow =
                c.recoverAfterMs == 0 ||
                (monitoringAgainAt && std::chrono::steady_clock::now() - *monitoringAgainAt >
                                          std::chrono::milliseconds(c.recoverAfterMs));
            if (faulted && idle && !recovered && !c.recover.empty() && told && bRecoverNow) {
                fanAtFault = m_gauge->AllFanCommands();
                recovered = true;
                recoveredAt = std::chrono::steady_clock::now();
                for (const std::string& line : c.recover)
                    m_gauge->Require(line);
            }
            // After a late recovery the program is watched until the gauge
            // has the fan stopped, for as long as a technician would wait.
            const auto fanStopped = [&] {
                const std::vector<int>& sent = m_gauge->AllFanCommands();
                return !sent.empty() && sent.back() == fanOff;
            };
            const bool bWatching =
                c.recoverAfterMs > 0 &&
                (!recovered || (std::chrono::steady_clock::now() - *recoveredAt < 2 * kAnswerWithin && !fanStopped()));
            if (started && idle && !bWatching &&
                (now == L"Idle - Monitoring" || TextWhenAnswering(completed, longestWait) == L"2")) {
                if (++quiet >= 10)
                    break;
            } else {
                quiet = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const drive::Failure&) {
        // After the close a window that has gone is the program closing:
        // it must then end (on a busy machine a moment after its windows).
        if (!closed)
            throw;
        m_program.WaitExit(drive::Ms(20000));
    }
    busy.reset();
    ASSERT_TRUE(faulted) << "the run never showed \"" << drive::Utf8(StatusOf(c.moment)) << "\"; asked:\n"
                         << drive::Utf8(m_technician.PromptsText());
    std::wstring asked;
    for (const std::wstring& text : m_technician.messages)
        asked += text + L"\n--\n";
    std::wstring seen;
    for (const std::wstring& s : statuses)
        seen += s + L"\n";

    // Nothing paused the run: a fault ends it or lets it go on.
    for (const std::wstring& prompt : m_technician.prompts)
        EXPECT_EQ(prompt.find(L"Test Pause"), std::wstring::npos) << "the run was paused";
    std::printf("[ waited   ] %s: the window's longest silence %lld ms (goal %lld ms, bound %lld ms)%s\n", c.name,
                static_cast<long long>(longestWait.count()), static_cast<long long>(kAnswerGoal.count()),
                static_cast<long long>(kAnswerWithin.count()), MachineLoad().c_str());
    EXPECT_LE(longestWait.count(), kAnswerWithin.count()) << "the program kept the technician waiting";
    if (c.action == Action::kEscWhileReconnecting) {
        ASSERT_TRUE(escAt) << "the screen never said the gauge was sought again";
        ASSERT_TRUE(endedAt) << "Esc did not end the run";
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(*endedAt - *escAt).count(),
                  kAnswerWithin.count())
            << "the reconnection went on after Esc";
    }

    // The fan: stopped at the gauge whenever it answered.
    const std::vector<int> fan = m_gauge->AllFanCommands();
    ASSERT_FALSE(fan.empty());
    EXPECT_EQ(fan.back(), fanOff) << "the fan was left running; asked:\n" << drive::Utf8(asked);
    EXPECT_EQ(asked.find(kFanMayRun) != std::wstring::npos, c.fanMayRun)
        << (c.fanMayRun ? "the gauge could not stop the fan and nobody said so" : "a stopped fan reported running")
        << "; asked:\n" << drive::Utf8(asked);
    // A gauge that still answered had the fan stopped when the run ended,
    // before it was put right.
    if (recovered && !c.fanMayRun && !fanAtFault.empty()) {
        EXPECT_EQ(fanAtFault.back(), fanOff) << "the fan ran on after the run ended";
    }
    if (c.message != nullptr) {
        EXPECT_NE(asked.find(c.message), std::wstring::npos) << "asked:\n" << drive::Utf8(asked);
    }
    if (c.status != nullptr) {
        EXPECT_NE(seen.find(c.status), std::wstring::npos) << "status lines seen:\n" << drive::Utf8(seen);
    }

    if (c.outcome == Outcome::kProgramEnds) {
        EXPECT_TRUE(closed);
        m_program.WaitExit(drive::Ms(20000));
        // The file opened from disk: saved on Yes (the finished test as it
        // was, the interrupted one left out), untouched on No.
        const std::filesystem::path file(opened);
        const std::wstring after = walkthrough::ReadTestFile(file.wstring());
        const bool bSaveAsked = asked.find(L"Do you wish to save") != std::wstring::npos;
        if (std::wstring(c.saveAnswer) == L"Yes") {
            EXPECT_TRUE(bSaveAsked) << "asked:\n" << drive::Utf8(asked);
            EXPECT_GT(std::filesystem::last_write_time(file), openedWritten) << "Yes saved nothing";
            EXPECT_EQ(TestLines(after, 1), TestLines(before, 1)) << "the finished test changed";
            EXPECT_TRUE(TestLines(after, 2).empty()) << "the interrupted test was saved";
            EXPECT_EQ(walkthrough::FileValue(after, L"D_Completed_Tests:"), L"1");
            EXPECT_NE(after.find(kComment), std::wstring::npos) << "the comment was not saved";
        } else {
            EXPECT_TRUE(bSaveAsked) << "asked:\n" << drive::Utf8(asked);
            EXPECT_EQ(after, before) << "the file changed without a Yes";
        }
        return;
    }
    if (!recovered && !c.recover.empty())
        ADD_FAILURE() << "the run never ended in a failure; status lines seen:\n" << drive::Utf8(seen);

    // The file as the technician saves it, from the results he goes on to.
    screen.Child(IDC_TG_NEXT).WithTimeout(drive::Ms(5000)).WaitEnabled();
    // At idle the ring list is the technician's again, however the run
    // ended, and no sample count of a run whose points went stays shown.
    EXPECT_TRUE(screen.Child(IDC_TG_RING_LIST).IsEnabled()) << "the ring list stayed greyed at idle";
    if (c.outcome == Outcome::kEnds) {
        EXPECT_EQ(screen.Child(IDC_TG_SAMPLE_COUNT).Text(), L"") << "the lost run's sample count stayed";
    }
    const std::wstring text = SaveResults(screen, L"after-fault.bld");
    EXPECT_EQ(TestLines(text, 1), TestLines(before, 1)) << "the finished test changed";
    const std::vector<walkthrough::SavedPoint> points = walkthrough::SavedPoints(text, L"D_");
    if (c.outcome == Outcome::kEnds) {
        EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"1");
        EXPECT_TRUE(TestLines(text, 2).empty()) << "a second test was saved";
        EXPECT_EQ(points.size(), walkthrough::SavedPoints(before, L"D_").size()) << "points of the lost run remain";
    } else {
        EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"2") << "asked:\n" << drive::Utf8(asked);
        if (c.network && !c.fault.empty()) {
            EXPECT_GT(Connections(), connectionsAtFault) << "the gauge never dropped, or was never connected again";
        }
        // Each test opens and closes with its baseline, the stations between.
        int open = 0;
        for (const walkthrough::SavedPoint& point : points) {
            if (point.ring < 0)
                open = 1 - open;
            else
                EXPECT_EQ(open, 1) << "a station outside its test";
        }
        EXPECT_EQ(open, 0) << "a test left open";
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheFanRuns, FaultTest,
    ::testing::Values(
        FaultCase{"NoFaultOnASerialGauge", false, Moment::kAdjusting, {}, {}, Action::kNone, Outcome::kGoesOn,
                  nullptr, nullptr, false},
        FaultCase{"NoFaultOnANetworkGauge", true, Moment::kAdjusting, {}, {}, Action::kNone, Outcome::kGoesOn,
                  nullptr, nullptr, false},
        FaultCase{"UnpluggedMidStationAndPluggedBack", false, Moment::kSampling, {"plant fault silent"},
                  {"plant clear"}, Action::kNone, Outcome::kEnds, L"Communication lost", L"IS NOT CONNECTED", true},
        FaultCase{"DeafToOneFanCommand", false, Moment::kAdjusting, {"fault silent 16 0 1"}, {}, Action::kNone,
                  Outcome::kGoesOn, nullptr, nullptr, false},
        // A reading the gauge does not answer is asked again (three times
        // in all) before the gauge counts as lost.
        FaultCase{"SilentToOneReading", false, Moment::kSampling, {"fault silent 1 0 1"}, {}, Action::kNone,
                  Outcome::kGoesOn, nullptr, nullptr, false},
        FaultCase{"SilentToAReadingAskedThreeTimes", false, Moment::kSampling, {"fault silent 1 0 3"}, {},
                  Action::kNone, Outcome::kEnds, L"Communication lost", nullptr, false},
        FaultCase{"DeafToFanCommandsForGood", false, Moment::kAdjusting, {"fault silent 16 0 0"}, {"clear"},
                  Action::kNone, Outcome::kEnds, L"Communication lost", L"IS NOT CONNECTED", true},
        FaultCase{"LateAnswerToAFanCommand", false, Moment::kAdjusting, {"fault late 16 0 1 310"}, {}, Action::kNone,
                  Outcome::kGoesOn, nullptr, nullptr, false},
        // Deaf to the fan until well after the run: the gauge answers
        // readings all along, and the stop is sent again until it is taken.
        FaultCase{"DeafToFanCommandsUntilAfterTheRun", false, Moment::kAdjusting, {"fault silent 16 0 0"}, {"clear"},
                  Action::kNone, Outcome::kEnds, L"Communication lost", L"IS NOT CONNECTED", true, 6000},
        FaultCase{"BuildingChannelOverRange", false, Moment::kAdjusting, {"plant fault overrange"}, {"plant clear"},
                  Action::kNone, Outcome::kEnds, L"Communication lost", L"IS OVER RANGE", false},
        FaultCase{"NetworkDropDuringBaselineComesBack", true, Moment::kBaseline, {"fault close any"}, {},
                  Action::kNone, Outcome::kGoesOn, nullptr, nullptr, false},
        FaultCase{"NetworkDropDuringBaselineForGood", true, Moment::kBaseline, {"announce off", "fault close any"},
                  {"announce every 100"}, Action::kNone, Outcome::kEnds, L"Communication lost",
                  kReconnecting, false},
        // Gone while the rest of the machine keeps every processor busy:
        // the program still answers while it seeks the gauge again.
        FaultCase{"NetworkDropDuringBaselineForGoodOnABusyMachine", true, Moment::kBaseline,
                  {"announce off", "fault close any"}, {"announce every 100"}, Action::kNone, Outcome::kEnds,
                  L"Communication lost", kReconnecting, false, 0, L"No", true},
        // Still announced, but its address takes no connection: each connect
        // gets no answer at all (not refused), on a busy machine. The window
        // answers while the program waits for the connections, and an Esc
        // ends the search.
        FaultCase{"NetworkGaugeTakesNoConnectionOnABusyMachine", true, Moment::kBaseline,
                  {"accept off", "fault close any"}, {"accept on"}, Action::kEscWhileReconnecting, Outcome::kEnds,
                  L"Communication lost", kReconnecting, false, 0, L"No", true},
        FaultCase{"NetworkDropDuringAdjustmentComesBack", true, Moment::kAdjusting, {"fault close any"}, {},
                  Action::kNone, Outcome::kGoesOn, nullptr, nullptr, false},
        FaultCase{"NetworkDropDuringAdjustmentForGood", true, Moment::kAdjusting, {"announce off", "fault close any"},
                  {"announce every 100"}, Action::kNone, Outcome::kEnds, L"Communication lost",
                  kReconnecting, true},
        FaultCase{"EscWhileANetworkGaugeIsSoughtAgain", true, Moment::kAdjusting,
                  {"announce off", "fault close any"}, {"announce every 100"}, Action::kEscWhileReconnecting,
                  Outcome::kEnds, L"Communication lost", kReconnecting, true},
        // The close box (SC_CLOSE); the program asks whether to save the
        // changed test (Yes or No: the question offers no Cancel).
        FaultCase{"MainWindowClosedDuringAdjustment", false, Moment::kAdjusting, {}, {}, Action::kCloseMainWindow,
                  Outcome::kProgramEnds, nullptr, nullptr, false, 0, L"No"},
        FaultCase{"MainWindowClosedDuringAdjustmentAndSaved", false, Moment::kAdjusting, {}, {},
                  Action::kCloseMainWindow, Outcome::kProgramEnds, nullptr, nullptr, false, 0, L"Yes"},
        FaultCase{"EscOnTheRingList", false, Moment::kAdjusting, {}, {}, Action::kEscOnRingList, Outcome::kGoesOn,
                  nullptr, nullptr, false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
