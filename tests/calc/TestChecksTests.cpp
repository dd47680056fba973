// The rules of the standards on small data sets, one row per boundary; then
// the store's checks with a whole view: emptying and re-running, the
// record-wide texts, and the building height guard.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/DeviationsFromStandard.h"
#include "calc/TestChecks.h"
#include "calc/TestResultsDialog.h"
#include "pages/BuildingInfoDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/TestSupport.h"
#include "tests/calc/ViewStoreFixture.h"

namespace {

// The curve Q = kC · P^kN that every built test lies on: CleanTest computes its flows with it and
// OnCurveTest passes the same pair to Law, so the direction's C and n describe the points exactly.
constexpr double kC = 100.0;
constexpr double kN = 0.65;

// Both validity flags are set to 1, so a check reads the value and its error; cases clear m_bValid
// or m_bErrorValid to show that a rule then ignores the number.
CResultValue Valid(double dValue, double dError = 0.0)
{
    return {dValue, 1, dError, 1};
}

// A test whose points lie on Q = 100 P^0.65 at exactly their targets: no
// rule of any standard but the point counts fires for it.
CTestCheckInput CleanTest(int nStandard, std::vector<double> pressures)
{
    // Starts from a default input and fills only what the rules read, with every value inside its
    // limits; each case then changes one thing so that the change alone explains the findings.
    CTestCheckInput in;
    in.nStandard = nStandard;
    // Method 'A' is subject to the off-target rule; the cases show that 'S' is subject to it as
    // well and 'M' is not.
    in.chMethod = L'A';
    for (double p : pressures) {
        in.pressures.push_back(p);
        // Targets equal the measured pressures, so no point is off target until MovePoint moves a
        // pressure away from its target.
        in.targets.push_back(p);
        // Each flow lies on the curve, so the point-flow rule at position 15 stays silent unless a
        // case scales a flow, the flow factor or C.
        in.flows.push_back(kC * std::pow(p, kN));
    }
    // The test's n lies inside 0.5 to 1; the cases put the bounds at 0.495 (passes) and 0.494
    // (fires position 0).
    in.dTestN = kN;
    // The test's r and r² clear the correlation rule and ISO 9972's 0.98 r² limit; the cases lower
    // them to reach the boundaries.
    in.dTestR = 0.999;
    in.dTestR2 = 0.998;
    // The ISO 9972 lowest-pressure cases read the pre-test baseline. At 1 Pa, as here, a lowest
    // pressure of 13 Pa passes and 13.1 Pa fires position 34.
    in.dPreBaseline = 1.0;
    in.dPostBaseline = -1.0;   // mean 0: the points are exact
    // Each baseline mean of 0.5 Pa is far inside the limits the cases probe: 5.0 Pa for EN 13829
    // and 5.05 Pa for ISO 9972. The sign of the mean does not matter, since -5.0 Pa passes.
    for (double& dMean : in.dBaselineMeans)
        dMean = 0.5;
    // The direction's results are valid, and the EqLA error of 2 % lies below the 7 % at which
    // position 38 fires.
    in.C = Valid(kC, 1.0);
    in.n = Valid(kN, 0.01);
    in.r = Valid(0.999);
    in.eqla = Valid(50.0, 2.0);
    // With one completed test in each direction, the ASTM E779 rules about a missing direction
    // (positions 25 and 26) stay silent.
    in.nCompletedTests[0] = 1;
    in.nCompletedTests[1] = 1;
    return in;
}

// Eight points per standard, descending in even steps: 5 Pa for CGSB, 6 Pa for the others. That
// satisfies CGSB's eight-target rule and the five-point minimum and keeps every gap under EN
// 13829's 10 Pa limit.
const std::vector<double> kCgsbPressures = {50, 45, 40, 35, 30, 25, 20, 15};
const std::vector<double> kEnPressures = {60, 54, 48, 42, 36, 30, 24, 18};
const std::vector<double> kIsoPressures = {52, 46, 40, 34, 28, 22, 16, 10};

using Change = std::function<void(CTestCheckInput&)>;

// One finding a case expects. pszText null means the finding's text must equal the resource string
// of nStringId. bRecordWide marks findings about the whole record, such as a missing ASTM
// direction.
struct Expected {
    int nPosition;
    UINT nStringId;
    const wchar_t* pszText;   // the exact text when it carries a value
    bool bRecordWide = false;
};

// nStandard follows the case names: 0 CGSB, 1 EN 13829, 2 ASTM E779, 3 ISO 9972. An empty expected
// list means the changed input must produce no finding at all.
struct CheckCase {
    const char* pszName;
    int nStandard;
    std::vector<double> pressures;
    Change change;
    std::vector<Expected> expected;
};

// Moves the measured pressure of point i but keeps its target, and puts the flow back on the
// curve, so only the off-target rule can react. For example, target 50 moved to 47.49 is 2.51 Pa
// off and fires position 16.
void MovePoint(CTestCheckInput& in, size_t i, double dPressure)
{
    in.pressures[i] = dPressure;
    in.flows[i] = kC * std::pow(dPressure, kN);   // still on the curve
}

}  // namespace

// Each case is a clean test of one standard with one change, and most come in pairs on either side
// of a limit. The findings must match the expected ones exactly: the same count, the same
// positions, ids, record-wide flags and texts.
TEST(TestChecksTest, EachRuleFiresExactlyAtItsBoundary)
{
    const CheckCase cases[] = {
        {"CGSB 8 points on target", 0, kCgsbPressures, [](CTestCheckInput&) {}, {}},
        {"CGSB 7 points", 0, {50, 45, 40, 35, 30, 25, 20}, [](CTestCheckInput&) {},
         {{17, IDS_DEV_NOT_ALL_8_TARGETS, nullptr}}},
        {"CGSB 2.5 Pa off target", 0, kCgsbPressures, [](CTestCheckInput& in) { MovePoint(in, 0, 52.5); }, {}},
        {"CGSB 2.51 Pa off target", 0, kCgsbPressures, [](CTestCheckInput& in) { MovePoint(in, 0, 47.49); },
         {{16, IDS_DEV_OFF_TARGET, nullptr}}},
        {"CGSB 2.51 Pa off target, semi-automatic", 0, kCgsbPressures,
         [](CTestCheckInput& in) { MovePoint(in, 3, 37.51); in.chMethod = L'S'; },
         {{16, IDS_DEV_OFF_TARGET, nullptr}}},
        {"CGSB 2.51 Pa off target, manual", 0, kCgsbPressures,
         [](CTestCheckInput& in) { MovePoint(in, 0, 52.51); in.chMethod = L'M'; }, {}},
        {"test n 0.495", 0, kCgsbPressures, [](CTestCheckInput& in) { in.dTestN = 0.495; }, {}},
        {"test n 1.0", 0, kCgsbPressures, [](CTestCheckInput& in) { in.dTestN = 1.0; }, {}},
        {"test n 0.494", 0, kCgsbPressures, [](CTestCheckInput& in) { in.dTestN = 0.494; },
         {{0, IDS_DEV_N_VALUE, L"n value (0.494) outside of acceptable limits (0,5 ≤ n ≤ 1)."}}},
        {"test n 1.001", 2, kCgsbPressures, [](CTestCheckInput& in) { in.dTestN = 1.001; },
         {{0, IDS_DEV_N_VALUE, L"n value (1.001) outside of acceptable limits (0,5 ≤ n ≤ 1)."}}},
        {"test n 0.3 without a valid direction n", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.dTestN = 0.3; in.n.m_bValid = 0; }, {}},
        {"failed test fit, n -1, whatever the direction's n", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.dTestN = -1.0; in.n.m_bValid = 0; },
         {{0, IDS_DEV_N_VALUE, L"n value (-1.000) outside of acceptable limits (0,5 ≤ n ≤ 1)."}}},
        {"CGSB r 0.99 with 3 points", 0, {50, 45, 40}, [](CTestCheckInput& in) { in.dTestR = 0.99; },
         {{1, IDS_DEV_CORRELATION, L"Correlation coefficient (0.990) outside of acceptable limits."},
          {17, IDS_DEV_NOT_ALL_8_TARGETS, nullptr}}},
        {"CGSB r 0.99 with 2 points", 0, {50, 45}, [](CTestCheckInput& in) { in.dTestR = 0.99; },
         {{17, IDS_DEV_NOT_ALL_8_TARGETS, nullptr}}},
        {"CGSB r 0.5 without a valid direction r", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.dTestR = 0.5; in.r.m_bValid = 0; }, {}},
        {"ASTM E779 r 0.99 with 3 points", 2, {50, 45, 40}, [](CTestCheckInput& in) { in.dTestR = 0.99; },
         {{1, IDS_DEV_CORRELATION, L"Correlation coefficient (0.990) outside of acceptable limits."},
          {23, IDS_DEV_FEWER_THAN_5_POINTS, nullptr}}},
        {"EN 13829 has no correlation rule", 1, kEnPressures, [](CTestCheckInput& in) { in.dTestR = 0.5; }, {}},
        {"ISO 9972 r² 0.98", 3, kIsoPressures, [](CTestCheckInput& in) { in.dTestR2 = 0.98; }, {}},
        {"ISO 9972 r² 0.979", 3, kIsoPressures, [](CTestCheckInput& in) { in.dTestR2 = 0.979; },
         {{1, IDS_DEV_DETERMINATION,
           L"Coefficient of Determination (0.979) outside of acceptable limits (0,98 ≤ r² ≤ 1)."}}},
        // A test fit without a regression (r -1) has no r² (-1); an r² of 1
        // beside r -1 does not pass either.
        {"ISO 9972 test fit without a regression", 3, kIsoPressures,
         [](CTestCheckInput& in) { in.dTestR = -1.0; in.dTestR2 = -1.0; },
         {{1, IDS_DEV_DETERMINATION,
           L"Coefficient of Determination (-1.000) outside of acceptable limits (0,98 ≤ r² ≤ 1)."}}},
        {"ISO 9972 r -1 beside r² 1", 3, kIsoPressures,
         [](CTestCheckInput& in) { in.dTestR = -1.0; in.dTestR2 = 1.0; },
         {{1, IDS_DEV_DETERMINATION,
           L"Coefficient of Determination (-1.000) outside of acceptable limits (0,98 ≤ r² ≤ 1)."}}},
        {"ISO 9972 without a regression, 2 points", 3, {52, 10},
         [](CTestCheckInput& in) { in.dTestR = -1.0; in.dTestR2 = -1.0; },
         {{22, IDS_DEV_PRESSURE_GAP, nullptr}, {23, IDS_DEV_FEWER_THAN_5_POINTS, nullptr}}},
        {"CGSB test fit without a regression", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.dTestR = -1.0; in.dTestR2 = -1.0; },
         {{1, IDS_DEV_CORRELATION, L"Correlation coefficient (-1.000) outside of acceptable limits."}}},
        {"CGSB point 5.99 % above its curve", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.flows[4] *= 1.0599; }, {}},
        {"CGSB point 6.01 % below its curve", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.flows[4] *= 0.9399; }, {{15, IDS_DEV_POINT_FLOW_ERROR, nullptr}}},
        {"CGSB flow factor moves a point off its curve", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.dFlowFactor = 1.07; }, {{15, IDS_DEV_POINT_FLOW_ERROR, nullptr}}},
        {"CGSB curve flow 0 (C 0) counts as deviating", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.C.m_dValue = 0.0; }, {{15, IDS_DEV_POINT_FLOW_ERROR, nullptr}}},
        {"CGSB flow that is not a number counts as deviating", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.flows[2] = std::nan(""); }, {{15, IDS_DEV_POINT_FLOW_ERROR, nullptr}}},
        {"CGSB failed direction fit: no curve to compare with", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.C.m_bValid = 0; in.C.m_dValue = 0.0; in.flows[2] *= 3.0; }, {}},
        {"CGSB EqLA error 6.99 %", 0, kCgsbPressures, [](CTestCheckInput& in) { in.eqla.m_dError = 6.99; }, {}},
        {"CGSB EqLA error 7.0 %", 0, kCgsbPressures, [](CTestCheckInput& in) { in.eqla.m_dError = 7.0; },
         {{38, IDS_DEV_EQLA_ERROR, nullptr}}},
        // An error left from an earlier computation (its flag cleared) or of
        // an area that is not valid does not count.
        {"CGSB EqLA error 12 % no longer valid", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.eqla.m_dError = 12.0; in.eqla.m_bErrorValid = 0; }, {}},
        {"CGSB EqLA error 12 % of an area that is not valid", 0, kCgsbPressures,
         [](CTestCheckInput& in) { in.eqla.m_dError = 12.0; in.eqla.m_bValid = 0; }, {}},
        {"EN 13829 baseline mean 5.0 Pa", 1, kEnPressures, [](CTestCheckInput& in) { in.dBaselineMeans[2] = -5.0; },
         {}},
        {"EN 13829 baseline mean 5.01 Pa", 1, kEnPressures,
         [](CTestCheckInput& in) { in.dBaselineMeans[3] = 5.01; }, {{18, IDS_DEV_BASELINE, nullptr}}},
        {"ISO 9972 baseline mean 5.05 Pa", 3, kIsoPressures,
         [](CTestCheckInput& in) { in.dBaselineMeans[0] = -5.05; }, {}},
        {"ISO 9972 baseline mean 5.06 Pa", 3, kIsoPressures,
         [](CTestCheckInput& in) { in.dBaselineMeans[1] = 5.06; }, {{18, IDS_DEV_BASELINE, nullptr}}},
        {"EN 13829 gap 10 Pa", 1, {60, 50, 44, 38, 32, 26, 20}, [](CTestCheckInput&) {}, {}},
        {"EN 13829 gap 10.5 Pa", 1, {60, 49.5, 44, 38, 32, 26, 20}, [](CTestCheckInput&) {},
         {{22, IDS_DEV_PRESSURE_GAP, nullptr}}},
        {"EN 13829 4 points", 1, {60, 54, 48, 42}, [](CTestCheckInput&) {}, {{23, IDS_DEV_FEWER_THAN_5_POINTS, nullptr}}},
        {"ISO 9972 pre-test baseline 3 Pa, lowest 12 Pa", 3, {52, 46, 40, 34, 28, 22, 16, 12},
         [](CTestCheckInput& in) { in.dPreBaseline = -3.0; in.dPostBaseline = 3.0; }, {}},
        {"ISO 9972 pre-test baseline 3 Pa, lowest 11.9 Pa", 3, {52, 46, 40, 34, 28, 22, 16, 11.9},
         [](CTestCheckInput& in) { in.dPreBaseline = 3.0; }, {{34, IDS_DEV_LOWEST_PRESSURE, nullptr}}},
        {"ISO 9972 pre-test baseline 3 Pa, lowest 18 Pa", 3, {52, 46, 40, 34, 28, 22, 18},
         [](CTestCheckInput& in) { in.dPreBaseline = 3.0; }, {}},
        {"ISO 9972 pre-test baseline 1 Pa, lowest 13 Pa", 3, {52, 46, 40, 34, 28, 22, 16, 13},
         [](CTestCheckInput&) {}, {}},
        {"ISO 9972 pre-test baseline 1 Pa, lowest 13.1 Pa", 3, {52, 46, 40, 34, 28, 22, 16, 13.1},
         [](CTestCheckInput&) {}, {{34, IDS_DEV_LOWEST_PRESSURE, nullptr}}},
        {"ISO 9972 highest 25 Pa", 3, {25, 22, 19, 16, 13, 10}, [](CTestCheckInput&) {}, {}},
        {"ISO 9972 highest 24 Pa", 3, {24, 21, 18, 15, 12, 10}, [](CTestCheckInput&) {},
         {{35, IDS_DEV_HIGHEST_BELOW_25, nullptr}}},
        {"ISO 9972 highest 49 Pa", 3, {49, 43, 37, 31, 25, 19, 13, 10}, [](CTestCheckInput&) {},
         {{36, IDS_DEV_HIGHEST_BELOW_50, nullptr}}},
        {"ISO 9972 highest 50 Pa", 3, {50, 43, 37, 31, 25, 19, 13, 10}, [](CTestCheckInput&) {}, {}},
        {"ASTM E779 both directions", 2, kCgsbPressures, [](CTestCheckInput&) {}, {}},
        {"ASTM E779 depressurization only", 2, kCgsbPressures,
         [](CTestCheckInput& in) { in.nCompletedTests[0] = 0; },
         {{25, IDS_DEV_NO_PRESSURIZATION, L"Pressurization test not included.", true}}},
        {"ASTM E779 pressurization only", 2, kCgsbPressures,
         [](CTestCheckInput& in) { in.nCompletedTests[1] = 0; },
         {{26, IDS_DEV_NO_DEPRESSURIZATION, L"Depressurization test not included.", true}}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh input for each case, so that no change carries over into the next case.
        CTestCheckInput in = CleanTest(c.nStandard, c.pressures);
        c.change(in);
        const std::vector<CDeviationFinding> findings = TestChecks::CheckTest(in);
        // Findings are keyed by position: each rule has its own position, so one position must not
        // be reported twice.
        std::map<int, const CDeviationFinding*> byPosition;
        for (const CDeviationFinding& finding : findings) {
            // This catches a position reported twice before the map entry is overwritten and the
            // duplicate hidden.
            EXPECT_EQ(byPosition.count(finding.nPosition), 0u) << "position " << finding.nPosition << " twice";
            byPosition[finding.nPosition] = &finding;
        }
        // A fatal assertion in the test body returns from the whole test, so the cases after a
        // count mismatch are not run.
        ASSERT_EQ(findings.size(), c.expected.size());
        for (const Expected& e : c.expected) {
            // Sizes are equal and positions unique, so finding every expected position proves
            // there is no extra finding.
            ASSERT_EQ(byPosition.count(e.nPosition), 1u) << "position " << e.nPosition;
            const CDeviationFinding& finding = *byPosition[e.nPosition];
            EXPECT_EQ(finding.nStringId, e.nStringId);
            EXPECT_EQ(finding.bRecordWide, e.bRecordWide);
            CString strExpected;
            // Findings that carry a value, such as the n in "(0.494)", are compared with a
            // literal; the others with the loaded resource string, and a missing resource fails
            // the case.
            if (e.pszText != nullptr)
                strExpected = e.pszText;
            else
                ASSERT_TRUE(strExpected.LoadString(e.nStringId));
            // On failure, ToAnsi prints the text actually produced.
            EXPECT_EQ(finding.strText, strExpected) << finding.strText.ToAnsi();
        }
    }
}

namespace {

using dirfit::Law;
using dirfit::Marker;
using dirfit::Point;

// Depressurization (dSign -1) has building pressures below the outside's.
std::vector<dirfit::Entry> OnCurveTest(const std::vector<double>& targets, double dSign = 1.0)
{
    // One test group between two markers. Each point's target is p, its measured pressure is dSign
    // · p and its flow is the curve's at p, so a depressurization test has negative building
    // pressures but positive targets.
    std::vector<dirfit::Entry> entries{Marker(0.0)};
    for (double p : targets)
        entries.push_back(Point(p, dSign * p, Law(kC, kN, p)));
    entries.push_back(Marker(0.0));
    return entries;
}

}  // namespace

// Runs the checks through the view's deviations object on a store filled by Lay, the way the
// program's own writers fill it.
class StoreChecksTest : public dirfit::ViewStoreFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, because the view it creates owns the deviations object read
        // next.
        ViewStoreFixture::SetUp();
        m_pDeviations = m_pView->m_pDeviations;
        // Every test starts with empty lists, so a text found later was written by this test.
        m_pDeviations->ClearAllDeviations();
    }
    // As the store's writers leave it: tests paired and refitted.
    void LayAndFit(int d, const std::vector<dirfit::Entry>& entries)
    {
        Lay(d, entries);
        // The checks read each test's n, r and r² as written by FitAllTests; laying the entries
        // without fitting would leave those stale.
        s->FitAllTests();
    }
    CString Text(int d, int t, int nPosition) const
    {
        // Reads back an empty string when the test has no list, so a comparison with CString()
        // covers both an absent list and an empty position.
        return m_pDeviations->m_pLists[d][t] != nullptr ? m_pDeviations->m_pLists[d][t]->GetAt(nPosition) : CString();
    }

    // Points into the view's object; the fixture does not delete it.
    CDeviationsFromStandard* m_pDeviations = nullptr;
};


TEST_F(StoreChecksTest, RerunningEmptiesWhatNowPassesAndLeavesTestsWithoutPoints)
{
    // Slot 0: eight points on their targets and one 4 Pa off its own.
    std::vector<dirfit::Entry> entries = OnCurveTest({50, 45, 40, 35, 30, 25, 20, 15});
    // Inserted before the closing marker, so the ninth point joins the same test: target 12 Pa,
    // measured 16 Pa, 4 Pa off.
    entries.insert(entries.end() - 1, Point(12.0, 16.0, Law(kC, kN, 16.0)));
    LayAndFit(0, entries);
    // Slot 1: a test whose group holds no point keeps the text it had.
    LayAndFit(1, {Marker(0.0), Marker(0.0)});
    // Written at position 17 of slot 1, test 0, where Text(1, 0, 17) reads it back. The rerun must
    // leave it.
    m_pDeviations->SetDeviation(17, L"kept", 1, 0);

    m_pDeviations->RecheckAllTests(0);
    CString strOffTarget;
    strOffTarget.LoadString(IDS_DEV_OFF_TARGET);
    // Nine points cover the eight targets, so off-target is the only finding.
    EXPECT_EQ(Text(0, 0, 16), strOffTarget);
    EXPECT_EQ(m_pDeviations->CountDeviations(0, 0), 1);
    EXPECT_EQ(Text(1, 0, 17), CString(L"kept"));

    // The off point deleted: its text goes; one more deleted: too few points.
    LayAndFit(0, OnCurveTest({50, 45, 40, 35, 30, 25, 20, 15}));
    m_pDeviations->RecheckAllTests(0);
    // The rerun empties the off-target text rather than leaving it behind; on failure the written
    // keys are printed.
    EXPECT_EQ(m_pDeviations->CountDeviations(0, 0), 0) << m_pDeviations->WriteDeviationKeys(0, L"P_").ToAnsi();
    // Seven points: the eight-target rule fires at position 17, while slot 1's text is still left
    // as it was.
    LayAndFit(0, OnCurveTest({50, 45, 40, 35, 30, 25, 20}));
    m_pDeviations->RecheckAllTests(0);
    CString strTooFew;
    strTooFew.LoadString(IDS_DEV_NOT_ALL_8_TARGETS);
    EXPECT_EQ(Text(0, 0, 17), strTooFew);
    EXPECT_EQ(m_pDeviations->CountDeviations(0, 0), 1);
    EXPECT_EQ(Text(1, 0, 17), CString(L"kept"));
}

// A CGSB direction whose points all sit at one target has a fit without
// errors; the EqLA error an earlier regression left in the results (flag
// cleared) must not flag the test.
TEST_F(StoreChecksTest, CgsbEqlaErrorOfAnEarlierFitDoesNotCount)
{
    // All eight points have the target 50 Pa, with measured pressures from 48 to 52 Pa on the
    // curve, so the direction fit has a fixed n.
    std::vector<dirfit::Entry> entries{Marker(0.0)};
    for (double p : {48.0, 49.0, 50.0, 51.0, 52.0, 50.5, 49.5, 50.0})
        entries.push_back(Point(50.0, p, Law(kC, kN, p)));
    entries.push_back(Marker(0.0));
    LayAndFit(0, entries);
    // Stands in for a regression run earlier: a 12 % error with its flag set, which would fire
    // position 38 if it counted.
    CResultValue& eqla = m_pView->m_pResults->m_Results[0][CTestResultsDialog::kEqla];
    eqla.m_dError = 12.0;
    eqla.m_bErrorValid = 1;

    m_pDeviations->RecheckAllTests(0);
    // A single target gives a fit with n fixed; the recheck then clears the error flag, leaving
    // the area valid and position 38 empty.
    EXPECT_EQ(1, s->m_NFixed[0]);
    EXPECT_EQ(1, eqla.m_bValid);
    EXPECT_EQ(0, eqla.m_bErrorValid);
    EXPECT_EQ(Text(0, 0, 38), CString()) << m_pDeviations->WriteDeviationKeys(0, L"P_").ToAnsi();
}

// ISO 9972: a test whose points sit at one target is fitted without a
// regression (r -1, r² -1) and breaks the r² rule; the regular test beside
// it, in the same direction, passes.
TEST_F(StoreChecksTest, IsoTestWithoutARegressionBreaksTheDeterminationRule)
{
    settings->m_nStandard = 3;
    // The first test has five points, all at the 50 Pa target; the regular test is appended after
    // its closing marker, which makes two completed tests.
    std::vector<dirfit::Entry> entries{Marker(0.0)};
    for (double p : {49.0, 50.0, 51.0, 52.0, 50.0})
        entries.push_back(Point(50.0, p, Law(kC, kN, p)));
    entries.push_back(Marker(0.0));
    const std::vector<dirfit::Entry> regular = OnCurveTest({52, 46, 40, 34, 28, 22, 16, 10});
    entries.insert(entries.end(), regular.begin(), regular.end());
    LayAndFit(0, entries);
    ASSERT_EQ(s->m_CompletedTests[0], 2);
    EXPECT_EQ(-1.0, s->m_TestR[0][0]);
    EXPECT_EQ(-1.0, s->m_TestR2[0][0]);

    m_pDeviations->RecheckAllTests(0);
    // The failing r² is printed as -1.000, which is the value the test fit wrote.
    EXPECT_EQ(Text(0, 0, 1),
              CString(L"Coefficient of Determination (-1.000) outside of acceptable limits (0,98 ≤ r² ≤ 1)."));
    // The regular test in the same direction gets nothing at position 1.
    EXPECT_EQ(Text(0, 1, 1), CString());
}

TEST_F(StoreChecksTest, AstmRecordWithOneDirectionNamesTheMissingOneUnderEveryTest)
{
    settings->m_nStandard = 2;
    // Two depressurization tests in slot 1 and none in slot 0, an ASTM E779 record with one
    // direction.
    std::vector<dirfit::Entry> entries = OnCurveTest({50, 45, 40, 35, 30, 25, 20, 15}, -1.0);
    const std::vector<dirfit::Entry> second = OnCurveTest({48, 43, 38, 33, 28, 23, 18, 13}, -1.0);
    entries.insert(entries.end(), second.begin(), second.end());
    LayAndFit(1, entries);
    ASSERT_EQ(s->m_CompletedTests[1], 2);

    m_pDeviations->RecheckAllTests(0);
    CString strMissing;
    strMissing.LoadString(IDS_DEV_NO_PRESSURIZATION);
    // The record-wide text is kept under slot 0, test 0, even though slot 0 has no completed test.
    EXPECT_EQ(Text(0, 0, 25), strMissing);
    // Slot 1's tests lie on the curve and have no findings of their own.
    EXPECT_EQ(m_pDeviations->CountDeviations(1, 0), 0) << m_pDeviations->WriteDeviationKeys(1, L"D_").ToAnsi();
    EXPECT_EQ(m_pDeviations->CountDeviations(1, 1), 0);
    EXPECT_EQ(m_pDeviations->CountDeviations(0, 0), 1);
    // Shown under both tests, never written: slot 0 has no completed test.
    m_pDeviations->FillDeviationText();
    const std::wstring text = m_pDeviations->m_strText.str();
    size_t nShown = 0;
    // Counts every occurrence of the missing-direction text in the filled text; it must appear
    // once under each of slot 1's two tests.
    for (size_t pos = text.find(strMissing.str()); pos != std::wstring::npos; pos = text.find(strMissing.str(), pos + 1))
        ++nShown;
    EXPECT_EQ(nShown, 2u) << m_pDeviations->m_strText.ToAnsi();
    // The record-wide finding is shown but not written to either slot's keys.
    EXPECT_EQ(m_pDeviations->WriteDeviationKeys(0, L"P_"), CString());
    EXPECT_EQ(m_pDeviations->WriteDeviationKeys(1, L"D_"), CString());
}

TEST_F(StoreChecksTest, ChecksStayInsideTheStoreWhateverTheCounts)
{
    // A damaged record: more completed tests than lists, and a group that
    // never closes before the used entries end.
    LayAndFit(0, OnCurveTest({50, 45, 40, 35, 30, 25, 20, 15}));
    // Test 1 starts at row 9, which is slot 0's closing marker, and claims 40 rows past the used
    // entries; 1000 completed tests exceed the lists.
    s->m_TestFirstRow[0][1] = 9;
    s->m_TestRowCount[0][1] = 40;
    s->m_CompletedTests[0] = 1000;
    m_pDeviations->RecheckAllTests(0);
    // No test beyond the real one gets a finding.
    for (int t = 1; t < CTestGraph1::kMaxTests; ++t)
        EXPECT_EQ(m_pDeviations->CountDeviations(0, t), 0) << t;
    // GetTestPointCount returns 0 for the damaged test, for slot 2 and for test 32, and 8 for the
    // real test.
    EXPECT_EQ(s->GetTestPointCount(0, 1), 0);
    EXPECT_EQ(s->GetTestPointCount(0, 0), 8);
    EXPECT_EQ(s->GetTestPointCount(2, 0), 0);
    EXPECT_EQ(s->GetTestPointCount(0, 32), 0);
}

TEST_F(StoreChecksTest, BuildingHeightGuardSendsTheUserToTheHeightField)
{
    // While in scope, program messages are recorded in answerer instead of being shown, and each
    // one is answered from the queued replies.
    CTestAnswerer answerer;
    CScopedAnswerer scoped(answerer);
    CBuildingInfoDialog* pBuilding = m_pView->m_pBuildingInfo;
    // With a height entered, the guard passes without a message and does not mark the page as
    // opened from the test graph.
    pBuilding->m_strHeight = L"8.5";
    EXPECT_EQ(s->CheckBuildingHeight(), 1);
    EXPECT_TRUE(answerer.programMessages.empty());
    EXPECT_EQ(pBuilding->m_bFromTestGraph, 0);

    // The view has no window here: the page request goes to this thread's queue.
    MSG msg;
    // Drains any page request already queued, so the PeekMessageW below sees only the one this
    // call posts.
    while (::PeekMessageW(&msg, nullptr, CSimbrel1View::kPageNavigateMessage, CSimbrel1View::kPageNavigateMessage,
                          PM_REMOVE)) {
    }
    pBuilding->m_strHeight.Empty();
    // Queues the OK reply that the required-height message will receive.
    answerer.ReplyToProgramMessage(IDS_BUILDING_HEIGHT_REQUIRED, IDOK);
    // An empty height fails the guard; the message's text, kind, icon and help topic are checked
    // next.
    EXPECT_EQ(s->CheckBuildingHeight(), 0);
    ASSERT_EQ(answerer.programMessages.size(), 1u);
    EXPECT_EQ(answerer.programMessages[0].text, L"Building height must be entered\nto determine stack effect.");
    EXPECT_EQ(answerer.programMessages[0].nKind, 0);
    EXPECT_EQ(answerer.programMessages[0].nIcon, 175);
    EXPECT_EQ(answerer.programMessages[0].nHelpTopic, 255);
    // The building page is marked as opened from the test graph, with focus set to the height
    // field's control id.
    EXPECT_EQ(pBuilding->m_bFromTestGraph, 1);
    EXPECT_EQ(pBuilding->m_nFocusCtrlId, 1036);
    // The guard posts the page request to this thread's queue, with the wParam and lParam checked
    // below.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, CSimbrel1View::kPageNavigateMessage,
                               CSimbrel1View::kPageNavigateMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 135u);
    EXPECT_EQ(msg.lParam, 10);
    // The one queued reply was consumed, so no other message was answered.
    EXPECT_TRUE(answerer.AllRepliesUsed());
}
