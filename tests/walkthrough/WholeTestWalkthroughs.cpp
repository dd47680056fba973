// Whole tests as a technician runs them: New Test, the standard, the building,
// Device Connection, the live test screen, Start Test to the last target, the
// results, Save and open again, against the simulated building and fan
// behind the gauge simulator (see walkthrough::SimulatedGauge).
#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"

using drive::Match;
using drive::Window;

namespace {

using walkthrough::kBuildingC;
using walkthrough::kBuildingN;
using walkthrough::kNoisePa;
using walkthrough::kSamples;
using walkthrough::kSerialFanOff;

constexpr int kGaugeSerial = 4711;

struct WholeRun {
    const char* name;
    const wchar_t* standard;     // as the standard list shows it
    bool autoSelect;             // AUTO SELECT, or COM201 chosen
    const char* direction;       // "P" or "D"
};

// The program on a fresh install with the simulated building behind a serial
// gauge.
class GaugeRunTest : public walkthrough::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        StartProgram(std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
            "serial " + std::to_string(kGaugeSerial), walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")}));
    }

    // The test screen live on the gauge, ring A on the fan, the direction
    // chosen.
    Window LiveScreen(const char* direction)
    {
        Window screen = m_technician.OpenTestScreen();
        m_technician.WaitLive(screen);
        ChooseDirection(screen, direction);
        return screen;
    }

    // The direction on the test screen (and on the fan), ring A installed.
    void ChooseDirection(const Window& screen, const char* direction)
    {
        const bool bPressurize = std::string(direction) == "P";
        const Window list = screen.Child(IDC_TG_DIRECTION_LIST);
        const std::wstring wanted = bPressurize ? L"Pressurization" : L"Depressurization";
        if (list.SelectedText() != wanted) {
            list.Select(wanted);
            m_program.WaitMessage(bPressurize ? L"Pressurize mode" : L"Depressurize mode").Answer(L"OK");
        }
        m_gauge->Require(std::string("plant dir ") + direction);
        screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
        m_technician.InstallRing(1);
    }
};

class WholeTest : public GaugeRunTest, public ::testing::WithParamInterface<WholeRun> {};

}  // namespace

TEST_P(WholeTest, FromNewTestToTheSavedFile)
{
    const WholeRun& run = GetParam();
    walkthrough::NewTestChoices choices;
    choices.standard = run.standard;
    choices.samples = std::to_wstring(kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(run.autoSelect, m_gauge->ProgramPort());
    const Window screen = LiveScreen(run.direction);
    EXPECT_NE(screen.Child(IDC_TG_STATUS).Text(), L"");
    EXPECT_TRUE(screen.Child(IDC_TG_CRUISE).IsEnabled());

    ASSERT_NO_FATAL_FAILURE(RunOneTest(screen));
    // The fan is left stopped.
    ASSERT_NO_FATAL_FAILURE(ExpectFanStoppedAfterRunning(kSerialFanOff));

    // The results page.
    screen.Click(L"Next");
    const Window results = m_program.WaitWindow(Match::TitleContains(L"Results"));
    EXPECT_TRUE(results.IsVisible());

    const std::wstring path = SaveAs(std::wstring(L"house-") + drive::Wide(run.name) + L".bld");
    const std::wstring text = walkthrough::ReadTestFile(path);
    ASSERT_FALSE(text.empty()) << "no UTF-16 test file at " << drive::Utf8(path);
    ExpectBuildingFit(text, kNoisePa, kNoisePa, run.standard, run.direction);
    // The gauge the test ran on.
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Model:"), L"RQ40");
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Serial_Number:"), std::to_wstring(kGaugeSerial));

    // Opened again, the program shows it by its name and holds its test.
    const Window main = walkthrough::ReopenTestFile(m_program, path);
    EXPECT_TRUE(main.IsVisible());
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window reopened = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
    EXPECT_EQ(reopened.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1");
}

INSTANTIATE_TEST_SUITE_P(EveryStandard, WholeTest,
                         ::testing::Values(WholeRun{"CGSB", L"CGSB", true, "D"},
                                           WholeRun{"EN13829", L"EN 13829", false, "D"},
                                           WholeRun{"ASTM", L"E779-10", true, "P"},
                                           WholeRun{"ISO9972", L"ISO 9972-15", false, "P"}),
                         [](const ::testing::TestParamInfo<WholeRun>& info) { return std::string(info.param.name); });

// Depressurization, then pressurization of the same building into one file.
TEST_F(GaugeRunTest, BothDirectionsInOneFile)
{
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    choices.samples = std::to_wstring(kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = LiveScreen("D");
    m_technician.RunTest(screen);
    ASSERT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1") << drive::Utf8(m_technician.PromptsText());

    ChooseDirection(screen, "P");
    m_technician.WaitLive(screen);
    m_technician.RunTest(screen);
    EXPECT_EQ(m_gauge->AllFanCommands().back(), kSerialFanOff);

    const std::wstring text = walkthrough::ReadTestFile(SaveAs(L"both-directions.bld"));
    EXPECT_EQ(walkthrough::FileValue(text, L"D_Completed_Tests:"), L"1");
    EXPECT_EQ(walkthrough::FileValue(text, L"P_Completed_Tests:"), L"1");
    ExpectBuildingFit(text, kNoisePa, kNoisePa, L"CGSB", "D");
    ExpectBuildingFit(text, kNoisePa, kNoisePa, L"CGSB", "P");
}

// A cruise holds the building at the chosen pressure until the technician
// ends it; it stores nothing and leaves the fan stopped.
TEST_F(GaugeRunTest, CruiseHoldsThePressureUntilItIsEnded)
{
    constexpr double kCruisePa = 40.0;
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(true);
    const Window screen = LiveScreen("D");
    m_technician.onDialog = [&](const Window& dialog) {
        if (dialog.Text().find(L"Cruise") == std::wstring::npos)
            return false;
        dialog.Child(IDC_CRUISE_BASELINE_NO).SetChecked(true);
        dialog.Child(IDC_CRUISE_PRESSURE).Type(L"40");
        dialog.Click(IDOK);
        dialog.WaitGone();
        return true;
    };
    const Window cruise = screen.Child(IDC_TG_CRUISE);
    cruise.Click();
    // Held: ten readings in a row within the target tolerance.
    const Window building = screen.Child(IDC_TG_BUILDING_PRESSURE);
    int nHeld = 0;
    drive::WaitUntil(
        [&] {
            m_technician.AnswerPrompts();
            const std::wstring text = building.Text();
            const double p = text.empty() ? 0.0 : std::fabs(std::stod(text));
            nHeld = std::fabs(p - kCruisePa) <= 2.0 ? nHeld + 1 : 0;
            ::Sleep(100);
            return nHeld >= 10;
        },
        L"the building held at 40 Pa", drive::Ms(60000), [&] {
            return L"building reads " + building.Text() + L"; asked:\n" + m_technician.PromptsText() +
                   L"fan: " + drive::Wide(m_gauge->Command("stats")) + L"\n" + screen.Listing();
        });
    EXPECT_NEAR(std::fabs(m_gauge->Building()), kCruisePa, 3.0);
    EXPECT_FALSE(screen.Child(IDC_TG_START).IsEnabled());

    // Ended by the Cruise button, which asks first.
    EXPECT_NE(cruise.Text(), L"Cruise");
    cruise.Click();
    m_program.WaitMessage(L"end cruising").Answer(L"Yes");
    cruise.WaitText(L"Cruise");
    EXPECT_EQ(m_gauge->AllFanCommands().back(), kSerialFanOff);
    EXPECT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"0");
    EXPECT_TRUE(screen.Child(IDC_TG_START).IsEnabled());
}

// A semi-automatic test: the program never commands the fan; the technician
// turns the fan's own speed control until the building is at the target the
// status line asks for, and the program samples each station.
TEST_F(GaugeRunTest, SemiAutomaticTestWithTheFanSetByHand)
{
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    choices.method = L"Semi-Auto";
    choices.samples = std::to_wstring(kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = LiveScreen("D");
    EXPECT_NE(screen.Child(IDC_TG_FAN_SLIDER).IsEnabled(), true) << "the program offers to drive the fan";
    m_gauge->FanLog();

    const Window status = screen.Child(IDC_TG_STATUS);
    const Window building = screen.Child(IDC_TG_BUILDING_PRESSURE);
    double knob = 2000.0;
    m_technician.fanByHand = true;
    m_technician.runLimit = drive::Ms(120000);
    const std::wstring adjusting = L"Adjusting Fan for ";
    int nSteady = 0;
    m_technician.RunTest(screen, [&] {
        const std::wstring text = status.Text();
        const std::wstring reading = building.Text();
        if (text.rfind(adjusting, 0) != 0 || reading.empty()) {
            nSteady = 0;
            return;
        }
        const double target = std::stod(text.substr(adjusting.size()));
        const double p = std::max(0.5, std::fabs(std::stod(reading)));
        // Near the target the hand leaves the knob, and once the gauge
        // holds there the technician presses Sample (again, when the
        // station has not begun a second later).
        if (std::fabs(p - target) <= 1.0) {
            const Window sample = screen.Child(IDC_TG_SAMPLE);
            if (++nSteady % 10 == 0 && sample.IsEnabled())
                sample.Click();
            return;
        }
        nSteady = 0;
        // The knob is turned by the pressure's shortfall (the flow through
        // the envelope goes with p^0.65), a little at a time as a hand does.
        const double turn = std::clamp(std::pow(target / p, 0.65 * 0.5), 0.8, 1.25);
        knob = std::clamp(40.0 + (knob - 40.0) * turn, 41.0, 16000.0);
        m_gauge->Require("plant knob " + std::to_string(static_cast<int>(knob)));
    });
    ASSERT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1") << drive::Utf8(m_technician.PromptsText());
    // Not one fan command in the whole run.
    const std::vector<int>& fan = m_gauge->AllFanCommands();
    for (int speed : fan)
        EXPECT_EQ(speed, kSerialFanOff) << "the program commanded the fan in a semi-automatic test";
    const std::wstring text = walkthrough::ReadTestFile(SaveAs(L"semi-automatic.bld"));
    ExpectBuildingFit(text, kNoisePa, kNoisePa, L"CGSB", "D");
}

// Between tests the technician drives the fan from the test screen: the
// arrow keys step it, End and Home on the slider take it to the device's full
// speed and back to a stop.
TEST_F(GaugeRunTest, TheSliderAndArrowKeysDriveTheFanAcrossItsRange)
{
    // Full speed of a gauge's fan output, on its scale.
    constexpr int kGaugeFull = 16127;
    walkthrough::NewTestChoices choices;
    choices.standard = L"CGSB";
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = LiveScreen("D");
    // A small fan for this building: full speed stays below the pressure
    // limit, so no warning stops it.
    m_gauge->Require("plant flow 0.02");
    m_gauge->FanLog();

    const Window slider = screen.Child(IDC_TG_FAN_SLIDER);
    ASSERT_TRUE(slider.IsEnabled());
    std::vector<int> commanded;
    auto waitFor = [&](const std::wstring& what, const std::function<bool()>& done) {
        drive::WaitUntil(
            [&] {
                const std::vector<int> log = m_gauge->FanLog();
                commanded.insert(commanded.end(), log.begin(), log.end());
                return done();
            },
            what, drive::Ms(5000), [&] {
                std::wstring seen;
                for (int speed : commanded)
                    seen += std::to_wstring(speed) + L" ";
                return L"commanded: " + seen;
            });
    };
    slider.Key(VK_END);
    waitFor(L"the fan commanded to the gauge's full speed",
            [&] { return !commanded.empty() && commanded.back() == kGaugeFull; });

    // Each arrow key and Page Down steps it down from there, once the slider
    // has the focus (a click on it, as the technician's hand gives it).
    slider.Click();
    const std::vector<UINT> keys = {VK_DOWN, VK_LEFT, VK_DOWN, VK_NEXT};
    int level = kGaugeFull;
    for (size_t k = 0; k < keys.size(); ++k) {
        slider.Key(keys[k]);
        waitFor(L"the fan turned down by key " + std::to_wstring(k + 1),
                [&] { return !commanded.empty() && commanded.back() < level; });
        level = commanded.back();
    }
    // One count for each arrow key, twenty for Page Down.
    EXPECT_EQ(level, kGaugeFull - 3 - 20);

    slider.Key(VK_HOME);
    waitFor(L"the fan stopped by Home", [&] { return commanded.back() == kSerialFanOff; });
}
