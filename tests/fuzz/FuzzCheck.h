#pragma once
// What every fuzz target does with one input: runs its property check and,
// when a property broke, names it and stops, so that libFuzzer keeps the
// input that broke it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qm::fuzz {

template <typename Check>
int RunCheck(const uint8_t* data, size_t size, Check check) {
    const std::string broken = check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

}  // namespace qm::fuzz
