// The program closed while a test or a cruise runs, as a technician closes
// it by mistake or on purpose (the close box, Alt+F4, File > Exit): it asks
// first. No leaves the run going, fan and all; Yes ends the test as Stop
// Test does (the cruise as Stop Cruise does), then the save question comes
// and the file keeps what Stop Test keeps.
// Also the test screen of a new test after a finished one: its run figures
// start empty.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"

using drive::Match;
using drive::Window;

namespace {

using walkthrough::kBuildingC;
using walkthrough::kBuildingN;
using walkthrough::kNoisePa;
using walkthrough::kSerialFanOff;
using walkthrough::SavedPoint;

// A part of the question a close asks while a test runs, and of the one it
// asks while a cruise runs (the cruise's own, as Stop Cruise asks it).
constexpr const wchar_t* kEndForClose = L"Closing the program ends it";
constexpr const wchar_t* kEndCruising = L"This will end cruising";
constexpr const wchar_t* kAdjusting = L"Adjusting Fan for ";

enum class Gesture { kCloseBox, kFileExit };

// The simulated building behind a serial gauge; the test's folder for the
// files.
class CloseDuringTest : public walkthrough::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        StartProgram(std::make_unique<walkthrough::SimulatedGauge>(
            std::vector<std::string>{walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")}));
        m_technician.answers[L"Data from more than one test"] = L"Proceed with Test";
        m_technician.onDialog = [this](const Window& dialog) { return OnDialog(dialog); };
    }

    // A pause of the run (a fan slow to settle on a busy machine): the
    // technician goes on with the test. The save dialog: the file's path.
    bool OnDialog(const Window& dialog)
    {
        const std::wstring title = dialog.Text();
        if (title.find(L"Test Pause") != std::wstring::npos) {
            ++m_nPauses;
            dialog.Click(L"Proceed with Test");
            dialog.WaitGone();
            return true;
        }
        if (title.find(L"Save Building Test File") != std::wstring::npos && !m_savePath.empty()) {
            m_program.ChooseFile(m_savePath);
            return true;
        }
        // The cruise's conditions: no baseline, 40 Pa.
        if (title.find(L"Cruise Test Conditions") != std::wstring::npos) {
            dialog.Child(IDC_CRUISE_BASELINE_NO).SetChecked(true);
            dialog.Child(IDC_CRUISE_PRESSURE).Type(L"40");
            dialog.Click(IDOK);
            dialog.WaitGone();
            return true;
        }
        return false;
    }

    void TearDown() override
    {
        if (m_nPauses > 0)
            std::printf("[ INFO     ] the run was paused %d times and went on\n", m_nPauses);
        DeviceTest::TearDown();
    }

    // Start Test, answering the run's prompts, until the status line asks
    // for the run's nth target with the fan running (n - 1 stations
    // stored). Returns the targets the status named, in order.
    std::vector<std::wstring> StartAndRunToTarget(const Window& screen, size_t n)
    {
        screen.Child(IDC_TG_START).Click();
        return RunToTarget(screen, n, {});
    }

    std::vector<std::wstring> RunToTarget(const Window& screen, size_t n, std::vector<std::wstring> targets)
    {
        const Window status = screen.Child(IDC_TG_STATUS);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_technician.AnswerPrompts())
                continue;
            const std::wstring now = status.Text();
            if (now.rfind(kAdjusting, 0) == 0 && (targets.empty() || targets.back() != now))
                targets.push_back(now);
            const std::vector<int>& fan = m_gauge->AllFanCommands();
            if (targets.size() >= n && !fan.empty() && fan.back() > kSerialFanOff)
                return targets;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the run never asked for its target " << n << "; status \"" << drive::Utf8(status.Text())
                      << "\"; asked:\n"
                      << drive::Utf8(m_technician.PromptsText());
        return targets;
    }

    // The fan commands the gauge has taken so far, and those since.
    size_t FanMark() { return m_gauge->AllFanCommands().size(); }
    std::vector<int> FanSince(size_t mark)
    {
        const std::vector<int>& fan = m_gauge->AllFanCommands();
        return std::vector<int>(fan.begin() + static_cast<std::ptrdiff_t>(std::min(mark, fan.size())), fan.end());
    }

    void Close(Gesture gesture)
    {
        m_nCloseMark = FanMark();
        if (gesture == Gesture::kCloseBox)
            m_main.Close();
        else
            m_program.Menu({L"File", L"Exit"});
    }

    // The close's question: in front of everything, standing over the test
    // screen (owned by it), which waits for the answer with the main window;
    // the fan not touched while it is open.
    drive::Message WaitCloseQuestion(const wchar_t* pszText = kEndForClose)
    {
        const drive::Message question = m_program.WaitMessage(pszText);
        const Window owner = question.window.Owner();
        EXPECT_EQ(owner.Text().rfind(L"Vudadar Test Graph", 0), 0u)
            << "the question does not stand over the test screen: " << drive::Utf8(owner.Describe());
        EXPECT_FALSE(owner.IsEnabled()) << "the test screen takes input behind the question";
        EXPECT_FALSE(m_main.IsEnabled()) << "the main window takes input behind the question";
        EXPECT_EQ(m_program.Top().Handle(), question.window.Handle()) << "the question is not in front";
        for (int speed : FanSince(m_nCloseMark))
            EXPECT_GT(speed, kSerialFanOff) << "the fan was stopped before the technician answered";
        return question;
    }

    // No: the run goes on as it was, the fan driven to the next target
    // without a stop on the way.
    std::vector<std::wstring> AnswerNoAndSeeTheRunGoOn(const Window& screen, std::vector<std::wstring> targets)
    {
        WaitCloseQuestion().Answer(L"No");
        const size_t mark = FanMark();
        const size_t nBefore = targets.size();
        targets = RunToTarget(screen, nBefore + 1, targets);
        // (A ring change on the way may stop the fan for its prompt; the
        // close itself must not.)
        const std::vector<int> fan = FanSince(mark);
        EXPECT_FALSE(fan.empty()) << "no fan command after No";
        if (!fan.empty()) {
            EXPECT_GT(fan.front(), kSerialFanOff) << "the fan was stopped after No";
        }
        EXPECT_EQ(screen.Child(IDC_TG_START).Text(), L"Stop Test");
        EXPECT_TRUE(m_program.IsRunning());
        return targets;
    }

    // Yes: the run ends as Stop Test ends it (its data retained, the closing
    // baseline measured), the fan stopped, then the save question (Yes) and
    // the program ends. Returns the saved file's text.
    std::wstring AnswerYesAndSave(const Window& screen, const std::wstring& path)
    {
        WaitCloseQuestion().Answer(L"Yes");
        const size_t mark = FanMark();
        m_technician.answers[L"retain"] = L"Yes";
        m_technician.answers[L"Do you wish to save"] = L"Yes";
        m_savePath = path;
        bool askedToSave = false;
        m_technician.onPromptOpen = [&](const Window& prompt) {
            if (prompt.StaticTexts().find(L"Do you wish to save") == std::wstring::npos)
                return;
            askedToSave = true;
            // Behind the question the run is over, as Stop Test leaves it.
            EXPECT_EQ(screen.Child(IDC_TG_START).Text(), L"Start Test");
            EXPECT_EQ(screen.Child(IDC_TG_STATUS).Text().rfind(kAdjusting, 0), std::wstring::npos);
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int nGone = 0;
        while (m_program.IsRunning() && std::chrono::steady_clock::now() < deadline) {
            try {
                if (!m_technician.AnswerPrompts())
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } catch (const drive::Failure&) {
                // A window gone under the technician's hand: the program
                // ending, or a prompt replaced by the next one.
                if (!m_program.IsRunning())
                    break;
                if (++nGone > 5)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        m_program.WaitExit(drive::Ms(20000));
        m_technician.onPromptOpen = nullptr;
        const std::vector<std::wstring>& asked = m_technician.prompts;
        EXPECT_TRUE(askedToSave) << "asked:\n" << drive::Utf8(m_technician.PromptsText());
        EXPECT_NE(std::find_if(asked.begin(), asked.end(),
                               [](const std::wstring& p) { return p.find(L"retain") != std::wstring::npos; }),
                  asked.end())
            << "Stop Test's question whether to keep the data was not asked; asked:\n"
            << drive::Utf8(m_technician.PromptsText());
        // From the answer on the fan is stopped and stays stopped.
        const std::vector<int> fan = FanSince(mark);
        EXPECT_FALSE(fan.empty()) << "no fan stop after Yes";
        for (int speed : fan)
            EXPECT_EQ(speed, kSerialFanOff) << "the fan ran after the test was ended";
        return walkthrough::ReadTestFile(path);
    }

    // Stations of the saved direction (opening and closing markers left
    // out).
    static std::vector<SavedPoint> Stations(const std::wstring& text)
    {
        std::vector<SavedPoint> stations;
        for (const SavedPoint& point : walkthrough::SavedPoints(text, L"D_"))
            if (point.ring >= 0)
                stations.push_back(point);
        return stations;
    }

    size_t m_nCloseMark = 0;
    int m_nPauses = 0;
    std::wstring m_savePath;

    // The stations of the last saved test: those the run had stored when it
    // was ended, each at its target.
    static void ExpectStationsKept(const std::wstring& text, size_t nBefore, size_t nStored)
    {
        const std::vector<SavedPoint> stations = Stations(text);
        ASSERT_GE(stations.size(), nBefore + nStored) << drive::Utf8(text);
        for (size_t k = nBefore; k < stations.size(); ++k)
            EXPECT_LE(std::fabs(std::fabs(stations[k].p) - stations[k].target), 3.0)
                << "station " << k << " at " << stations[k].p << " Pa for " << stations[k].target << " Pa";
    }
};

}  // namespace

// A new test: the close box at the third station asks; No, and the fan
// drives the run on to the next target; File > Exit at that one asks again;
// Yes ends the test as Stop Test does and the file keeps its stations.
TEST_F(CloseDuringTest, NewTestNoRunsOnYesEndsItAndTheFileKeepsItsStations)
{
    m_technician.NewTest(Cgsb());
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = LiveScreen();
    std::vector<std::wstring> targets = StartAndRunToTarget(screen, 3);
    ASSERT_GE(targets.size(), 3u);

    Close(Gesture::kCloseBox);
    targets = AnswerNoAndSeeTheRunGoOn(screen, targets);
    ASSERT_GE(targets.size(), 4u);

    Close(Gesture::kFileExit);
    const std::wstring text = AnswerYesAndSave(screen, m_folder + L"\\closed-new-test.bld");
    ASSERT_FALSE(text.empty()) << "nothing saved";
    EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"1");
    ExpectStationsKept(text, 0, targets.size() - 1);
}

// A file opened from disk, its second test: File > Exit asks; No, and the
// run goes on; the close box asks again; Yes keeps the second test beside
// the first, as Stop Test would.
TEST_F(CloseDuringTest, OpenedFileNoRunsOnYesKeepsTheSecondTest)
{
    const std::wstring path =
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/maple-house.bld", m_folder);
    const std::wstring before = walkthrough::ReadTestFile(path);
    const size_t nFirst = Stations(before).size();
    ASSERT_GT(nFirst, 0u) << "the fixture holds no test";
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
    m_technician.WaitLive(screen);
    screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
    m_technician.InstallRing(1);
    ASSERT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
    std::vector<std::wstring> targets = StartAndRunToTarget(screen, 3);
    ASSERT_GE(targets.size(), 3u);

    Close(Gesture::kFileExit);
    targets = AnswerNoAndSeeTheRunGoOn(screen, targets);
    ASSERT_GE(targets.size(), 4u);

    Close(Gesture::kCloseBox);
    const std::wstring text = AnswerYesAndSave(screen, path);
    ASSERT_FALSE(text.empty()) << "nothing saved";
    EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"2");
    ExpectStationsKept(text, nFirst, targets.size() - 1);
}

// After an ASTM E779 test, New Test (ISO 9972): the new test's screen shows
// no figure of the run before it.
TEST_F(CloseDuringTest, NewTestScreenStartsWithoutTheLastRunsFigures)
{
    walkthrough::NewTestChoices astm = Cgsb();
    astm.standard = L"E779-10";
    m_technician.NewTest(astm);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window first = LiveScreen();
    ASSERT_NO_FATAL_FAILURE(RunOneTest(first));
    const std::wstring samplesAfterRun = first.Child(IDC_TG_SAMPLE_COUNT).Text();
    // The run left its figures on its screen: what a new test must not show.
    EXPECT_FALSE(samplesAfterRun.empty());
    SaveAs(L"astm.bld");

    walkthrough::NewTestChoices iso = Cgsb();
    iso.standard = L"ISO 9972-15";
    m_technician.NewTest(iso);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(screen);
    EXPECT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"0");
    EXPECT_EQ(screen.Child(IDC_TG_SAMPLE_COUNT).Text(), L"") << "the last run's samples (" << drive::Utf8(samplesAfterRun)
                                                             << ") on a new test";
    EXPECT_EQ(screen.Child(IDC_TG_ELAPSED).Text(), L"");
    EXPECT_FALSE(screen.Child(IDC_TG_NEXT).IsEnabled()) << "a new test with results to show";
}

// A cruise: the close box asks the cruise's own question; No, and the cruise
// goes on, its fan never stopped and its button still offering to stop it;
// File > Exit asks again; Yes ends the cruise without asking that a second
// time, the fan stopped, then the save question (No) and the program ends.
TEST_F(CloseDuringTest, CruiseNoGoesOnYesEndsItThenTheSaveQuestion)
{
    m_technician.NewTest(Cgsb());
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = LiveScreen();
    const Window cruise = screen.Child(IDC_TG_CRUISE);
    const std::wstring stopCaption = L"Stop Cruise";
    cruise.Click();
    drive::WaitUntil(
        [&] {
            if (m_technician.AnswerPrompts())
                return false;
            const std::vector<int>& fan = m_gauge->AllFanCommands();
            return cruise.Text() == stopCaption && !fan.empty() && fan.back() > kSerialFanOff;
        },
        L"the cruise under way", drive::Ms(60000),
        [&] { return L"asked:\n" + m_technician.PromptsText() + L"Cruise reads " + cruise.Text(); });

    Close(Gesture::kCloseBox);
    WaitCloseQuestion(kEndCruising).Answer(L"No");
    // The fan goes on being driven, never stopped, for 3 s.
    const size_t mark = FanMark();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::vector<int> kept = FanSince(mark);
    EXPECT_FALSE(kept.empty()) << "the fan was left alone after No";
    for (int speed : kept)
        EXPECT_GT(speed, kSerialFanOff) << "the fan was stopped after No";
    EXPECT_EQ(cruise.Text(), stopCaption);
    EXPECT_FALSE(screen.Child(IDC_TG_START).IsEnabled());
    EXPECT_TRUE(m_program.IsRunning());
    const size_t nAskedBeforeExit = m_technician.prompts.size();

    Close(Gesture::kFileExit);
    WaitCloseQuestion(kEndCruising).Answer(L"Yes");
    const size_t yes = FanMark();
    // A second question to end the cruise would be answered, and seen.
    m_technician.answers[kEndCruising] = L"Yes";
    m_technician.answers[L"Do you wish to save"] = L"No";
    bool askedToSave = false;
    m_technician.onPromptOpen = [&](const Window& prompt) {
        if (prompt.StaticTexts().find(L"Do you wish to save") == std::wstring::npos)
            return;
        askedToSave = true;
        // Behind the question the cruise is over, its fan stopped.
        EXPECT_EQ(cruise.Text(), L"Cruise");
        const std::vector<int> fan = FanSince(yes);
        EXPECT_FALSE(fan.empty()) << "no fan stop before the save question";
        if (!fan.empty()) {
            EXPECT_EQ(fan.back(), kSerialFanOff);
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_program.IsRunning() && std::chrono::steady_clock::now() < deadline) {
        try {
            if (!m_technician.AnswerPrompts())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } catch (const drive::Failure&) {
            // The program ending under the technician's hand.
            if (!m_program.IsRunning())
                break;
            throw;
        }
    }
    m_program.WaitExit(drive::Ms(20000));
    m_technician.onPromptOpen = nullptr;
    EXPECT_TRUE(askedToSave) << "asked:\n" << drive::Utf8(m_technician.PromptsText());
    const std::vector<std::wstring> asked(m_technician.prompts.begin() + static_cast<std::ptrdiff_t>(nAskedBeforeExit),
                                          m_technician.prompts.end());
    for (const std::wstring& prompt : asked)
        EXPECT_EQ(prompt.find(kEndCruising), std::wstring::npos) << "the end of the cruise was asked again";
    const std::vector<int> fan = FanSince(yes);
    EXPECT_FALSE(fan.empty()) << "no fan stop after Yes";
    for (int speed : fan)
        EXPECT_EQ(speed, kSerialFanOff) << "the fan ran after the cruise was ended";
}
