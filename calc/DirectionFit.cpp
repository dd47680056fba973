// The store's side of the leakage fits (entries, settings and each test's
// corrections go in, the fits and their flags come back into the store), and
// the axis ranges of the leakage graph that follow from the data and the fit.
#include "testrun/TestGraph1.h"

#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/LeakageFit.h"
#include "calc/QarMathFunctions.h"
#include "calc/StoreFitInputs.h"

namespace {

// The target list ends at the first value not above 0.001 (single precision).
constexpr double kTargetListEnd = static_cast<double>(0.001f);

// Only slots 0 and 1 index the per-direction arrays; each caller below returns early for any other
// d.
bool IsSlot(int d)
{
    return d == 0 || d == 1;
}

// Null when the store has no view or the view has no math object; the fits then refuse to run.
CQarMathFunctions* MathOf(const CTestGraph1& store)
{
    return store.m_pView != nullptr ? store.m_pView->m_pMath : nullptr;
}

}  // namespace

// Refreshes slot d's flow corrections and fits all nCount entries as one curve. n and C come back
// through the references, and the fixed-exponent and two-point flags are kept per slot. On a bad
// slot, missing math or a null array, n = C = -1 and the no-point code come back, and the store is
// left as it was.
int CTestGraph1::FitDirection(const double* pPressures, const double* pFlows, const int* pRings, int nCount,
                              double& n, double& C, int d)
{
    CQarMathFunctions* pMath = MathOf(*this);
    if (!IsSlot(d) || pMath == nullptr || pPressures == nullptr || pFlows == nullptr || pRings == nullptr) {
        n = -1.0;
        C = -1.0;
        return CLeakageFit::kNoPoint;
    }
    // Must come before StoreCorrections copies the factors, or the fit would use the factors from
    // the previous call.
    ComputeFlowCorrections(d);
    const CSlotCorrections corrections = StoreCorrections(*this, d);
    const CLeakageFit fit(*pMath, d, StoreFitSettings(*this, d), corrections);
    const CFitResult result = fit.FitDirection({pPressures, pFlows, pRings, m_TargetP[d], nCount});
    n = result.n;
    C = result.C;
    m_NFixed[d] = result.bNFixed;
    m_TwoPointFit[d] = result.bTwoPoint;
    return result.nCode;
}

int CTestGraph1::FitTest(const double* pPressures, const double* pFlows, const int* pRings, int nFirst,
                         int nCount, double& n, double& C, int d, int t)
{
    // Set first so that every refusal below leaves the test at -1.
    n = -1.0;
    C = -1.0;
    CQarMathFunctions* pMath = MathOf(*this);
    if (!IsSlot(d) || t < 0 || t >= kMaxTests || pMath == nullptr)
        return CLeakageFit::kNoPoint;
    // The test's block may reach to the end of the store.
    const CFitEntries entries{pPressures, pFlows, pRings, m_TargetP[d], kMaxEntries};
    // Corrections are only recomputed for a readable block; for any other block the fit refuses
    // anyway.
    if (CLeakageFit::IsTestBlock(entries, nFirst, nCount))
        ComputeFlowCorrections(d);
    const CSlotCorrections corrections = StoreCorrections(*this, d);
    const CLeakageFit fit(*pMath, d, StoreFitSettings(*this, d), corrections);
    const CFitResult result = fit.FitTest(entries, nFirst, nCount, t);
    n = result.n;
    C = result.C;
    // The test's r and R² are kept per slot and test, next to n and C.
    m_TestR[d][t] = result.r;
    m_TestR2[d][t] = result.R2();
    m_TestNFixed[d][t] = result.bNFixed;
    m_TestTwoPointFit[d][t] = result.bTwoPoint;
    return result.nCode;
}

// The codes of the single test fits are not needed: a test that cannot be
// fitted keeps n = C = r = -1.
void CTestGraph1::FitAllTests()
{
    // Each used test of both slots is refitted from its own row block; n and C land in m_TestN and
    // m_TestC through the references.
    for (int d = 0; d < 2; ++d) {
        ComputeFlowCorrections(d);
        const int nTests = UsedTests(d);
        for (int t = 0; t < nTests; ++t)
            FitTest(m_Pavg[d], m_Qavg[d], m_Ring[d], m_TestFirstRow[d][t], m_TestRowCount[d][t], m_TestN[d][t],
                    m_TestC[d][t], d, t);
    }
}

void CTestGraph1::RecalculateGraph(int d)
{
    if (!IsSlot(d))
        return;

    // The range the plan will reach.
    double dPmin = 4.0;
    // The list ends at the first target not above 0.001, so a negative target also ends it. With
    // targets 10 and 60: dPmin = min(4, 9) = 4 and dPmax = max(50, 70) = 70.
    double dPmax = 50.0;
    for (int k = 0; k < kMaxTargets && m_Targets[d][k] > kTargetListEnd; ++k) {
        const double dTarget = std::fabs(m_Targets[d][k]);
        dPmin = std::min(dPmin, dTarget - 1.0);
        dPmax = std::max(dPmax, dTarget + 10.0);
    }
    // Cruise modes 1 and 2 also bring the cruise pressure into the planned range.
    if (m_CruiseMode == 1 || m_CruiseMode == 2) {
        dPmin = std::min(dPmin, m_dCruisePressure - 1.0);
        dPmax = std::max(dPmax, m_dCruisePressure + 10.0);
    }
    if (dPmin < 1.0)
        dPmin = 1.0;
    const double dPlannedMin = dPmin;
    const double dPlannedMax = dPmax;

    // Widened to the measured pressure differences, test by test; a test
    // still running has only its opening baseline.
    const int nEntries = UsedEntries(d);
    const double* pP = m_Pavg[d];
    const int* pRings = m_Ring[d];
    // The index of the first -1 marker at or after from, or nEntries when there is none.
    auto nextMarker = [&](int from) {
        for (int i = from; i < nEntries; ++i) {
            if (pRings[i] == -1)
                return i;
        }
        return nEntries;
    };
    for (int nTests = 0, o = nextMarker(0); o < nEntries && nTests < kMaxTests; ++nTests) {
        const int c = nextMarker(o + 1);
        // With markers at 1.0 and 3.0 Pa the baseline is 2.0, and a reading of 52 Pa gives v = 50,
        // so dPmax becomes at least 60.
        const double dBaseline = c < nEntries ? (pP[o] + pP[c]) * 0.5 : pP[o];
        for (int i = o + 1; i < c; ++i) {
            const double v = std::fabs(pP[i] - dBaseline);
            dPmax = std::max(dPmax, v + 10.0);
            dPmin = std::min(dPmin, v);
        }
        if (c >= nEntries)
            break;
        o = nextMarker(c + 1);
    }
    if (dPmin < 1.0)
        dPmin = 1.0;

    double dQmin = m_AxisQmin[d];
    double dQmax = m_AxisQmax[d];
    // With fewer than two entries no fit is tried. The method of the direction on screen, not of
    // d, picks the planned range or a fixed 4–70 Pa.
    if (nEntries < 2) {
        const int nShown = g_nCurrentDirection;
        const wchar_t chMethod =
            m_pSettings != nullptr && IsSlot(nShown) ? m_pSettings->m_chMethodLetter[nShown] : L'\0';
        if (chMethod == L'A' || chMethod == L'S') {
            dPmin = dPlannedMin;
            dPmax = dPlannedMax;
        } else {
            dPmin = 4.0;
            dPmax = 70.0;
        }
    } else {
        // This also refreshes m_FitN and m_FitC for slot d.
        const int nCode = FitDirection(pP, m_Qavg[d], pRings, nEntries, m_FitN[d], m_FitC[d], d);
        const double dMinFlow = MinAbsValue(m_Qavg[d], pRings, nEntries);
        const double dMaxFlow = MaxAbsValue(m_Qavg[d], pRings, nEntries);
        if (nCode == CLeakageFit::kNoPoint || nCode == CLeakageFit::kFlowNotPositive ||
            nCode == CLeakageFit::kWrongSign) {
            // No curve: the data flows alone set the range.
            dQmin = dMinFlow;
            dQmax = dMaxFlow;
        } else {
            // An implausible fit keeps the flow axis from the last call. Otherwise, with C = 10, n
            // = 0.65 and dPmax = 70, dQmax = 10 · 70^0.65 ≈ 158 before it is widened to the data.
            if (nCode != CLeakageFit::kImplausible) {
                dQmin = m_FitC[d] * std::pow(dPmin, m_FitN[d]);
                dQmax = m_FitC[d] * std::pow(dPmax, m_FitN[d]);
            }
            dQmin = std::min(dQmin, dMinFlow);
            dQmax = std::max(dQmax, dMaxFlow);
        }
    }
    // The flow axis never starts below 1.
    if (dQmin < 1.0)
        dQmin = 1.0;

    m_AxisPmin[d] = dPmin;
    m_AxisPmax[d] = dPmax;
    m_AxisQmin[d] = dQmin;
    m_AxisQmax[d] = dQmax;
}

// Returns 1 when the slot not on screen has completed tests. When both slots have them, it returns
// 1 whatever direction is shown.
int CTestGraph1::OtherDirectionHasTests() const
{
    const bool bSlot0 = m_CompletedTests[0] > 0;
    const bool bSlot1 = m_CompletedTests[1] > 0;
    if (bSlot0 && bSlot1)
        return 1;
    if (bSlot0 && g_nCurrentDirection == 1)
        return 1;
    if (bSlot1 && g_nCurrentDirection == 0)
        return 1;
    return 0;
}

// Returns 2 for both slots, the slot's index for one, and -1 for none.
int CTestGraph1::GetDirectionsWithData() const
{
    const bool bSlot0 = m_CompletedTests[0] > 0;
    const bool bSlot1 = m_CompletedTests[1] > 0;
    if (bSlot0 && bSlot1)
        return 2;
    if (bSlot0)
        return 0;
    if (bSlot1)
        return 1;
    return -1;
}
