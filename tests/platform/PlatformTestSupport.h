#pragma once
// The platform tests use the shared test support under their own namespace.
#include "tests/support/TestSupport.h"

namespace platform::testing {
using namespace ::testsupport;
}  // namespace platform::testing
