#include "tests/fuzz/RecipeFileProperties.h"

#include <optional>
#include <vector>

#include "afconsole/core/RecipeParameterFile.h"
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

std::string ZeroAnswer(int block) {
    std::string data = std::to_string(block) + ":0";
    for (int key = 2; key <= ParameterBlockKeyCount(block); ++key) data += ",0";
    return data;
}

// The answer lines after the zero byte; a block without one gets zeros.
std::vector<std::string> Answers(std::string_view lines) {
    std::vector<std::string> answers;
    while (!lines.empty() && static_cast<int>(answers.size()) < kParameterBlocks) {
        const std::size_t end = lines.find('\n');
        answers.emplace_back(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    for (int block = static_cast<int>(answers.size()); block < kParameterBlocks; ++block)
        answers.push_back(ZeroAnswer(block));
    return answers;
}

std::string CheckDownload(const IniDocument& file) {
    if (FirstUnsoundParameterBlock(file) >= 0) return {};
    for (int block = 0; block < kParameterBlocks; ++block)
        for (int key = 1; key <= ParameterBlockKeyCount(block); ++key) {
            const std::optional<std::string> value = file.Value(ParameterBlockSection(block), std::to_string(key));
            if (!value || !SendableText(*value))
                return "the download took BLOCK" + std::to_string(block) + " with a value it may not send";
        }
    return {};
}

}  // namespace

std::string CheckRecipeFile(std::string_view bytes, bool* completed) {
    if (completed) *completed = false;
    const std::size_t split = bytes.find('\0');
    IniDocument file = IniDocument::Parse(bytes.substr(0, split));
    if (std::string broken = CheckDownload(file); !broken.empty()) return broken;

    const std::vector<std::string> answers =
        Answers(split == std::string_view::npos ? std::string_view{} : bytes.substr(split + 1));
    std::vector<std::vector<std::string>> stored;
    for (int block = 0; block < kParameterBlocks; ++block) {
        const std::optional<std::string> data = ParameterBlockData(answers[block], block);
        if (!data) return {};  // an answer of another block: the upload stops
        const std::string section = ParameterBlockSection(block);
        const auto before = file.SectionLines(section);
        if (!StoreParameterBlock(file, block, *data)) {
            if (file.SectionLines(section) != before) return "a block the upload refused was written";
            return {};
        }
        std::vector<std::string> values = SplitParameterValues(*data);
        values.resize(static_cast<std::size_t>(ParameterBlockKeyCount(block)));
        stored.push_back(std::move(values));
    }
    if (completed) *completed = true;

    const IniDocument written = IniDocument::Parse(file.Serialize());
    const int refused = FirstUnsoundParameterBlock(written);
    if (refused >= 0) return "the download refuses BLOCK" + std::to_string(refused) + " of a completed upload";
    for (int block = 0; block < kParameterBlocks; ++block)
        for (int key = 1; key <= ParameterBlockKeyCount(block); ++key)
            if (written.Value(ParameterBlockSection(block), std::to_string(key)) != stored[block][key - 1])
                return "BLOCK" + std::to_string(block) + " reads back other values than the unit answered";
    return {};
}

}  // namespace qm::fuzz
