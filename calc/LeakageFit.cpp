// The leakage curve of a test direction and of each of its tests.
//
// The fits subtract each test's baseline from the building pressures,
// multiply each flow by its test's flow factor, check the signs, and then
// run the regression or, where the points cannot carry one, fall back to the
// exponent 0.65 or to the exact two-point solution.
#include "calc/LeakageFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calc/QarMathFunctions.h"

namespace {

constexpr double kFixedExponent = 0.65;
// Plausible exponents. The bounds have always been single precision, so an
// exponent of exactly 0.3 counts as implausible.
constexpr double kMinPlausibleN = static_cast<double>(0.3f);
constexpr double kMaxPlausibleN = static_cast<double>(1.2f);
constexpr double kMinPlausibleR = 0.5;
// A corrected pressure is held at least this far from 0 in the direction's
// sign, so that its logarithm exists.
constexpr double kMinCorrectedPressure = 0.01;
constexpr double kEqualTargetsTolerance = 0.001;
// Points spanning no more than this cannot show the exponent.
constexpr double kNarrowSpan = 5.0;          // Pa, three or more points
constexpr double kNarrowSquaredGap = 25.0;   // Pa², two points

bool IsSlot(int d)
{
    return d == 0 || d == 1;
}

bool IsPositiveFinite(double x)
{
    return x > 0.0 && std::isfinite(x);
}

// True when every data point among entries nFirst .. nLast has the same
// target pressure (within 0.001 Pa); also true when there is none.
bool HaveEqualTargets(const double* pTargets, const int* pRings, int nFirst, int nLast)
{
    double dLargest = -999.9;
    double dSmallest = 999.9;
    for (int i = nFirst; i <= nLast; ++i) {
        if (pRings[i] == -1)
            continue;
        dLargest = std::max(dLargest, pTargets[i]);
        dSmallest = std::min(dSmallest, pTargets[i]);
    }
    return dLargest - dSmallest < kEqualTargetsTolerance;
}

// Corrected points, used from index 1 as the regression expects.
struct CorrectedPoints {
    std::vector<double> P{0.0};
    std::vector<double> Q{0.0};

    int Count() const { return static_cast<int>(P.size()) - 1; }
    void Add(double p, double q)
    {
        P.push_back(p);
        Q.push_back(q);
    }
    void Negate()
    {
        for (size_t j = 1; j < P.size(); ++j)
            P[j] = -P[j];
    }
};

// Sign check of one corrected pressure: code 3 when it points against the
// direction. The latest offending point decides between codes 2 and 3.
void CheckSign(wchar_t chDirection, double p, int& nCode)
{
    if ((chDirection == L'P' && p < 0.0) || (chDirection == L'D' && p > 0.0))
        nCode = CLeakageFit::kWrongSign;
}

bool IsRefused(int nCode)
{
    return nCode == CLeakageFit::kNoPoint || nCode == CLeakageFit::kFlowNotPositive ||
           nCode == CLeakageFit::kWrongSign;
}

struct FitOutcome {
    double n = -1.0;
    double C = -1.0;
    double r = -1.0;
    int bNFixed = 0;
    int bTwoPoint = 0;
};

// Fits Q = C * P^n to points whose pressures are already positive. A
// regression runs in fit slot s and leaves its r there too.
int SolveFit(CQarMathFunctions& math, int d, int s, int bWithStatistics, int nStandard, CorrectedPoints& pts,
             bool bEqualTargets, FitOutcome& out)
{
    std::vector<double>& P = pts.P;
    std::vector<double>& Q = pts.Q;
    const int N = pts.Count();
    int nCode = CLeakageFit::kFitted;
    bool bRegression = false;
    out = FitOutcome();

    auto fixExponent = [&](double dMeanP, double dMeanQ) {
        out.n = kFixedExponent;
        out.C = dMeanQ / std::pow(dMeanP, kFixedExponent);
        out.bNFixed = 1;
        nCode = bEqualTargets ? CLeakageFit::kFitted : CLeakageFit::kNarrow;
    };

    if (N >= 3) {
        double dLargest = static_cast<double>(-9999.9f);
        double dSmallest = static_cast<double>(9999.9f);
        for (int j = 1; j <= N; ++j) {
            dLargest = std::max(dLargest, P[j]);
            dSmallest = std::min(dSmallest, P[j]);
        }
        if (dLargest - dSmallest <= kNarrowSpan || bEqualTargets) {
            fixExponent(math.Mean(P.data() + 1, N), math.Mean(Q.data() + 1, N));
        } else {
            double n = 0.0, C = 0.0;
            math.FitLeakageCurve(d, s, bWithStatistics, nStandard == 0 ? 1 : 0, nStandard, P.data(), Q.data(), N, n,
                                 C);
            // A refused regression leaves n and C as they were passed in:
            // no fit was made, and none may be shown.
            if (math.m_dCorrelation[d][s] < 0.0)
                return CLeakageFit::kImplausible;
            out.n = n;
            out.C = C;
            out.r = math.m_dCorrelation[d][s];
            bRegression = true;
        }
    } else if (N == 2) {
        const double dGap = P[1] - P[2];
        if (dGap * dGap <= kNarrowSquaredGap || bEqualTargets) {
            P[1] = (P[1] + P[2]) / 2.0;
            Q[1] = (Q[1] + Q[2]) / 2.0;
            fixExponent(P[1], Q[1]);
        } else {
            out.n = std::log(Q[1] / Q[2]) / std::log(P[1] / P[2]);
            out.C = Q[1] / std::pow(P[1], out.n);
            out.bTwoPoint = 1;
        }
    } else {
        fixExponent(P[1], Q[1]);
        nCode = CLeakageFit::kFitted;
    }

    if (out.n < kMinPlausibleN || out.n > kMaxPlausibleN || (bRegression && out.r < kMinPlausibleR))
        nCode = CLeakageFit::kImplausible;
    // Pressures that are not numbers get through every comparison above.
    if (!std::isfinite(out.n) || !IsPositiveFinite(out.C)) {
        out = FitOutcome();
        nCode = CLeakageFit::kImplausible;
    }
    return nCode;
}

}  // namespace

CLeakageFit::CLeakageFit(CQarMathFunctions& math, int d, const CFitSettings& settings,
                         const CSlotCorrections& corrections)
    : m_math(math), m_d(d), m_settings(settings), m_corrections(corrections)
{
}

// Environment data that describe no real air (a barometric pressure of 0, a
// temperature at or below absolute zero) leave a test's flow factor or its
// densities 0; its points must not enter a fit. A test still running has no
// densities of its own yet, only the factor its start gave it.
bool CLeakageFit::IsCorrectionUsable(int t) const
{
    if (!IsPositiveFinite(m_corrections.dFlowFactor[t]))
        return false;
    if (t < std::clamp(m_corrections.nCompletedTests, 0, kMaxTests))
        return IsPositiveFinite(m_corrections.dRhoIn[t]) && IsPositiveFinite(m_corrections.dRhoOut[t]);
    return true;
}

bool CLeakageFit::IsTestBlock(const CFitEntries& entries, int nFirst, int nCount)
{
    // A test that was never closed has no block to read.
    return nFirst >= 0 && nFirst < std::clamp(entries.nCount, 0, kMaxEntries) && nCount >= 2 &&
           entries.pPressures != nullptr && entries.pFlows != nullptr && entries.pRings != nullptr &&
           entries.pTargets != nullptr;
}

CFitResult CLeakageFit::FitDirection(const CFitEntries& entries) const
{
    CFitResult result;
    const double* pPressures = entries.pPressures;
    const double* pFlows = entries.pFlows;
    const int* pRings = entries.pRings;
    if (!IsSlot(m_d) || pPressures == nullptr || pFlows == nullptr || pRings == nullptr || entries.pTargets == nullptr)
        return result;
    const int nEntries = std::clamp(entries.nCount, 0, kMaxEntries);
    const bool bEqualTargets = HaveEqualTargets(entries.pTargets, pRings, 0, nEntries - 1);
    const wchar_t chDirection = m_settings.chDirection;

    std::vector<int> nextMarker(static_cast<size_t>(nEntries), -1);
    for (int i = nEntries - 2, next = -1; i >= 0; --i) {
        if (pRings[i + 1] == -1)
            next = i + 1;
        nextMarker[static_cast<size_t>(i)] = next;
    }

    CorrectedPoints pts;
    int nCode = kFitted;
    int t = 0;
    bool bInTest = false;
    int nPrevMarker = -1;
    for (int i = 0; i < nEntries; ++i) {
        if (pRings[i] == -1) {
            nPrevMarker = i;
            // The first marker of a pair opens test t, the second closes it.
            if (bInTest) {
                bInTest = false;
                // Entries after the last test the store can hold belong to no test.
                if (++t >= kMaxTests)
                    break;
            } else {
                bInTest = true;
            }
            continue;
        }
        const double q = pFlows[i] * m_corrections.dFlowFactor[t];
        if (!(pFlows[i] > 0.0) || !IsCorrectionUsable(t) || !IsPositiveFinite(q))
            nCode = kFlowNotPositive;

        const int nNextMarker = nextMarker[static_cast<size_t>(i)];
        double p = pPressures[i];
        if (nPrevMarker >= 0 && nNextMarker >= 0)
            p -= (pPressures[nPrevMarker] + pPressures[nNextMarker]) * 0.5;
        else if (nPrevMarker >= 0)
            p -= pPressures[nPrevMarker];
        else if (nNextMarker >= 0)
            p -= pPressures[nNextMarker];

        CheckSign(chDirection, p, nCode);
        if (chDirection == L'P' && p < kMinCorrectedPressure)
            p = kMinCorrectedPressure;
        else if (chDirection == L'D' && p > -kMinCorrectedPressure)
            p = -kMinCorrectedPressure;
        pts.Add(p, q);
    }

    result.bNFixed = bEqualTargets ? 1 : 0;
    if (pts.Count() == 0)
        nCode = kNoPoint;
    if (IsRefused(nCode)) {
        result.nCode = nCode;
        m_math.m_dCorrelation[m_d][0] = -1.0;
        return result;
    }
    if (chDirection == L'D')
        pts.Negate();

    FitOutcome out;
    result.nCode = SolveFit(m_math, m_d, 0, 1, m_settings.nStandard, pts, bEqualTargets, out);
    m_math.m_dCorrelation[m_d][0] = out.r;
    result.n = out.n;
    result.C = out.C;
    result.r = out.r;
    result.bNFixed = (bEqualTargets || out.bNFixed != 0) ? 1 : 0;
    result.bTwoPoint = out.bTwoPoint;
    return result;
}

CFitResult CLeakageFit::FitTest(const CFitEntries& entries, int nFirst, int nCount, int t) const
{
    CFitResult result;
    if (!IsSlot(m_d) || t < 0 || t >= kMaxTests)
        return result;
    // Fit slot 0 is also the direction's: the test's r must not replace it.
    auto setTestR = [&](double r) {
        if (t != 0)
            m_math.m_dCorrelation[m_d][t] = r;
        result.r = r;
    };
    if (!IsTestBlock(entries, nFirst, nCount)) {
        setTestR(-1.0);
        return result;
    }
    const double* pPressures = entries.pPressures;
    const double* pFlows = entries.pFlows;
    const int* pRings = entries.pRings;
    const int nReadable = std::clamp(entries.nCount, 0, kMaxEntries);
    const int nLast = nCount > nReadable - nFirst ? nReadable - 1 : nFirst + nCount - 1;

    const bool bEqualTargets = HaveEqualTargets(entries.pTargets, pRings, nFirst, nLast);
    result.bNFixed = bEqualTargets ? 1 : 0;
    const wchar_t chDirection = m_settings.chDirection;
    const double dBaseline = (pPressures[nFirst] + pPressures[nLast]) * 0.5;
    const double dFactor = m_corrections.dFlowFactor[t];
    const bool bCorrectionUsable = IsCorrectionUsable(t);

    CorrectedPoints pts;
    int nCode = kFitted;
    for (int i = nFirst; i <= nLast; ++i) {
        if (pRings[i] == -1)
            continue;
        const double q = pFlows[i] * dFactor;
        if (!(pFlows[i] > 0.0) || !bCorrectionUsable || !IsPositiveFinite(q))
            nCode = kFlowNotPositive;
        double p = pPressures[i] - dBaseline;
        CheckSign(chDirection, p, nCode);
        // A point exactly at the baseline would give C = infinity.
        if (p == 0.0 && chDirection == L'P')
            p = kMinCorrectedPressure;
        else if (p == 0.0 && chDirection == L'D')
            p = -kMinCorrectedPressure;
        pts.Add(p, q);
    }

    if (pts.Count() == 0)
        nCode = kNoPoint;
    if (IsRefused(nCode)) {
        result.nCode = nCode;
        setTestR(-1.0);
        return result;
    }
    if (chDirection == L'D')
        pts.Negate();

    const double dDirectionR = m_math.m_dCorrelation[m_d][0];
    FitOutcome out;
    result.nCode = SolveFit(m_math, m_d, t, 0, m_settings.nStandard, pts, bEqualTargets, out);
    m_math.m_dCorrelation[m_d][0] = dDirectionR;
    result.n = out.n;
    result.C = out.C;
    setTestR(out.r);
    result.bNFixed = (bEqualTargets || out.bNFixed != 0) ? 1 : 0;
    result.bTwoPoint = out.bTwoPoint;
    return result;
}
