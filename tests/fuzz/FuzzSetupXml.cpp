// libFuzzer target: any set-up file the program is asked to load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/base/Paths.h"
#include "tests/fuzz/SetupXmlProperties.h"
#include "tests/support/TempSystemRoot.h"

namespace {
std::unique_ptr<qm::test::TempSystemRoot> g_root;
const std::u16string kFolder = u"C:\\fuzz";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_root = std::make_unique<qm::test::TempSystemRoot>();
    std::filesystem::create_directories(*qm::HostPath(kFolder.c_str()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = qm::fuzz::CheckSetupXml({reinterpret_cast<const char*>(data), size}, kFolder);
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
