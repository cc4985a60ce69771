#pragma once
// The files under the test's system root that hold a text somewhere in
// their bytes: what a secret must never be found in after a run.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SystemRoot.h"

namespace qm::test {

inline std::vector<std::string> FilesHolding(std::string_view text) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(SystemRoot(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (bytes.find(text) != std::string::npos) found.push_back(it->path().string());
    }
    return found;
}

}  // namespace qm::test
