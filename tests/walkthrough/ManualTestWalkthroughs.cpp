// A manual EN 13829 test as a technician types it: the gauges read by hand,
// the baselines before and after, seven rows of building pressure, ring and
// fan pressure in the Manual Text Data Entry grid, the temperatures and the
// barometric pressure; then the results, the saved file and the file opened
// again. The fit the program saves is checked against one made here from
// the typed numbers alone.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;

namespace {

// What the technician read off the gauges: a depressurization of a house
// whose envelope lets through about 100·ΔP^0.65 cfm, from 62 Pa down to
// 19 Pa, ring A for the larger flows and ring B for the smaller, with the
// scatter of real readings. The building pressures hold the baseline
// offset (0.35 Pa, the mean of the baselines below) as the gauge shows it.
const std::vector<walkthrough::ManualRow> kTypedRows = {
    {L"-61.6", 1, L"66.7"},  {L"-53.6", 1, L"53.7"},  {L"-45.6", 1, L"44.5"},  {L"-37.6", 1, L"33.8"},
    {L"-30.6", 2, L"253.0"}, {L"-24.6", 2, L"183.2"}, {L"-18.6", 2, L"130.5"},
};
const int kRows = static_cast<int>(kTypedRows.size());

// The baseline readings, one a line, before and after the test, and the
// averages the baseline page makes of them: p(avg), p(+), p(-).
constexpr const wchar_t* kPreReadings = L"1.2\n-0.5\n0.8";
constexpr const wchar_t* kPostReadings = L"0.6\n0.2\n-0.2";
const std::vector<std::wstring> kPreAverages = {L"0.50", L"1.00", L"-0.50"};
const std::vector<std::wstring> kPostAverages = {L"0.20", L"0.40", L"-0.20"};
constexpr double kBaselineMean = (0.50 + 0.20) / 2.0;

// The air (typed in °F, as the page asks on a fresh install), and a
// barometric pressure well off the standard one, so that its correction
// shows.
constexpr double kIndoorC = 21.0;
constexpr double kOutdoorC = 5.0;
constexpr double kBarometricPa = 97800.0;

// The least-squares line through (ln |ΔP|, ln Q).
struct Fit {
    double n = 0.0;
    double c = 0.0;
};
Fit FitLogLog(const std::vector<double>& pressures, const std::vector<double>& flows)
{
    const double count = static_cast<double>(pressures.size());
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < pressures.size(); ++i) {
        const double x = std::log(std::fabs(pressures[i]));
        const double y = std::log(flows[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    Fit fit;
    fit.n = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    fit.c = std::exp((sy - fit.n * sx) / count);
    return fit;
}

// The fan flow of a typed fan pressure through the ring's calibration
// (cfm).
double FanFlow(const walkthrough::ManualRow& row)
{
    const walkthrough::RingCalibration& ring = walkthrough::FanRing(row.ring);
    return ring.c * std::pow(std::stod(row.fanPressure), ring.n);
}

// The lines of a saved file from the first line that begins with `from` up
// to (not including) the first after it that begins with `to`.
std::wstring Section(const std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    const size_t begin = text.find(L"\n" + from);
    if (begin == std::wstring::npos)
        return std::wstring();
    const size_t end = text.find(L"\n" + to, begin + 1);
    return text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
}

class ManualTest : public walkthrough::ProgramTest {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(walkthrough::TestFolderName());
        ProgramTest::SetUp();
    }

    // The baselines, the air and the rows typed into the grid; what the
    // grid makes of them: the baseline averages, and each row's flow from
    // its fan pressure.
    void EnterTest(const Window& grid)
    {
        m_technician.EnterBaselineReadings(grid, kPreReadings, kPostReadings);
        const std::vector<int> pre = {IDC_MANUAL_PRE_AVG, IDC_MANUAL_PRE_PLUS, IDC_MANUAL_PRE_MINUS};
        const std::vector<int> post = {IDC_MANUAL_POST_AVG, IDC_MANUAL_POST_PLUS, IDC_MANUAL_POST_MINUS};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(grid.Child(pre[i]).Text(), kPreAverages[i]);
            EXPECT_EQ(grid.Child(post[i]).Text(), kPostAverages[i]);
        }
        m_technician.environment.indoorC = kIndoorC;
        m_technician.environment.outdoorC = kOutdoorC;
        m_technician.environment.barometricPa = kBarometricPa;
        m_technician.EnterManualEnvironment(grid);
        m_technician.EnterManualRows(grid, kTypedRows);
        for (int r = 0; r < kRows; ++r) {
            const Window flow = grid.Child(walkthrough::ManualGrid(r).flow);
            EXPECT_NEAR(std::stod(flow.Text()), FanFlow(kTypedRows[r]), 0.51) << "row " << r + 1;
        }
    }

    // What the grid shows of the typed rows, baselines included.
    void ExpectGridAsTyped(const Window& grid)
    {
        for (int r = 0; r < kRows; ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1));
            const walkthrough::ManualGridRow& cells = walkthrough::ManualGrid(r);
            EXPECT_EQ(grid.Child(cells.building).Text(), kTypedRows[r].building);
            EXPECT_EQ(grid.Child(cells.ring).SelectedText(), walkthrough::FanRing(kTypedRows[r].ring).name);
            EXPECT_EQ(std::stod(grid.Child(cells.fanPressure).Text()), std::stod(kTypedRows[r].fanPressure));
        }
        EXPECT_EQ(grid.Child(walkthrough::ManualGrid(kRows).building).Text(), L"");
        EXPECT_EQ(grid.Child(IDC_MANUAL_PRE_AVG).Text(), kPreAverages[0]);
        EXPECT_EQ(grid.Child(IDC_MANUAL_POST_AVG).Text(), kPostAverages[0]);
        EXPECT_EQ(grid.Child(IDC_MANUAL_PRE_PLUS).Text(), kPreAverages[1]);
        EXPECT_EQ(grid.Child(IDC_MANUAL_POST_MINUS).Text(), kPostAverages[2]);
    }

    std::wstring m_folder;
    std::unique_ptr<walkthrough::SimulatedGauge> m_noGauge;
    walkthrough::Technician m_technician{m_program, m_noGauge};
};

}  // namespace

TEST_F(ManualTest, AnEn13829TestTypedIntoTheGridIsFittedSavedAndOpenedAgainToTheSameResults)
{
    const Window grid = m_technician.NewManualTest(L"EN 13829");
    const Window screen = m_program.WaitWindow(L"Test Graph (Manual Method)");
    EXPECT_NE(grid.Child(IDC_MANUAL_FLOW_HEADER).Text().find(L"cfm"), std::wstring::npos)
        << drive::Utf8(grid.Child(IDC_MANUAL_FLOW_HEADER).Text());
    EnterTest(grid);
    grid.Click(IDOK);
    grid.WaitGone();
    // A completed test lets the technician on to the results.
    screen.Child(IDC_TG_NEXT).WaitEnabled();

    screen.Click(L"Next");
    m_program.WaitWindow(Match::TitleContains(L"Results"));
    const std::wstring path = m_folder + L"\\typed-house.bld";
    m_technician.SaveTest(path);
    const std::wstring text = walkthrough::ReadTestFile(path);
    ASSERT_FALSE(text.empty()) << "no UTF-16 test file at " << drive::Utf8(path);

    // The points as typed: the building pressures, the rings, the fan
    // pressures, and the flows of the ring's calibration; the baselines
    // around them.
    const std::vector<walkthrough::SavedPoint> points = walkthrough::SavedPoints(text, L"D_");
    ASSERT_EQ(points.size(), static_cast<size_t>(kRows + 2)) << drive::Utf8(text);
    EXPECT_EQ(points.front().ring, -1);
    EXPECT_NEAR(points.front().p, 0.50, 1e-9);
    EXPECT_EQ(points.back().ring, -1);
    EXPECT_NEAR(points.back().p, 0.20, 1e-9);
    std::vector<double> pressures, flows;
    for (int r = 0; r < kRows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const walkthrough::SavedPoint& point = points[r + 1];
        EXPECT_EQ(point.ring, kTypedRows[r].ring);
        EXPECT_NEAR(point.p, std::stod(kTypedRows[r].building), 1e-9);
        EXPECT_NEAR(point.pfan, std::stod(kTypedRows[r].fanPressure), 1e-9);
        EXPECT_NEAR(point.q, FanFlow(kTypedRows[r]), 1e-4 * point.q);
        pressures.push_back(std::stod(kTypedRows[r].building) - kBaselineMean);
        flows.push_back(FanFlow(kTypedRows[r]));
    }

    // The fit, made here: each flow corrected to the air the standard
    // refers to (the typed temperatures and barometric pressure), each
    // pressure taken from the mean baseline.
    const double n = std::stod(walkthrough::FileValue(text, L"D_n:"));
    const double c = std::stod(walkthrough::FileValue(text, L"D_C:"));
    const double factor = walkthrough::ExpectedFlowFactor(L"EN 13829", n, kIndoorC, kOutdoorC, 1,
                                                          kBarometricPa);
    for (double& q : flows)
        q *= factor;
    const Fit fit = FitLogLog(pressures, flows);
    EXPECT_NEAR(n, fit.n, 0.0005);
    EXPECT_NEAR(c, fit.c, 0.002 * fit.c);
    // Plausible for the house it was typed from.
    EXPECT_NEAR(n, 0.65, 0.03);
    const double q50 = std::stod(walkthrough::FileValue(text, L"D_Q_at_Selected_Pressure:"));
    EXPECT_EQ(walkthrough::FileValue(text, L"Selected_Pressure_of_Airflow_Data_Pa:"), L"50");
    EXPECT_NEAR(q50, fit.c * std::pow(50.0, fit.n), 0.002 * q50);
    EXPECT_NEAR(q50, 100.0 * std::pow(50.0, 0.65) * factor, 0.03 * q50);
    // The air as typed.
    EXPECT_NEAR(std::stod(walkthrough::FileValue(text, L"D_Manual_Entry_Pretest_Indoor_Temperature_for_Test_1:")),
                kIndoorC * 1.8 + 32.0, 1e-9);
    EXPECT_EQ(walkthrough::FileValue(text, L"D_Manual_Entry_Pretest_Barometric_Pressure_Source_for_Test_1:"), L"1");
    EXPECT_NEAR(std::stod(walkthrough::FileValue(text, L"D_Manual_Entry_Pretest_Barometric_Pressure_for_Test_1:")),
                kBarometricPa, 1e-9);

    // Opened again: the same grid, the results page, and the same results
    // when saved once more.
    walkthrough::ReopenTestFile(m_program, path);
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window reopened = m_program.WaitWindow(L"Test Graph (Manual Method)");
    EXPECT_TRUE(reopened.Child(IDC_TG_NEXT).IsEnabled());
    reopened.Click(IDC_TG_DATA_TABLE);
    const Window regrid = m_program.WaitWindow(L"Manual Text Data Entry");
    ExpectGridAsTyped(regrid);
    regrid.Click(IDOK);
    regrid.WaitGone();
    reopened.Click(L"Next");
    m_program.WaitWindow(Match::TitleContains(L"Results"));
    const std::wstring again = m_folder + L"\\typed-house-again.bld";
    m_technician.SaveTest(again);
    const std::wstring againText = walkthrough::ReadTestFile(again);
    EXPECT_EQ(Section(againText, L"DEPRESSURIZATION TEST RESULTS", L"EQUIPMENT INFO"),
              Section(text, L"DEPRESSURIZATION TEST RESULTS", L"EQUIPMENT INFO"));
    EXPECT_EQ(Section(againText, L"DEPRESSURIZATION TEST 1", L"DEPRESSURIZATION TEST RESULTS"),
              Section(text, L"DEPRESSURIZATION TEST 1", L"DEPRESSURIZATION TEST RESULTS"));
}
