// The air-density and viscosity corrections of a direction's tests: each
// completed test gets the factor its measured flows are multiplied by before
// fitting, and the indoor and outdoor air densities it was measured in.
#include "calc/LeakageFit.h"

#include "calc/QarMathFunctions.h"

namespace {

constexpr double kStandardPressure = 101325.0;   // Pa
// Exponent used while a direction has no fit of its own yet.
constexpr double kDefaultExponent = 0.65;

}  // namespace

void ComputeSlotFlowCorrections(CQarMathFunctions& math, const CFitSettings& settings, double dLatestN,
                                const CTestAirData* pAir, CSlotCorrections& corrections)
{
    const int nTempFlag = settings.nTemperatureUnit;
    const int nLengthFlag = settings.nBuildingUnit;
    corrections.nDensityMode = settings.chDirection == L'D' ? 1 : 0;
    const int nMode = corrections.nDensityMode;
    const double n0 = dLatestN > 0.0 ? dLatestN : kDefaultExponent;

    const int nTests = pAir != nullptr ? corrections.nCompletedTests : 0;
    for (int t = 0; t < nTests && t < CSlotCorrections::kMaxTests; ++t) {
        const CTestAirData& air = pAir[t];
        double tIn = air.dTin[0];
        double tOut = air.dTout[0];
        double p = air.dPbaro[0];
        double& factor = corrections.dFlowFactor[t];
        switch (settings.nStandard) {
        case 0:
            p = kStandardPressure;
            factor = math.TemperatureFlowFactor(nTempFlag, tIn, tOut, nMode);
            break;
        case 1:
        case 3:
            factor = math.DensityFlowFactor(n0, nTempFlag, tIn, tOut, p, nMode);
            break;
        case 2: {
            tIn = (air.dTin[0] + air.dTin[1]) / 2.0;
            tOut = (air.dTout[0] + air.dTout[1]) / 2.0;
            p = (air.dPbaro[0] + air.dPbaro[1]) / 2.0;
            double envelopeTerm = 0.0;
            factor = math.DensityViscosityFlowFactor(n0, nTempFlag, nLengthFlag, tIn, tOut, air.dAltitude, nMode,
                                                     envelopeTerm);
            break;
        }
        default:
            break;
        }
        // ASTM densities use the mean barometric pressure, not the altitude.
        math.AirDensities(nTempFlag, tIn, tOut, p, corrections.dRhoIn[t], corrections.dRhoOut[t]);
    }
}
