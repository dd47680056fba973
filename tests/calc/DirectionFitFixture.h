// The fits and flow corrections of the two direction slots on plain data,
// laid out as the test data store holds them: no view, no window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "calc/LeakageFit.h"
#include "calc/QarMathFunctions.h"
#include "tests/calc/FitEntries.h"

namespace dirfit {

class DirectionFitFixture : public testing::Test {
protected:
    static constexpr int kMaxEntries = CLeakageFit::kMaxEntries;
    static constexpr int kMaxTests = CLeakageFit::kMaxTests;

    struct Slot {
        double pressures[kMaxEntries] = {};
        double flows[kMaxEntries] = {};
        int rings[kMaxEntries] = {};
        double targets[kMaxEntries] = {};
        int nCount = 0;
        // Each test's block: its opening marker and its length with both
        // markers (0 while it is not closed; first row -1 for no test).
        int firstRow[kMaxTests] = {};
        int rowCount[kMaxTests] = {};
        CTestAirData air[kMaxTests];
        CSlotCorrections corrections;
        double latestN = 0.0;   // the exponent of the slot's latest fit
    };

    void SetUp() override
    {
        // CGSB with equal temperatures inside and out: every flow factor is
        // exactly 1, so the fits can be checked against exact power laws.
        for (int d = 0; d < 2; ++d) {
            std::fill_n(slot[d].corrections.dFlowFactor, kMaxTests, 1.0);
            for (int t = 0; t < kMaxTests; ++t)
                SetEnvironment(d, t, 20.0, 20.0, 101325.0, 0.0);
        }
    }

    CFitSettings SettingsOf(int d) const
    {
        CFitSettings s;
        s.chDirection = letter[d];
        s.nStandard = standard;
        s.nTemperatureUnit = temperatureUnit;
        s.nBuildingUnit = buildingUnit;
        return s;
    }

    // Lays out slot d; every pair of markers is a completed test.
    void Lay(int d, const std::vector<Entry>& entries)
    {
        Slot& sl = slot[d];
        int nMarkers = 0;
        for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kMaxEntries); ++i) {
            sl.rings[i] = entries[i].ring;
            sl.targets[i] = entries[i].target;
            sl.pressures[i] = entries[i].p;
            sl.flows[i] = entries[i].q;
            nMarkers += entries[i].ring == -1 ? 1 : 0;
        }
        sl.nCount = static_cast<int>(std::min(entries.size(), static_cast<size_t>(kMaxEntries)));
        sl.corrections.nCompletedTests = std::min(nMarkers / 2, kMaxTests);
        std::fill_n(sl.firstRow, kMaxTests, -1);
        std::fill_n(sl.rowCount, kMaxTests, 0);
        bool bOpening = true;
        for (int i = 0, t = 0; i < sl.nCount && t < kMaxTests; ++i) {
            if (sl.rings[i] != -1)
                continue;
            if (bOpening) {
                sl.firstRow[t] = i;
            } else {
                sl.rowCount[t] = i - sl.firstRow[t] + 1;
                ++t;
            }
            bOpening = !bOpening;
        }
    }

    void SetEnvironment(int d, int t, double tIn, double tOut, double pBaro, double altitude)
    {
        CTestAirData& air = slot[d].air[t];
        for (int phase = 0; phase < 2; ++phase) {
            air.dTin[phase] = tIn;
            air.dTout[phase] = tOut;
            air.dPbaro[phase] = pBaro;
        }
        air.dAltitude = altitude;
    }

    void Correct(int d)
    {
        ComputeSlotFlowCorrections(*math, SettingsOf(d), slot[d].latestN, slot[d].air, slot[d].corrections);
    }

    CFitEntries Entries(int d) const
    {
        const Slot& sl = slot[d];
        return {sl.pressures, sl.flows, sl.rings, sl.targets, sl.nCount};
    }

    // As the program fits: the slot's tests corrected first.
    CFitResult FitSlot(int d)
    {
        Correct(d);
        return CLeakageFit(*math, d, SettingsOf(d), slot[d].corrections).FitDirection(Entries(d));
    }

    CFitResult FitBlock(int d, int nFirst, int nCount, int t)
    {
        Correct(d);
        return CLeakageFit(*math, d, SettingsOf(d), slot[d].corrections).FitTest(Entries(d), nFirst, nCount, t);
    }

    CFitResult FitOneTest(int d, int t)
    {
        return FitBlock(d, slot[d].firstRow[t], slot[d].rowCount[t], t);
    }

    std::unique_ptr<CQarMathFunctions> math = std::make_unique<CQarMathFunctions>();
    int standard = 0;
    wchar_t letter[2] = {L'P', L'D'};
    int temperatureUnit = 1;   // degrees C
    int buildingUnit = 1;      // metres
    Slot slot[2];
};

}  // namespace dirfit
