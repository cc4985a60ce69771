// The protocol fuzz target's saved inputs, replayed in every build.
#include <gtest/gtest.h>

#include "tests/fuzz/Corpus.h"
#include "tests/fuzz/ProtocolProperties.h"

namespace qm::test {
namespace {

TEST(ProtocolCorpus, SavedAnswersKeepEveryProperty) {
    const auto inputs = fuzz::CorpusInputs(std::filesystem::path(QM_FUZZ_CORPUS) / "protocol");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fuzz::CheckProtocolUnits(bytes), "");
    }
}

}  // namespace
}  // namespace qm::test
