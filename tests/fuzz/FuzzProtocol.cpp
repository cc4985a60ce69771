// libFuzzer target: any answer a controller gives to the protocol units.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/ProtocolProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = qm::fuzz::CheckProtocolUnits({reinterpret_cast<const char*>(data), size});
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
