/*
 * Keeps the parameter blocks as lists of texts, so a value is answered exactly as it was written.
 * The constructor gives each block its fixed number of values, and the later writes keep that
 * number: SetValues replaces existing entries, and "cPRW" accepts nothing but a full set. Store
 * commands are acknowledged and counted but change no value.
 */
#include "tests/emulator/AutofocusParameters.h"

#include "afconsole/rules/RecipeParameterFile.h"
#include "tests/emulator/AutofocusObjectives.h"
#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;
using qm::console::kParameterBlocks;

AutofocusParameters::AutofocusParameters() : m_blocks(kParameterBlocks) {
    // Values of all the forms the unit answers: whole, signed, with a fraction.
    for (int block = 0; block < kParameterBlocks; ++block)
        for (int i = 0; i < qm::console::ParameterBlockKeyCount(block); ++i) {
            // In block 2 the values begin "20", "-21", "22.5", as far as the block has keys, so a
            // test can tell from a value which block and place it came from.
            const int value = block * 10 + i;
            m_blocks[block].push_back(i % 3 == 1   ? std::string("-").append(std::to_string(value))
                                      : i % 3 == 2 ? std::to_string(value) + ".5"
                                                   : std::to_string(value));
        }
    // Must follow the filling loop, because SetValues overwrites entries that exist and adds none.
    SetValues(qm::console::kRegisteredObjectivesBlock, FactoryObjectiveCodesText());
    SetValues(19, FactoryObjectiveCodesText());
}

std::string AutofocusParameters::Block(int block) const {
    std::string text;
    for (const std::string& value : m_blocks.at(block)) text += (text.empty() ? "" : ",") + value;
    return text;
}

void AutofocusParameters::SetValues(int block, std::string_view values) {
    std::vector<std::string>& kept = m_blocks.at(block);
    const std::vector<std::string> given = qm::console::SplitParameterValues(values);
    // Stops at the shorter list: surplus values are dropped and the block's length stays as it
    // was.
    for (std::size_t i = 0; i < given.size() && i < kept.size(); ++i) kept[i] = given[i];
}

std::optional<std::vector<std::string>> AutofocusParameters::Answer(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "rPRR") {
        const std::optional<int> block = Number(arguments);
        if (!block || *block < 0 || *block >= kParameterBlocks) return Refuse(command, kParameterError);
        return Answered(command, std::to_string(*block) + ":" + Block(*block));
    }
    if (head == "cPRW") {
        // The block's own number of values, each a number: anything else
        // (the text "ERROR" of a missing key among them) is refused.
        const std::size_t comma = arguments.find(',');
        const std::optional<int> block = Number(arguments.substr(0, comma));
        if (!block || *block < 0 || *block >= kParameterBlocks || comma == std::string_view::npos)
            return Refuse(command, kParameterError);
        // Count and form of all the values are checked before the block is assigned, so a refused
        // write leaves it unchanged.
        const std::vector<std::string> values = qm::console::SplitParameterValues(arguments.substr(comma + 1));
        if (static_cast<int>(values.size()) != qm::console::ParameterBlockKeyCount(*block))
            return Refuse(command, kParameterError);
        for (const std::string& value : values)
            if (!qm::console::IsParameterValue(value)) return Refuse(command, kParameterError);
        m_blocks[*block] = values;
        return Completed(command);
    }
    if (head == "cDEA") {
        // Just these two kinds are counted for Stores; any other argument is acknowledged all the
        // same.
        if (arguments == "2") ++m_stores2;
        if (arguments == "7") ++m_stores7;
        return Completed(command);
    }
    return std::nullopt;
}

}  // namespace qm::emulator
