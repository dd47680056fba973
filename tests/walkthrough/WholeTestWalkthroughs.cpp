// Whole tests as a technician runs them: New Test, the standard, the building,
// Device Connection, the live test screen, Start Test to the last target, the
// results, Save and open again, against the simulated building and fan
// behind the gauge simulator (see walkthrough::SimulatedGauge).
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>

#include "res/resource.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::SavedPoint;

namespace {

// The simulated building: Q = C·|p|^n in cfm, with normal noise on every
// pressure reading.
constexpr double kBuildingC = 100.0;
constexpr double kBuildingN = 0.65;
constexpr double kNoisePa = 0.2;
constexpr int kSamples = 10;
// What a serial gauge is sent for a stopped fan.
constexpr int kFanOff = 40;
constexpr int kGaugeSerial = 4711;

struct WholeRun {
    const char* name;
    const wchar_t* standard;     // as the standard list shows it
    bool autoSelect;             // AUTO SELECT, or COM201 chosen
    const char* direction;       // "P" or "D"
};

class WholeTest : public walkthrough::ProgramTest, public ::testing::WithParamInterface<WholeRun> {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::wstring name = drive::Wide(info->name());
        for (wchar_t& c : name) {
            if (c == L'/')
                c = L'-';
        }
        m_folder = walkthrough::FreshFolder(name);
        m_gauge = std::make_unique<walkthrough::SimulatedGauge>(std::vector<std::string>{
            "serial " + std::to_string(kGaugeSerial), walkthrough::PlantLine(kBuildingC, kBuildingN, kNoisePa, "D")});
        ProgramTest::SetUp();
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        m_gauge.reset();
    }

    // The test screen live on the gauge, ring A on the fan, the direction
    // chosen.
    Window LiveScreen(const WholeRun& run)
    {
        Window screen = m_technician.OpenTestScreen();
        m_technician.WaitLive(screen);
        if (std::string(run.direction) == "P") {
            screen.Child(1065).Select(L"Pressurization");
            m_program.WaitMessage(L"Pressurize mode").Answer(L"OK");
            m_gauge->Require("plant dir P");
        }
        screen.Child(1064).Select(L"Ring A");
        m_technician.InstallRing(1);
        return screen;
    }

    std::wstring SaveAs(const std::wstring& fileName)
    {
        const std::wstring path = m_folder + L"\\" + fileName;
        m_technician.SaveTest(path);
        return path;
    }

    std::wstring m_folder;
    std::unique_ptr<walkthrough::SimulatedGauge> m_gauge;
    walkthrough::Technician m_technician{m_program, m_gauge};
};

}  // namespace

TEST_P(WholeTest, FromNewTestToTheSavedFile)
{
    const WholeRun& run = GetParam();
    const bool bPressurize = std::string(run.direction) == "P";
    walkthrough::NewTestChoices choices;
    choices.standard = run.standard;
    choices.samples = std::to_wstring(kSamples);
    m_technician.NewTest(choices);
    m_technician.ConnectGauge(run.autoSelect, m_gauge->ProgramPort());
    const Window screen = LiveScreen(run);
    EXPECT_NE(screen.Child(IDC_TG_STATUS).Text(), L"");
    EXPECT_TRUE(screen.Child(IDC_TG_CRUISE).IsEnabled());
    m_gauge->FanLog();

    m_technician.RunTest(screen);
    ASSERT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1")
        << "asked:\n" << drive::Utf8(m_technician.PromptsText()) << "status: "
        << drive::Utf8(screen.Child(IDC_TG_STATUS).Text());
    // The fan is left stopped.
    const std::vector<int> fan = m_gauge->AllFanCommands();
    ASSERT_FALSE(fan.empty());
    EXPECT_EQ(fan.back(), kFanOff);
    EXPECT_GT(*std::max_element(fan.begin(), fan.end()), 1000) << "the fan never ran";

    // The results page.
    screen.Click(L"Next");
    const Window results = m_program.WaitWindow(Match::TitleContains(L"Results"));
    EXPECT_TRUE(results.IsVisible());

    const std::wstring path = SaveAs(std::wstring(L"house-") + drive::Wide(run.name) + L".bld");
    const std::wstring text = walkthrough::ReadTestFile(path);
    ASSERT_FALSE(text.empty()) << "no UTF-16 test file at " << drive::Utf8(path);
    const std::wstring prefix = bPressurize ? L"P_" : L"D_";
    const std::vector<SavedPoint> points = walkthrough::SavedPoints(text, prefix);
    ASSERT_GE(points.size(), 7u) << drive::Utf8(text);
    EXPECT_EQ(points.front().ring, -1);
    EXPECT_EQ(points.back().ring, -1);
    // Every point carries the building's law at its own pressure: the fan
    // flow is measured, not corrected.
    for (const SavedPoint& point : points) {
        if (point.ring < 0)
            continue;
        const double expected = kBuildingC * std::pow(std::fabs(point.p), kBuildingN);
        EXPECT_NEAR(point.q, expected, 0.03 * expected) << "at " << point.p << " Pa";
        EXPECT_NEAR(std::fabs(point.p), point.target, 3.0);
    }
    // The fit: the simulated building corrected by the flow factor of the
    // entered environment (20 °C inside, 0 °C outside, sea level).
    const double n = std::stod(walkthrough::FileValue(text, prefix + L"n:"));
    const double c = std::stod(walkthrough::FileValue(text, prefix + L"C:"));
    const double factor = walkthrough::ExpectedFlowFactor(run.standard, n, 20.0, 0.0, bPressurize ? 0 : 1);
    const walkthrough::FitTolerance tolerance =
        walkthrough::ToleranceFromNoise(points, kBuildingN, walkthrough::FanRing(1).n, kNoisePa, kNoisePa, kSamples);
    EXPECT_NEAR(n, kBuildingN, tolerance.n);
    EXPECT_NEAR(c / factor, kBuildingC, tolerance.relativeC * kBuildingC) << "flow factor " << factor;
    // The gauge the test ran on.
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Model:"), L"RQ40");
    EXPECT_EQ(walkthrough::FileValue(text, L"Micromanometer_Serial_Number:"), std::to_wstring(kGaugeSerial));

    // Opened again, the program shows it by its name and holds its test.
    m_program.Menu({L"File", L"New Test"});
    m_program.WaitWindow(L"Test Standard Selection").Click(IDOK);
    m_program.WaitWindow(L"Equipment Information").Click(IDOK);
    m_program.WaitWindow(L"Building Test Info");
    m_program.Menu({L"File", L"Retrieve Existing Test"});
    m_program.ChooseFile(path);
    const std::wstring fileName = path.substr(path.find_last_of(L'\\') + 1);
    // The caption names the test without its extension.
    const Window main = m_program.WaitWindow(Match::TitleContains(fileName.substr(0, fileName.size() - 4) + L" - "));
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
