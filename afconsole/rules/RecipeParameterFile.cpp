/*
 * Describes how parameter blocks are laid out in the ini file and checks the values that pass
 * through it. On upload, an answer goes through ParameterBlockData to lose its block number and
 * then to StoreParameterBlock, which splits, checks and writes it. For a download,
 * FirstUnsoundParameterBlock runs the same check over every block of the file. Both ways end in
 * the IsSoundParameterBlock that takes a list of texts, so a rule changed there holds for both.
 */
#include "afconsole/rules/RecipeParameterFile.h"

#include <charconv>

#include "afconsole/rules/ObjectiveTables.h"

namespace qm::console {

namespace {

// From block 135 on the blocks come in groups of 75: 15 of five values, then
// 60 of ten.
constexpr int kFirstGroup = 135;
constexpr int kGroupSize = 75;
constexpr int kShortBlocksPerGroup = 15;
// This is the first block past the last full group: nine groups of 75 fill 135 to 809.
constexpr int kLastGroup = 810;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Block 149 is 14 into its group and holds 5, block 150 is 15 into it and holds 10, and block 210
// starts the next group with 5 again. Blocks from 810 on hold 10.
int ParameterBlockKeyCount(int block) {
    if (block < 10) return 1;
    if (block < 75) return 5;
    if (block < kFirstGroup || block >= kLastGroup) return 10;
    return (block - kFirstGroup) % kGroupSize < kShortBlocksPerGroup ? 5 : 10;
}

// True for 135, 210 and so on up to and including 810, where the last full group has just ended.
bool IsParameterStorePoint(int block) {
    return block >= kFirstGroup && block <= kLastGroup && (block - kFirstGroup) % kGroupSize == 0;
}

// Integer division rounds down, so block 863 still shows 99 and only 864 shows 100.
int ParameterBlockProgress(int block) { return block * 100 / kLastParameterBlock; }

std::string ParameterBlockSection(int block) { return "BLOCK" + std::to_string(block); }

std::u16string UploadFilePath(std::u16string_view chosen) {
    std::u16string path(chosen);
    if (!path.ends_with(u".ini")) path += u".ini";
    return path;
}

std::optional<std::string> ParameterBlockData(std::string_view data, int block) {
    const std::size_t colon = data.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    int number = -1;
    const auto [end, error] = std::from_chars(data.data(), data.data() + colon, number);
    // The number has to fill all the text before the colon: for block 18, "18:1,2" gives "1,2",
    // while "18 :1,2" and "+18:1,2" give nullopt.
    if (error != std::errc() || end != data.data() + colon || number != block) return std::nullopt;
    return std::string(data.substr(colon + 1));
}

std::vector<std::string> SplitParameterValues(std::string_view values) {
    std::vector<std::string> pieces;
    // Stops one short of the limit because the rest is added below as the last piece, commas
    // included. Empty text gives one empty piece, not none.
    while (static_cast<int>(pieces.size()) < kMaxBlockValues - 1) {
        const std::size_t comma = values.find(',');
        if (comma == std::string_view::npos) break;
        pieces.emplace_back(values.substr(0, comma));
        values.remove_prefix(comma + 1);
    }
    pieces.emplace_back(values);
    return pieces;
}

bool IsParameterValue(std::string_view text) {
    // A text of 254 characters is the longest allowed, as the buffer's last place is for the end
    // mark.
    if (text.empty() || text.size() >= static_cast<std::size_t>(kIniValueBuffer)) return false;
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    int digits = 0;
    bool point = false;
    for (char c : text) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // "-1.5", ".5" and "5." pass; a lone sign or point has no digit and fails, and so does "1e3".
    return digits > 0;
}

std::optional<int> RegisteredObjectiveCode(std::string_view text) {
    // from_chars takes a minus but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int code = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size() || !IsObjectiveCode(code)) return std::nullopt;
    return code;
}

bool IsSoundParameterBlock(int block, const std::vector<std::string>& values) {
    const std::size_t count = static_cast<std::size_t>(ParameterBlockKeyCount(block));
    if (values.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsParameterValue(values[i])) return false;
        // Not a code of the table: the controller would be told "no objective".
        if (block == kRegisteredObjectivesBlock && !RegisteredObjectiveCode(values[i])) return false;
    }
    return true;
}

bool IsSoundParameterBlock(const IniDocument& file, int block) {
    const std::string section = ParameterBlockSection(block);
    std::vector<std::string> values;
    for (int key = 1; key <= ParameterBlockKeyCount(block); ++key) {
        std::optional<std::string> value = file.Value(section, std::to_string(key));
        // Stops at the first gap so that later values can't move up into a wrong place; the short
        // list then fails the count check.
        if (!value) break;
        values.push_back(std::move(*value));
    }
    return IsSoundParameterBlock(block, values);
}

int FirstUnsoundParameterBlock(const IniDocument& file) {
    for (int block = 0; block < kParameterBlocks; ++block)
        if (!IsSoundParameterBlock(file, block)) return block;
    return -1;
}

bool StoreParameterBlock(IniDocument& file, int block, std::string_view values) {
    const std::vector<std::string> pieces = SplitParameterValues(values);
    // The whole block is checked before the first SetValue, so a refused block leaves no
    // half-written section.
    if (!IsSoundParameterBlock(block, pieces)) return false;
    const std::string section = ParameterBlockSection(block);
    for (std::size_t i = 0; i < pieces.size(); ++i) file.SetValue(section, std::to_string(i + 1), pieces[i]);
    return true;
}

}  // namespace qm::console
