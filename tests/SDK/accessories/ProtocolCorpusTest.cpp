// The protocol fuzz target's saved inputs, replayed in every build.
#include <gtest/gtest.h>

#include "tests/fuzz/Corpus.h"
#include "tests/fuzz/ProtocolProperties.h"

namespace qm::test {
namespace {

TEST(ProtocolCorpus, SavedAnswersKeepEveryProperty) {
    fuzz::ExpectSavedInputsKeepEveryProperty(std::filesystem::path(QM_FUZZ_CORPUS) / "protocol",
                                             [](std::string_view answer) { return fuzz::CheckProtocolUnits(answer); });
}

}  // namespace
}  // namespace qm::test
