// libFuzzer target: any password, in any form a log may be given it.
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/PasswordMaskProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::RunCheck(data, size, [](std::string_view bytes) { return qm::fuzz::CheckPasswordMask(bytes); });
}
