// The set-up file fuzz target's saved inputs, replayed in every build.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Paths.h"
#include "tests/fuzz/Corpus.h"
#include "tests/fuzz/SetupXmlProperties.h"
#include "tests/setupcontrol/core/SetupAppFixture.h"

namespace qm::test {
namespace {

class SetupXmlCorpus : public SetupAppFixture {};

TEST_F(SetupXmlCorpus, SavedFilesKeepEveryProperty) {
    const std::u16string folder = u"C:\\xml\\corpus";
    std::filesystem::create_directories(*qm::HostPath(folder.c_str()));
    const auto inputs = fuzz::CorpusInputs(std::filesystem::path(QM_FUZZ_CORPUS) / "setupxml");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fuzz::CheckSetupXml(bytes, folder), "");
    }
}

}  // namespace
}  // namespace qm::test
