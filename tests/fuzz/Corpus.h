#pragma once
// The saved inputs of one fuzz target (tests/fuzz/corpus/<target>), read so
// that the ordinary tests replay them: name and bytes, in name order.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

}  // namespace qm::fuzz
