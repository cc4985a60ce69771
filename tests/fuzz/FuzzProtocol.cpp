// libFuzzer target: any answer a controller gives to the protocol units.
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/ProtocolProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::fuzz::RunCheck(data, size, [](std::string_view answer) { return qm::fuzz::CheckProtocolUnits(answer); });
}
