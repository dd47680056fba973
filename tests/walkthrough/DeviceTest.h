// The fixture of the walkthroughs whose instruments the test body plugs in
// (the simulators started) before it starts the program, with the steps
// they share: the live test screen, one whole test, the saved results.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

namespace walkthrough {

using drive::Match;
using drive::Window;

// What each instrument is sent for a stopped fan: a serial gauge and a box
// 40 (the box on its 12-bit scale), a network gauge 0.
inline constexpr int kSerialFanOff = 40;
inline constexpr int kNetworkFanOff = 0;

// The test's name as a folder name.
inline std::wstring TestFolderName()
{
    std::wstring name = drive::Wide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::replace(name.begin(), name.end(), L'/', L'-');
    return name;
}

// A test whose instruments the test body plugs in (the simulators started)
// before it starts the program.
class DeviceTest : public ProgramTest {
protected:
    void SetUp() override { m_folder = walkthrough::FreshFolder(TestFolderName()); }

    void TearDown() override
    {
        ProgramTest::TearDown();
        m_gauge.reset();
    }

    void StartProgram(std::unique_ptr<SimulatedGauge> gauge)
    {
        m_gauge = std::move(gauge);
        ProgramTest::SetUp();
    }

    // The test screen live on the instruments, ring A on the fan.
    Window LiveScreen()
    {
        const Window screen = m_technician.OpenTestScreen();
        m_technician.WaitLive(screen);
        screen.Child(IDC_TG_RING_LIST).Select(L"Ring A");
        m_technician.InstallRing(1);
        return screen;
    }

    // Start Test to the end of the run; fails unless one test was completed.
    void RunOneTest(const Window& screen)
    {
        m_gauge->FanLog();
        m_technician.RunTest(screen);
        ASSERT_EQ(screen.Child(IDC_TG_COMPLETED_TESTS).Text(), L"1")
            << "asked:\n" << drive::Utf8(m_technician.PromptsText()) << "status: "
            << drive::Utf8(screen.Child(IDC_TG_STATUS).Text());
    }

    // The fan was driven and left stopped at the instrument's off value. The
    // simulator logs each command on the instrument's own scale, the fan
    // standing at or below its off value (tools/PlantModel.h): the fan ran
    // when a command rose clearly above that value, whatever the scale.
    void ExpectFanStoppedAfterRunning(int off)
    {
        const std::vector<int> fan = m_gauge->AllFanCommands();
        ASSERT_FALSE(fan.empty()) << "no fan command reached the instrument";
        EXPECT_EQ(fan.back(), off);
        EXPECT_GT(*std::max_element(fan.begin(), fan.end()), off + 100) << "the fan never ran";
    }

    // The open test saved in the test's folder; the file's path.
    std::wstring SaveAs(const std::wstring& fileName)
    {
        const std::wstring path = m_folder + L"\\" + fileName;
        m_technician.SaveTest(path);
        return path;
    }

    // The results page, then Save; the saved file's text.
    std::wstring SaveResults(const Window& screen, const std::wstring& fileName)
    {
        screen.Click(L"Next");
        m_program.WaitWindow(Match::TitleContains(L"Results"));
        const std::wstring path = SaveAs(fileName);
        const std::wstring text = walkthrough::ReadTestFile(path);
        if (text.empty())
            throw drive::Failure(L"no UTF-16 test file at " + path);
        return text;
    }

    // The saved test of one direction (a CGSB depressurization unless
    // told) carries the simulated building: every point its law at its own
    // pressure (the fan flow stored as measured, not corrected), on the
    // direction's side of zero, and the fit the building corrected by the
    // flow factor of the technician's environment (20 °C inside, 0 °C
    // outside, sea level). Returns the points.
    std::vector<SavedPoint> ExpectBuildingFit(const std::wstring& text, double buildingNoise, double fanNoise,
                                              const std::wstring& standard = L"CGSB", const char* direction = "D")
    {
        const bool bPressurize = std::string(direction) == "P";
        const std::wstring prefix = bPressurize ? L"P_" : L"D_";
        const std::vector<SavedPoint> points = walkthrough::SavedPoints(text, prefix);
        EXPECT_GE(points.size(), 7u) << drive::Utf8(text);
        if (points.size() < 7u)
            return points;
        EXPECT_EQ(points.front().ring, -1);
        EXPECT_EQ(points.back().ring, -1);
        // The first station far from its target is told with what shows how
        // it came about: every station, the prompts of the run and the fan
        // speeds the instrument took, in order.
        std::ostringstream run;
        for (const SavedPoint& point : points)
            run << "  target " << point.target << " Pa: " << point.p << " Pa, " << point.q << " cfm, ring "
                << point.ring << "\n";
        run << "asked:\n" << drive::Utf8(m_technician.PromptsText()) << "fan speeds taken:";
        if (m_gauge != nullptr) {
            for (int speed : m_gauge->AllFanCommands())
                run << ' ' << speed;
        }
        bool bTold = false;
        for (const SavedPoint& point : points) {
            if (point.ring < 0)
                continue;
            const double expected = kBuildingC * std::pow(std::fabs(point.p), kBuildingN);
            EXPECT_NEAR(point.q, expected, 0.03 * expected) << "at " << point.p << " Pa";
            const double off = std::fabs(std::fabs(point.p) - point.target);
            EXPECT_LE(off, 3.0) << "a station at " << point.p << " Pa for its target of " << point.target << " Pa"
                                << (bTold ? std::string() : "; the stations:\n" + run.str());
            bTold = bTold || off > 3.0;
            EXPECT_EQ(point.p > 0, bPressurize) << "at " << point.p << " Pa";
        }
        const std::wstring nText = walkthrough::FileValue(text, prefix + L"n:");
        const std::wstring cText = walkthrough::FileValue(text, prefix + L"C:");
        EXPECT_FALSE(nText.empty() || cText.empty()) << "no fit in the file:\n" << drive::Utf8(text);
        if (nText.empty() || cText.empty())
            return points;
        const double n = std::stod(nText);
        const double c = std::stod(cText);
        const double factor = walkthrough::ExpectedFlowFactor(standard, n, 20.0, 0.0, bPressurize ? 0 : 1);
        const walkthrough::FitTolerance tolerance = walkthrough::ToleranceFromNoise(
            points, kBuildingN, walkthrough::FanRing(1).n, buildingNoise, fanNoise, kSamples);
        EXPECT_NEAR(n, kBuildingN, tolerance.n);
        EXPECT_NEAR(c / factor, kBuildingC, tolerance.relativeC * kBuildingC) << "flow factor " << factor;
        return points;
    }

    // The saved file holds the one depressurization test of a run, whole:
    // none of the other direction, its environment, the opening and the
    // closing baseline markers around every station of the run, each at its
    // target. Returns the points.
    static std::vector<SavedPoint> ExpectOneWholeTest(const std::wstring& text)
    {
        auto contains = [&](const wchar_t* part) { return text.find(part) != std::wstring::npos; };
        EXPECT_EQ(FileValue(text, L"D_Completed_Tests:"), L"1") << drive::Utf8(text);
        const std::wstring other = FileValue(text, L"P_Completed_Tests:");
        EXPECT_TRUE(other.empty() || other == L"0") << "pressurization tests: " << drive::Utf8(other);
        EXPECT_TRUE(contains(L"\nDEPRESSURIZATION TEST 1")) << drive::Utf8(text);
        EXPECT_FALSE(contains(L"\nDEPRESSURIZATION TEST 2")) << drive::Utf8(text);
        // The pre-test environment: with the barometric pressure for the
        // European standards, temperatures alone for the others.
        EXPECT_TRUE(!FileValue(text, L"D_Pretest_InTemp_OutTemp_BarPr_for_Test_1:").empty() ||
                    !FileValue(text, L"D_Pretest_InTemp_OutTemp_for_Test_1:").empty())
            << drive::Utf8(text);
        const std::vector<SavedPoint> points = SavedPoints(text, L"D_");
        // The direction's entries, its two baseline markers included.
        const int entries = std::stoi(L"0" + FileValue(text, L"D_Station_count:"));
        EXPECT_GE(entries, 5 + 2);
        EXPECT_EQ(static_cast<int>(points.size()), entries) << drive::Utf8(text);
        if (points.size() < 3)
            return points;
        // The markers: the pre- and post-test baselines, the fan at rest.
        for (const SavedPoint* marker : {&points.front(), &points.back()}) {
            EXPECT_EQ(marker->ring, -1) << drive::Utf8(text);
            EXPECT_LT(std::fabs(marker->p), 1.0) << "a baseline of " << marker->p << " Pa";
        }
        std::set<double> targets;
        for (size_t k = 1; k + 1 < points.size(); ++k) {
            const SavedPoint& point = points[k];
            EXPECT_GE(point.ring, 0) << "a marker inside the test, point " << k << "\n" << drive::Utf8(text);
            EXPECT_TRUE(targets.insert(point.target).second) << "the target " << point.target << " Pa twice";
            EXPECT_LE(std::fabs(std::fabs(point.p) - point.target), 3.0)
                << "a station at " << point.p << " Pa for its target of " << point.target << " Pa";
            EXPECT_LT(point.p, 0.0);
        }
        return points;
    }

    // The saved results of a run on the README's building (kOpenFanPlant,
    // the open fan, 20 °C inside and out, the standard barometric pressure:
    // no flow correction): C, n and n50 as the file has them are the
    // building's, within what the simulator's noise allows.
    static void ExpectOpenFanBuilding(const std::wstring& text, const std::vector<SavedPoint>& points)
    {
        const std::wstring c = FileValue(text, L"D_C:");
        const std::wstring n = FileValue(text, L"D_n:");
        const std::wstring n50 = FileValue(text, L"D_ACH_at_Selected_Pressure:");
        ASSERT_FALSE(c.empty() || n.empty() || n50.empty()) << "no results in the file:\n" << drive::Utf8(text);
        int samples = 0;
        std::swscanf(FileValue(text, L"Data_samples:").c_str(), L"%d", &samples);
        ASSERT_GT(samples, 0);
        const FitTolerance tolerance =
            ToleranceFromNoise(points, kOpenFanN, kOpenFanRingN, kNoisePa, kNoisePa, samples);
        const double expectedN50 = 60.0 * kOpenFanC * std::pow(50.0, kOpenFanN) / kVolume;
        std::printf("[ INFO ] C %s n %s n50 %s (the building: C %.0f n %.2f n50 %.3f; tolerance n %.4f, C %.2f %%)\n",
                    drive::Utf8(c).c_str(), drive::Utf8(n).c_str(), drive::Utf8(n50).c_str(), kOpenFanC, kOpenFanN,
                    expectedN50, tolerance.n, 100.0 * tolerance.relativeC);
        EXPECT_NEAR(std::stod(n), kOpenFanN, tolerance.n);
        EXPECT_NEAR(std::stod(c), kOpenFanC, tolerance.relativeC * kOpenFanC);
        EXPECT_NEAR(std::stod(n50), expectedN50, expectedN50 * (tolerance.relativeC + 4.0 * tolerance.n));
    }

    walkthrough::NewTestChoices Cgsb(const std::vector<int>& zones = {}) const
    {
        walkthrough::NewTestChoices choices;
        choices.standard = L"CGSB";
        choices.samples = std::to_wstring(kSamples);
        choices.zones = zones;
        return choices;
    }

    std::wstring m_folder;
    std::unique_ptr<SimulatedGauge> m_gauge;
    Technician m_technician{m_program, m_gauge};
};

}  // namespace walkthrough
