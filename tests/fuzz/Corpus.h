#pragma once
// The saved inputs of one fuzz target (tests/fuzz/corpus/<target>), read so
// that the ordinary tests replay them: name and bytes, in name order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::fuzz {

inline std::vector<std::pair<std::string, std::string>> CorpusInputs(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::string>> inputs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        inputs.emplace_back(entry.path().filename().string(), bytes.str());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Replays every saved input of the folder through the target's property
// check (empty when every property holds); each that breaks one fails,
// under its name.
template <typename Check>
void ExpectSavedInputsKeepEveryProperty(const std::filesystem::path& folder, Check check) {
    const auto inputs = CorpusInputs(folder);
    ASSERT_FALSE(inputs.empty()) << folder;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_EQ(check(std::string_view(bytes)), "");
    }
}

}  // namespace qm::fuzz
