// Every test process gets its own empty system root, so files, the registry,
// named objects and devices of one test never meet another's.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TempSystemRoot.h"

namespace qm::test {
namespace {
std::unique_ptr<TempSystemRoot> g_root;
}
const std::filesystem::path& ProcessSystemRoot() { return g_root->Path(); }
}  // namespace qm::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qm::test::g_root = std::make_unique<qm::test::TempSystemRoot>();
    int rc = RUN_ALL_TESTS();
    qm::test::g_root.reset();
    return rc;
}
