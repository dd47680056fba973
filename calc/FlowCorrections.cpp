// The store's side of the flow corrections: the test settings, the units and
// each completed test's air go in, the factors and densities come back into
// the store.
#include "testrun/TestGraph1.h"

#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/LeakageFit.h"
#include "calc/QarMathFunctions.h"
#include "calc/StoreFitInputs.h"

// The store's arrays are copied element for element into these structures, so their sizes must
// match.
static_assert(CTestGraph1::kMaxTests == CSlotCorrections::kMaxTests);
static_assert(CTestGraph1::kMaxEntries == CLeakageFit::kMaxEntries);

CFitSettings StoreFitSettings(const CTestGraph1& store, int d)
{
    CFitSettings settings;
    // Without a settings record the slots keep their usual directions.
    settings.chDirection =
        store.m_pSettings != nullptr ? store.m_pSettings->m_chDirectionLetter[d] : (d == 0 ? L'P' : L'D');
    // Without a settings record the standard is -1. Without a view, the units keep CFitSettings'
    // own values.
    settings.nStandard = store.m_pSettings != nullptr ? store.m_pSettings->m_nStandard : -1;
    if (store.m_pView != nullptr) {
        settings.nTemperatureUnit = store.m_pView->m_nTemperatureUnit;
        settings.nBuildingUnit = store.m_pView->m_nBuildingUnit;
    }
    return settings;
}

CSlotCorrections StoreCorrections(const CTestGraph1& store, int d)
{
    CSlotCorrections corrections;
    corrections.nCompletedTests = store.UsedTests(d);
    corrections.nDensityMode = store.m_DensityMode[d];
    // All kMaxTests rows are copied, not only the completed ones, so a running test's starting
    // factor reaches the fit.
    for (int t = 0; t < CTestGraph1::kMaxTests; ++t) {
        corrections.dFlowFactor[t] = store.m_FlowFactor[d][t];
        corrections.dRhoIn[t] = store.m_TestRhoIn[d][t];
        corrections.dRhoOut[t] = store.m_TestRhoOut[d][t];
    }
    return corrections;
}

void CTestGraph1::ComputeFlowCorrections(int d)
{
    // Does nothing for a bad slot or missing math, so the factors already in the store stay in
    // use.
    if ((d != 0 && d != 1) || m_pView == nullptr || m_pView->m_pMath == nullptr)
        return;
    CTestAirData air[kMaxTests];
    for (int t = 0; t < kMaxTests; ++t) {
        for (int nPhase = 0; nPhase < 2; ++nPhase) {
            air[t].dTin[nPhase] = m_TestTin[nPhase][d][t];
            air[t].dTout[nPhase] = m_TestTout[nPhase][d][t];
            air[t].dPbaro[nPhase] = m_TestPbaro[nPhase][d][t];
        }
        air[t].dAltitude = m_TestAltitude[d][t];
    }
    CSlotCorrections corrections = StoreCorrections(*this, d);
    // The slot's current exponent m_FitN[d] enters the corrections. A fit therefore uses factors
    // derived from the exponent of the fit before it.
    ComputeSlotFlowCorrections(*m_pView->m_pMath, StoreFitSettings(*this, d), m_FitN[d], air, corrections);

    m_DensityMode[d] = corrections.nDensityMode;
    for (int t = 0; t < kMaxTests; ++t) {
        m_FlowFactor[d][t] = corrections.dFlowFactor[t];
        m_TestRhoIn[d][t] = corrections.dRhoIn[t];
        m_TestRhoOut[d][t] = corrections.dRhoOut[t];
    }
}
