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

// The fixture's set-up runs once for the whole corpus, so the saved inputs share one application
// state and one folder.
TEST_F(SetupXmlCorpus, SavedFilesKeepEveryProperty) {
    const std::u16string folder = u"C:\\xml\\corpus";
    // The folder has to exist before the first input is replayed, because CheckSetupXml is given
    // its Windows path to work in.
    std::filesystem::create_directories(*qm::HostPath(folder.c_str()));
    fuzz::ExpectSavedInputsKeepEveryProperty(std::filesystem::path(QM_FUZZ_CORPUS) / "setupxml",
                                             [&](std::string_view bytes) { return fuzz::CheckSetupXml(bytes, folder); });
}

}  // namespace
}  // namespace qm::test
