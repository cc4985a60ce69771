/*
 * Reads a file whole, then cuts the text into lines and fields that are views into it, so the text
 * must outlive them.
 */
#include "platform/base/kernel/ProcFiles.h"

#include <algorithm>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"

namespace qm::procfiles {

std::string Read(const std::string& path, size_t limit) {
    std::string text;
    if (ReadWholeFile(path, text, limit) != ERROR_SUCCESS) text.clear();
    return text;
}

std::string_view NextLine(std::string_view text, size_t& from) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(from, end - from);
    // For "a\nb", `from` goes 0, 2, 4, past the size 3; stop once it reaches the size, since
    // substr throws beyond it.
    from = end + 1;
    return line;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) return fields;
        line.remove_prefix(start);
        // The last field may have no blank after it: npos becomes the length left, which
        // remove_prefix must not exceed.
        const size_t stop = std::min(line.find_first_of(" \t"), line.size());
        fields.push_back(line.substr(0, stop));
        line.remove_prefix(stop);
    }
}

}  // namespace qm::procfiles
