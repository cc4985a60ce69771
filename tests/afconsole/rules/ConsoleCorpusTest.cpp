// The console's fuzz targets' saved inputs, replayed in every build.
#include <gtest/gtest.h>

#include "tests/fuzz/ConsoleReplyProperties.h"
#include "tests/fuzz/Corpus.h"
#include "tests/fuzz/RecipeFileProperties.h"

namespace qm::test {
namespace {

// Each test names one subdirectory of the corpus and hands the checker for its inputs to a shared
// replay helper. The root comes from the QM_FUZZ_CORPUS macro, which the build must define for
// this to compile.
const std::filesystem::path kCorpus = QM_FUZZ_CORPUS;

TEST(ConsoleCorpus, SavedRepliesKeepEveryProperty) {
    fuzz::ExpectSavedInputsKeepEveryProperty(kCorpus / "consolereply",
                                             [](std::string_view line) { return fuzz::CheckConsoleReply(line); });
}

TEST(ConsoleCorpus, SavedRecipeFilesKeepEveryProperty) {
    fuzz::ExpectSavedInputsKeepEveryProperty(kCorpus / "recipefile",
                                             [](std::string_view bytes) { return fuzz::CheckRecipeFile(bytes); });
}

}  // namespace
}  // namespace qm::test
