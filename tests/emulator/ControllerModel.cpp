#include "tests/emulator/ControllerModel.h"

#include <array>

#include "SDK/core/CommandLanguage.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

constexpr char kCommandError = '1';
constexpr char kNotConnected = '5';

std::vector<std::string> Refuse(std::string_view command, char digit) {
    return {MakeReplyLine(ReplyKind::Refused, CodeOf(command), std::string(1, digit))};
}

}  // namespace

ControllerModel::ControllerModel(int controllerType, std::string accessoryString,
                                 const std::map<int, int>& relayUnits)
    : m_controllerType(controllerType), m_accessoryString(std::move(accessoryString)) {
    for (const auto& [port, unitType] : relayUnits)
        m_units[port] = std::make_unique<ControllerModel>(unitType, DefaultAccessoryString(unitType));
}

std::span<const ControllerModel::Row> ControllerModel::Rows() {
    static const std::array<Row, 2> rows{{
        {"rWHO", &ControllerModel::ReadWho},
        {"cTRN", &ControllerModel::Relay},
    }};
    return rows;
}

ControllerModel* ControllerModel::Unit(int port) {
    auto it = m_units.find(port);
    return it == m_units.end() ? nullptr : it->second.get();
}

std::vector<std::string> ControllerModel::Answer(std::string_view command) {
    if (command.size() < kHeadLength) return {};
    for (const Row& row : Rows())
        if (command.substr(0, kHeadLength) == row.head) return (this->*row.handler)(command);
    return Refuse(command, kCommandError);
}

std::vector<std::string> ControllerModel::ReadWho(std::string_view command) {
    return {MakeReplyLine(ReplyKind::Answer, CodeOf(command), m_accessoryString)};
}

std::vector<std::string> ControllerModel::Relay(std::string_view command) {
    auto relay = ParseRelay(command);
    if (!relay) return Refuse(command, kCommandError);
    ControllerModel* unit = Unit(relay->port);
    if (!unit) return Refuse(command, kNotConnected);
    // The controller passes on the unit's final line; its progress lines stay behind the relay.
    std::vector<std::string> inner = unit->Answer(relay->inner);
    if (inner.empty()) return {};
    return {MakeRelayReply(relay->port, inner.back())};
}

}  // namespace qm::emulator
