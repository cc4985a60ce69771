#pragma once
// Reading what the system says of its processes and cgroups: small text
// files under /proc and /sys, read whole, line by line and field by field.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::procfiles {

// The file's text, at most `limit` bytes of it; empty when it cannot be
// read (a process that has ended, a hierarchy that is not there).
std::string Read(const std::string& path, size_t limit = size_t{1} << 16);

// The line of `text` that begins at `from`, which moves past it.
std::string_view NextLine(std::string_view text, size_t& from);

// The fields of a line, apart where it has spaces or tabs.
std::vector<std::string_view> Fields(std::string_view line);

}  // namespace qm::procfiles
