#include "tests/emulator/AutofocusUnitModel.h"

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

std::optional<std::vector<std::string>> AutofocusUnitModel::Answer(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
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
    if (head == "rPRR") {
        // Blocks 18 and 19 hold the registered objective codes; the others are not kept here.
        if (arguments != "18" && arguments != "19") return Refuse(command, kParameterError);
        return Answered(command, std::string(arguments) + ":" + m_objectiveCodes);
    }
    return std::nullopt;
}

}  // namespace qm::emulator
