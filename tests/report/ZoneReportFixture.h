// One depressurization test with zone pressures, for the zone data report:
// 30 entries (28 stations between two baseline markers) with two active
// zones named "Attic3" and "Attic6", more rows than page 1 holds.
#pragma once

#include <cmath>

#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/TestResultsDialog.h"
#include "framework/String.h"
#include "testrun/TestGraph1.h"

inline void FillZonePressureTest(CSimbrel1View& view)
{
    CTestSettingsDialog& s = *view.m_pSettings;
    s.m_bZonalActive = 1;
    s.m_chMethodLetter[1] = L'A';
    s.m_chDirectionLetter[1] = L'D';
    for (int z = 3; z <= 8; ++z) {
        s.m_strZoneName[1][z] = CString::FormatText(L"Attic%d", z);
        s.m_nZoneActive[1][z] = z == 3 || z == 6;
    }
    CTestGraph1& g = *view.m_pTestGraph;
    const int n = 30;
    for (int e = 0; e < n; ++e) {
        const bool bMarker = e == 0 || e == n - 1;
        g.m_Ring[1][e] = bMarker ? -1 : 1;
        g.m_PStdDev[1][e] = bMarker ? 0.25 : 2.0;
        const double dP = bMarker ? -0.5 : -(15.0 + 2.0 * e);
        g.m_Pavg[1][e] = dP;
        g.m_ZonePavg[1][0][e] = 0.4 * dP;
        g.m_ZonePavg[1][3][e] = 0.7 * dP;
        g.m_Qavg[1][e] = bMarker ? 0.0 : 40.0 * std::pow(-dP, 0.65);
    }
    g.m_StationCount[1] = n;
    g.m_CompletedTests[1] = 1;
    g.m_TestRowCount[1][0] = n;
    g.m_FlowFactor[1][0] = 1.0;
    view.m_pResults->m_Results[1][CTestResultsDialog::kFlowAtRef].m_dValue = 1234.0;
}
