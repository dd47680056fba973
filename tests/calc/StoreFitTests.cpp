// The test data store's side of the fits: what its fit and correction
// methods gather from the view and the store, and what they write back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/LeakageFit.h"
#include "tests/calc/ViewStoreFixture.h"

using namespace dirfit;

namespace {

double L(double p)
{
    return Law(50.0, 0.6, p);
}

}  // namespace

class StoreFit : public ViewStoreFixture {};

// Each method gathers the view's settings and units and the store's entries
// and air, and writes back exactly what the window-free code gives for them:
// the same numbers, in the members of the right slot and test.
TEST_F(StoreFit, WritesBackWhatThePlainFitGives)
{
    settings->m_nStandard = 2;   // ASTM E779: both phases' air and the altitude count
    m_pView->m_nBuildingUnit = 0;
    SetEnvironment(0, 0, 22.0, 5.0, 99000.0, 300.0);
    SetEnvironment(0, 1, 21.0, 8.0, 98000.0, 300.0);
    SetEnvironment(1, 0, 20.0, -3.0, 101000.0, 300.0);
    s->m_TestTin[1][0][1] = 23.0;   // the post-test air differs from the pre-test air
    s->m_TestPbaro[1][0][1] = 98500.0;
    Lay(0, {Marker(0.5), Point(10, 10.5, L(10)), Point(30, 31, L(30) * 1.02), Point(50, 50.5, L(50)), Marker(0.5),
            Marker(1.0), Point(20, 21, L(20)), Point(40, 41, L(40) * 0.98), Marker(1.0)});
    Lay(1, {Marker(-1.0), Point(15, -16, L(15)), Point(45, -46, L(45) * 1.03), Point(60, -61, L(60)), Marker(-1.0)});
    s->m_FitN[0] = 0.62;
    s->m_FitN[1] = 0.0;

    // The same inputs for the window-free code, with maths of its own.
    CQarMathFunctions plainMath;
    CSlotCorrections corrections[2];
    CFitResult direction[2];
    CFitResult tests[2][2];
    for (int d = 0; d < 2; ++d) {
        CFitSettings fitSettings;
        fitSettings.chDirection = settings->m_chDirectionLetter[d];
        fitSettings.nStandard = 2;
        fitSettings.nTemperatureUnit = 1;
        fitSettings.nBuildingUnit = 0;
        CTestAirData air[CTestGraph1::kMaxTests];
        for (int t = 0; t < CTestGraph1::kMaxTests; ++t) {
            for (int phase = 0; phase < 2; ++phase) {
                air[t].dTin[phase] = s->m_TestTin[phase][d][t];
                air[t].dTout[phase] = s->m_TestTout[phase][d][t];
                air[t].dPbaro[phase] = s->m_TestPbaro[phase][d][t];
            }
            air[t].dAltitude = s->m_TestAltitude[d][t];
            corrections[d].dFlowFactor[t] = s->m_FlowFactor[d][t];
        }
        corrections[d].nCompletedTests = s->m_CompletedTests[d];
        ComputeSlotFlowCorrections(plainMath, fitSettings, s->m_FitN[d], air, corrections[d]);
        const CLeakageFit fit(plainMath, d, fitSettings, corrections[d]);
        const CFitEntries entries{s->m_Pavg[d], s->m_Qavg[d], s->m_Ring[d], s->m_TargetP[d], s->m_StationCount[d]};
        direction[d] = fit.FitDirection(entries);
        for (int t = 0; t < s->m_CompletedTests[d]; ++t)
            tests[d][t] = fit.FitTest(entries, s->m_TestFirstRow[d][t], s->m_TestRowCount[d][t], t);
    }

    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d);
        double n = 0.0, C = 0.0;
        EXPECT_EQ(direction[d].nCode, FitSlot(d, n, C));
        EXPECT_EQ(direction[d].n, n);
        EXPECT_EQ(direction[d].C, C);
        EXPECT_EQ(direction[d].bNFixed, s->m_NFixed[d]);
        EXPECT_EQ(direction[d].bTwoPoint, s->m_TwoPointFit[d]);
        EXPECT_EQ(plainMath.m_dCorrelation[d][0], math->m_dCorrelation[d][0]);
        EXPECT_EQ(plainMath.m_dCErrorPct[d][0], math->m_dCErrorPct[d][0]);
        EXPECT_EQ(d == 1 ? 1 : 0, s->m_DensityMode[d]);
        for (int t = 0; t < CTestGraph1::kMaxTests; ++t) {
            EXPECT_EQ(corrections[d].dFlowFactor[t], s->m_FlowFactor[d][t]) << t;
            EXPECT_EQ(corrections[d].dRhoIn[t], s->m_TestRhoIn[d][t]) << t;
            EXPECT_EQ(corrections[d].dRhoOut[t], s->m_TestRhoOut[d][t]) << t;
        }
    }
    EXPECT_NE(s->m_FlowFactor[0][0], s->m_FlowFactor[0][1]);

    s->FitAllTests();
    for (int d = 0; d < 2; ++d) {
        for (int t = 0; t < s->m_CompletedTests[d]; ++t) {
            SCOPED_TRACE(std::to_string(d) + "/" + std::to_string(t));
            const CFitResult& e = tests[d][t];
            EXPECT_EQ(0, e.nCode);
            EXPECT_EQ(e.n, s->m_TestN[d][t]);
            EXPECT_EQ(e.C, s->m_TestC[d][t]);
            EXPECT_EQ(e.r, s->m_TestR[d][t]);
            EXPECT_EQ(e.R2(), s->m_TestR2[d][t]);
            EXPECT_EQ(e.bNFixed, s->m_TestNFixed[d][t]);
            EXPECT_EQ(e.bTwoPoint, s->m_TestTwoPointFit[d][t]);
            EXPECT_EQ(plainMath.m_dCorrelation[d][t], math->m_dCorrelation[d][t]);
        }
    }
    EXPECT_EQ(1, s->m_TestTwoPointFit[0][1]);
    EXPECT_GT(s->m_TestR[1][0], 0.9);
}

// Fit slot 0 and the fit flags belong to the direction: fitting the tests
// afterwards (test 0 shares slot 0) changes neither, so what the results
// read later is still the direction's fit.
TEST_F(StoreFit, TestFitsKeepTheirOwnCorrelationAndFlags)
{
    Lay(0, {Marker(0), Point(10, 10, L(10)), Point(40, 40, L(40)), Marker(0), Marker(0),
            Point(20, 20, L(20) * 1.05), Point(30, 30, L(30) * 0.97), Point(50, 50, L(50)), Marker(0)});
    double n = 0.0, C = 0.0;
    ASSERT_EQ(0, FitSlot(0, n, C));
    const double rDirection = math->m_dCorrelation[0][0];
    const double cErrorDirection = math->m_dCErrorPct[0][0];
    EXPECT_GT(rDirection, 0.9);
    EXPECT_LT(rDirection, 1.0);
    EXPECT_EQ(0, s->m_NFixed[0]);
    EXPECT_EQ(0, s->m_TwoPointFit[0]);

    s->FitAllTests();
    EXPECT_EQ(rDirection, math->m_dCorrelation[0][0]);
    EXPECT_EQ(cErrorDirection, math->m_dCErrorPct[0][0]);
    EXPECT_EQ(0, s->m_NFixed[0]);
    EXPECT_EQ(0, s->m_TwoPointFit[0]);

    EXPECT_EQ(1, s->m_TestTwoPointFit[0][0]);
    EXPECT_EQ(0, s->m_TestNFixed[0][0]);
    EXPECT_NEAR(0.6, s->m_TestN[0][0], 1e-12);
    EXPECT_EQ(-1.0, s->m_TestR[0][0]);
    EXPECT_EQ(-1.0, s->m_TestR2[0][0]);   // no regression: no r² either
    EXPECT_EQ(0, s->m_TestTwoPointFit[0][1]);
    EXPECT_GT(s->m_TestR[0][1], 0.5);
    EXPECT_LT(s->m_TestR[0][1], 1.0);
    EXPECT_EQ(s->m_TestR[0][1], math->m_dCorrelation[0][1]);
    EXPECT_DOUBLE_EQ(s->m_TestR[0][1] * s->m_TestR[0][1], s->m_TestR2[0][1]);
}

TEST_F(StoreFit, SlotsWithData)
{
    struct Case {
        int tests0, tests1, shown;
        int withData, other;
    };
    const Case cases[] = {
        {0, 0, 0, -1, 0}, {0, 0, 1, -1, 0}, {2, 0, 0, 0, 0}, {2, 0, 1, 0, 1},
        {0, 1, 0, 1, 1},  {0, 1, 1, 1, 0},  {1, 3, 0, 2, 1}, {1, 3, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tests0) + " " + std::to_string(c.tests1) + " shown " + std::to_string(c.shown));
        s->m_CompletedTests[0] = c.tests0;
        s->m_CompletedTests[1] = c.tests1;
        g_nCurrentDirection = c.shown;
        EXPECT_EQ(c.withData, s->GetDirectionsWithData());
        EXPECT_EQ(c.other, s->OtherDirectionHasTests());
    }
}
