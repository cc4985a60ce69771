// The Interlock page on an emulated controller of type 4.
#include <gtest/gtest.h>

#include "tests/setupcontrol/wizard/InterlockSession.h"

namespace qm::test {
namespace {
}  // namespace
}  // namespace qm::test
