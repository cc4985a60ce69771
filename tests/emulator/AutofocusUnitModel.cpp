#include "tests/emulator/AutofocusUnitModel.h"

#include <utility>

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

constexpr int kCopyProcedure = 11;
constexpr std::size_t kProgressByte = 0x1A;
constexpr std::size_t kProcedureByte = 0x1B;

}  // namespace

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
    if (head == "cCPY") {
        const std::optional<int> source = Number(arguments.substr(0, arguments.find(',')));
        const std::optional<int> destination =
            arguments.find(',') == std::string_view::npos ? std::nullopt : Number(arguments.substr(arguments.find(',') + 1));
        if (!source || !destination || *source < 0 || *source > 9 || *destination < 0 || *destination > 9 ||
            *source == *destination)
            return Refuse(command, kParameterError);
        m_procedure = kCopyProcedure;
        m_progress = 0;
        m_statusChanged = true;
        return Completed(command);
    }
    return m_parameters.Answer(command);
}

void AutofocusUnitModel::SetObjectiveCodes(std::string text) {
    m_parameters.SetValues(18, text);
    m_parameters.SetValues(19, text);
    m_objectiveCodes = std::move(text);
}

void AutofocusUnitModel::AdvanceCopy(int percent) {
    if (m_procedure != kCopyProcedure) return;
    m_progress = percent;
    if (percent >= 100) m_procedure = 0;
    m_statusChanged = true;
}

std::vector<StatusEdit> AutofocusUnitModel::StatusBytes() const {
    return {{kProgressByte, static_cast<uint8_t>(m_progress)}, {kProcedureByte, static_cast<uint8_t>(m_procedure)}};
}

bool AutofocusUnitModel::TakeStatusChange() { return std::exchange(m_statusChanged, false); }

}  // namespace qm::emulator
