#include "tests/emulator/AutofocusUnitModel.h"

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

std::optional<std::vector<std::string>> AutofocusUnitModel::Answer(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (auto procedure = m_procedures.Answer(command)) return procedure;
    if (head == "rZLM") return Answered(command, std::to_string(m_limitStatus));
    if (head == "rRAR") return Answered(command, std::to_string(m_address));
    if (head == "rOBR") return Answered(command, std::to_string(m_method));
    if (head == "rGSR") return Answered(command, std::to_string(m_searchMode));
    if (head == "rMGS") return Answered(command, m_objectiveCodes);
    if (head == "rRFR") {
        if (arguments != "1") return Refuse(command, kParameterError);
        return Answered(command, "1," + std::to_string(m_inhibit));
    }
    if (head == "cRFS") {
        if (arguments != "1:0" && arguments != "1:1") return Refuse(command, kParameterError);
        m_inhibit = arguments.back() - '0';
        return Completed(command);
    }
    if (head == "cOBS") {
        if (arguments != "1" && arguments != "2" && arguments != "3") return Refuse(command, kParameterError);
        m_method = arguments[0] - '0';
        return Completed(command);
    }
    if (head == "cGST") {
        m_searchMode = 0;
        m_searchBlocks = 0;
        return Completed(command);
    }
    if (head == "rPRR") {
        // Blocks 18 and 19 hold the registered objective codes; the others are not kept here.
        if (arguments != "18" && arguments != "19") return Refuse(command, kParameterError);
        return Answered(command, std::string(arguments) + ":" + m_objectiveCodes);
    }
    std::optional<int> selected;
    if (auto answer = m_recipes.Answer(command, &selected)) {
        // A recipe made current brings back everything stored with it.
        if (selected) {
            m_customise.RestoreRecipe(*selected);
            m_customSettings.RestoreRecipe(*selected);
        }
        return answer;
    }
    if (auto customise = m_customise.Answer(command)) {
        // The speeds and cell tables are stored with the recipe's other values.
        const bool done = !customise->empty() && customise->front().starts_with('o');
        if (done && command == "cDEA7") m_customSettings.StoreRecipe(m_recipes.Current());
        return customise;
    }
    if (head == "cZGO") {
        // Direction 0 (up) or 1, then the speed index 0-8 (none: the unit's own).
        const bool valid = arguments.size() >= 2 && (arguments[0] == '0' || arguments[0] == '1') &&
                           arguments[1] == ',' && (arguments.size() == 2 || Number(arguments.substr(2)).has_value());
        return valid ? Completed(command) : Refuse(command, kParameterError);
    }
    if (auto answer = m_customSettings.Answer(command)) return answer;
    return std::nullopt;
}

bool AutofocusUnitModel::BlockServed() {
    if (m_searchMode == 0 || m_searchBlocks <= 0 || --m_searchBlocks > 0) return false;
    m_searchMode = 0;
    return true;
}

std::vector<StatusEdit> AutofocusUnitModel::StatusBytes(int offsetMode) const {
    const auto byte = [](int value) { return static_cast<uint8_t>(value & 0xFF); };
    return {
        {kMethodByte, byte(m_method & 0x0F)},
        {kAddressByte, byte(m_address)},
        {kSearchByte, byte((m_searchMode & 0x03) | (offsetMode ? 0x04 : 0))},
    };
}

}  // namespace qm::emulator
