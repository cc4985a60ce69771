// libFuzzer target: any set-up file the program is asked to load.
#include <filesystem>
#include <memory>

#include "platform/base/Paths.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/SetupXmlProperties.h"
#include "tests/support/TempSystemRoot.h"

namespace {
std::unique_ptr<qm::test::TempSystemRoot> g_root;
const std::u16string kFolder = u"C:\\fuzz";
}  // namespace

// libFuzzer calls this once, before the first input, so the folder the check writes its files to
// is there by then.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_root = std::make_unique<qm::test::TempSystemRoot>();
    std::filesystem::create_directories(*qm::HostPath(kFolder.c_str()));
    return 0;
}

// Every input goes through the same folder, where given.xml is written anew each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::RunCheck(data, size, [](std::string_view bytes) { return qm::fuzz::CheckSetupXml(bytes, kFolder); });
}
