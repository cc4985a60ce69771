/*
 * Splits the input at its first zero byte into a file and answer lines, checks the file as a
 * download would take it, then stores the answers in it one by one. A copy of each stored block's
 * values is kept aside. The file is then serialised and parsed again and compared with that copy,
 * so writing and reading back are covered as well as storing.
 */
#include "tests/fuzz/RecipeFileProperties.h"

#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "afconsole/rules/RecipeParameterFile.h"
#include "platform/base/IniDocument.h"

namespace qm::fuzz {
namespace {

using namespace qm::console;

// What the unit may be sent as a value, spelled out apart from the file's
// own rule: sign, digits and a point, shorter than the read buffer.
bool SendableText(const std::string& text) {
    if (text.empty() || text.size() >= static_cast<std::size_t>(kIniValueBuffer)) return false;
    return text.find_first_not_of("+-.0123456789") == std::string::npos;
}

std::string CheckDownload(const IniDocument& file) {
    // A negative result means no unsound block. A file with one is refused as a whole, so there
    // are no values to look at.
    if (FirstUnsoundParameterBlock(file) >= 0) return {};
    for (int block = 0; block < kParameterBlocks; ++block)
        for (int key = 1; key <= ParameterBlockKeyCount(block); ++key) {
            const std::optional<std::string> value = file.Value(ParameterBlockSection(block), std::to_string(key));
            if (!value || !SendableText(*value))
                return "the download took BLOCK" + std::to_string(block) + " with a value it may not send";
        }
    return {};
}

// The block an answer line names, when it names one.
std::optional<int> BlockOf(std::string_view line) {
    int block = -1;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), block);
    // from_chars stops at the first character that is no digit, so "3:10,20" gives 3. It also
    // takes a minus sign, hence the lower bound.
    if (error != std::errc() || end == line.data() || block < 0 || block >= kParameterBlocks) return std::nullopt;
    return block;
}

}  // namespace

std::string CheckRecipeFile(std::string_view bytes, bool* completed) {
    if (completed) *completed = false;
    const std::size_t split = bytes.find('\0');
    IniDocument file = IniDocument::Parse(bytes.substr(0, split));
    if (std::string broken = CheckDownload(file); !broken.empty()) return broken;

    // The upload, answer by answer, as the recipe page keeps them.
    std::string_view answers = split == std::string_view::npos ? std::string_view{} : bytes.substr(split + 1);
    std::map<int, std::vector<std::string>> kept;
    while (!answers.empty()) {
        const std::string_view line = answers.substr(0, answers.find('\n'));
        // The last line may lack its line end; without the limit the step past it would go beyond
        // the view.
        answers.remove_prefix(std::min(answers.size(), line.size() + 1));
        const std::optional<int> block = BlockOf(line);
        const std::optional<std::string> data = block ? ParameterBlockData(line, *block) : std::nullopt;
        if (!data) break;  // no answer of a block: the upload stops
        const std::string section = ParameterBlockSection(*block);
        const auto before = file.SectionLines(section);
        if (!StoreParameterBlock(file, *block, *data)) {
            if (file.SectionLines(section) != before) return "a block the upload refused was written";
            break;
        }
        std::vector<std::string> values = SplitParameterValues(*data);
        // Short answers are filled up with empty values, so the comparison below can index every
        // key of the block.
        values.resize(static_cast<std::size_t>(ParameterBlockKeyCount(*block)));
        kept[*block] = std::move(values);
    }

    // The file as the download reads it back.
    const IniDocument written = IniDocument::Parse(file.Serialize());
    for (const auto& [block, values] : kept) {
        if (!IsSoundParameterBlock(written, block))
            return "the download refuses BLOCK" + std::to_string(block) + " as the upload kept it";
        // A key missing from the file is an empty optional, which differs even from an empty
        // string.
        for (int key = 1; key <= ParameterBlockKeyCount(block); ++key)
            if (written.Value(ParameterBlockSection(block), std::to_string(key)) != values[key - 1])
                return "BLOCK" + std::to_string(block) + " reads back other values than the unit answered";
    }
    // The map holds one entry per block number, so a repeated answer does not count twice.
    if (static_cast<int>(kept.size()) < kParameterBlocks) return {};
    if (completed) *completed = true;
    const int refused = FirstUnsoundParameterBlock(written);
    if (refused >= 0) return "the download refuses BLOCK" + std::to_string(refused) + " of a completed upload";
    return {};
}

}  // namespace qm::fuzz
