// The shared test support lives in tests/support/; this name stays until the
// last suite that includes it by its old path follows.
#pragma once

#include "tests/support/MessageTestSupport.h"
