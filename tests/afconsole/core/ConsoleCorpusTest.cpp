// The console's fuzz targets' saved inputs, replayed in every build.
#include <gtest/gtest.h>

#include "tests/fuzz/ConsoleReplyProperties.h"
#include "tests/fuzz/Corpus.h"
#include "tests/fuzz/RecipeFileProperties.h"

namespace qm::test {
namespace {

TEST(ConsoleCorpus, SavedRepliesKeepEveryProperty) {
    const auto inputs = fuzz::CorpusInputs(std::filesystem::path(QM_FUZZ_CORPUS) / "consolereply");
    // Without this, an empty corpus would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        // The check returns text, and an empty result is a pass; EXPECT rather than ASSERT lets
        // the remaining inputs run after a failure.
        EXPECT_EQ(fuzz::CheckConsoleReply(bytes), "");
    }
}

TEST(ConsoleCorpus, SavedRecipeFilesKeepEveryProperty) {
    const auto inputs = fuzz::CorpusInputs(std::filesystem::path(QM_FUZZ_CORPUS) / "recipefile");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        // Adds the input's name to a failure message, since every input shares one assertion.
        SCOPED_TRACE(name);
        EXPECT_EQ(fuzz::CheckRecipeFile(bytes), "");
    }
}

}  // namespace
}  // namespace qm::test
