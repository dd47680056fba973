// The fit's and the corrections' plain inputs as the test data store holds
// them for direction slot d (0 or 1).
#pragma once

#include "calc/LeakageFit.h"

class CTestGraph1;

CFitSettings StoreFitSettings(const CTestGraph1& store, int d);
// The factors and densities the store holds, with its completed tests.
CSlotCorrections StoreCorrections(const CTestGraph1& store, int d);
