// The leakage fit of a direction and of each of its tests, and the flow
// corrections of its tests, on plain data: entries, settings and air data
// in, results out. The maths object keeps the fit's statistics, slot by
// slot, as the results read them.
//
// A direction's entries are tests laid end to end, each between two
// baseline markers (ring -1): the opening one holds the pre-test baseline,
// the closing one the post-test baseline.
#pragma once

class CQarMathFunctions;

// What the corrections and the fits read of the test settings and units.
struct CFitSettings {
    wchar_t chDirection = L'P';   // 'P' pressurization, 'D' depressurization
    int nStandard = -1;           // 0 CGSB, 1 EN 13829, 2 ASTM E779, 3 ISO 9972
    int nTemperatureUnit = 1;     // 0 degrees F, 1 degrees C
    int nBuildingUnit = 1;        // 0 feet, 1 metres (the altitude's unit)
};

// The air of one test: [0] before it, [1] after it.
struct CTestAirData {
    double dTin[2] = {};
    double dTout[2] = {};
    double dPbaro[2] = {};        // Pa
    double dAltitude = 0.0;       // in the building unit
};

// The flow corrections of a direction's tests. Tests from nCompletedTests
// on keep what they hold: a running test has only the factor its start
// gave it, and no densities of its own yet.
struct CSlotCorrections {
    static constexpr int kMaxTests = 32;
    int nCompletedTests = 0;
    int nDensityMode = 0;         // 1 for a 'D' direction
    double dFlowFactor[kMaxTests] = {};
    double dRhoIn[kMaxTests] = {};    // kg/m³
    double dRhoOut[kMaxTests] = {};
};

// Recomputes the factor and the air densities of each completed test (air
// data pAir[0 .. nCompletedTests - 1]). The factor depends on n, so each fit
// corrects with the exponent of the fit before it, dLatestN (0.65 while it
// is not above 0). A standard the program does not know leaves the factors
// as they were.
void ComputeSlotFlowCorrections(CQarMathFunctions& math, const CFitSettings& settings, double dLatestN,
                                const CTestAirData* pAir, CSlotCorrections& corrections);

// A direction's entries, from index 0. A direction fit takes all nCount of
// them; a test fit reads its block within them.
struct CFitEntries {
    const double* pPressures = nullptr;   // Pa, baseline not subtracted
    const double* pFlows = nullptr;       // before the test's flow factor
    const int* pRings = nullptr;          // -1 a baseline marker
    const double* pTargets = nullptr;     // Pa, the point's target
    int nCount = 0;
};

// A fit's outcome. With codes 1 to 3, n = C = r = -1.
struct CFitResult {
    int nCode = 1;
    double n = -1.0;
    double C = -1.0;
    double r = -1.0;              // -1 without a regression
    int bNFixed = 0;              // the exponent fixed at 0.65
    int bTwoPoint = 0;            // the exact two-point solution
    // Without a regression there is no r² either, not 1.
    double R2() const { return r < 0.0 ? -1.0 : r * r; }
};

class CLeakageFit {
public:
    static constexpr int kMaxEntries = 128;
    static constexpr int kMaxTests = CSlotCorrections::kMaxTests;
    // Result codes.
    enum {
        kFitted = 0,
        kNoPoint = 1,
        kFlowNotPositive = 2,   // a flow, or the test's flow factor or air density, not above 0
        kWrongSign = 3,         // a baseline-corrected pressure of the wrong sign
        kImplausible = 4,
        kNarrow = 5,            // the exponent fixed at 0.65: the pressures span too little
    };

    // The fits of direction slot d (0 or 1), whose tests were corrected by
    // corrections; the statistics go to the maths object's tables of d.
    CLeakageFit(CQarMathFunctions& math, int d, const CFitSettings& settings, const CSlotCorrections& corrections);

    // Fits every data point of the entries, each corrected by the baseline
    // of its own test and multiplied by its test's flow factor; the
    // direction's r goes to fit slot 0.
    CFitResult FitDirection(const CFitEntries& entries) const;
    // Fits entries nFirst .. nFirst + nCount - 1 (both markers included)
    // as test t; its r goes to fit slot t, except for test 0, whose slot is
    // the direction's and keeps the direction's r.
    CFitResult FitTest(const CFitEntries& entries, int nFirst, int nCount, int t) const;

    // Entries nFirst .. nFirst + nCount - 1 can be read as a test: at
    // least its two markers, starting within the entries.
    static bool IsTestBlock(const CFitEntries& entries, int nFirst, int nCount);

private:
    bool IsCorrectionUsable(int t) const;

    CQarMathFunctions& m_math;
    int m_d;
    CFitSettings m_settings;
    const CSlotCorrections& m_corrections;
};
