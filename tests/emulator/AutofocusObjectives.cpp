/*
 * Takes the objectives for the five revolver addresses through two command forms that end in the
 * same place. Each form gathers its values over several commands in the object's own fields, and a
 * commit command hands them to Register, which passes the codes to the autofocus unit and the
 * magnifications to the turret model. The direct form uses its values up when it commits, while
 * the controller form keeps its numbers for the next commit. A command outside both forms yields
 * nullopt, so the caller can ask another model.
 */
#include "tests/emulator/AutofocusObjectives.h"

#include <cstdlib>

#include "afconsole/rules/ObjectiveTables.h"
#include "tests/emulator/AutofocusUnitModel.h"
#include "tests/emulator/ModelReplies.h"
#include "tests/emulator/TurretModel.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

// Exactly `count` fields separated by ','.
std::optional<std::vector<std::string_view>> Fields(std::string_view text, std::size_t count) {
    // Empty pieces count as fields: "1,,3" gives three and an empty text gives one. Only the count
    // is judged here; what a field holds is left to the caller's check.
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        fields.push_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (fields.size() != count) return std::nullopt;
    return fields;
}

bool IsMagnification(std::string_view text) {
    if (text.empty()) return false;
    // strtod needs a terminated string, which a view does not promise. The end check then demands
    // that the whole text was read, so "20x" is refused although it begins with a number.
    const std::string owned(text);
    char* end = nullptr;
    const double value = std::strtod(owned.c_str(), &end);
    return end == owned.c_str() + owned.size() && value >= 0;
}

// The texts of five addresses, joined as the unit's answers join them.
std::string Joined(const std::array<std::string, 5>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
    return joined;
}

std::string CodesText(const std::array<int, 5>& codes) {
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = std::to_string(codes[i]);
    return Joined(texts);
}

}  // namespace

std::string FactoryObjectiveCodesText() { return CodesText(kFactoryObjectiveCodes); }

std::string FactoryMagnificationsText() {
    std::array<std::string, 5> magnifications;
    for (std::size_t i = 0; i < magnifications.size(); ++i)
        magnifications[i] = g_strObjectiveMag[kFactoryObjectiveCodes[i]];
    return Joined(magnifications);
}

int AutofocusObjectives::CodeOfControllerNumber(int number) {
    // Inverts ControllerObjectiveNumber by trying the codes upwards from 1, so the lowest code
    // wins if two share a number.
    for (int code = 1; code < qm::console::kObjectiveCodes; ++code)
        if (qm::console::ControllerObjectiveNumber(code) == number) return code;
    return 0;
}

std::optional<std::vector<std::string>> AutofocusObjectives::Answer(std::string_view command, AutofocusUnitModel& unit,
                                                                    TurretModel& turrets) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "cMGC") {
        const auto fields = Fields(arguments, kAddresses);
        if (!fields) return Refuse(command, kParameterError);
        // Gathered in a local array first, so a bad fifth field refuses the command and leaves an
        // earlier pending set as it was.
        std::array<int, kAddresses> codes{};
        for (int i = 0; i < kAddresses; ++i) {
            const auto code = Number((*fields)[i]);
            if (!code || !qm::console::IsObjectiveCode(*code)) return Refuse(command, kParameterError);
            codes[i] = *code;
        }
        m_pendingCodes = codes;
        return Completed(command);
    }
    if (head == "cMGA") {
        const auto fields = Fields(arguments, kAddresses);
        if (!fields) return Refuse(command, kParameterError);
        std::array<std::string, kAddresses> magnifications;
        for (int i = 0; i < kAddresses; ++i) {
            if (!IsMagnification((*fields)[i])) return Refuse(command, kParameterError);
            magnifications[i] = std::string((*fields)[i]);
        }
        m_pendingMagnifications = magnifications;
        return Completed(command);
    }
    // Other "cDEA" arguments fall through to nullopt, so "cDEA7" still reaches the unit model.
    if (head == "cDEA" && arguments == "2") {
        // Both halves must have come; what came is taken once.
        if (!m_pendingCodes || !m_pendingMagnifications) return Refuse(command, kParameterError);
        Register(*m_pendingCodes, *m_pendingMagnifications, unit, turrets);
        m_pendingCodes.reset();
        m_pendingMagnifications.reset();
        return Completed(command);
    }
    if (head == "cOSA") {
        const auto address = Number(arguments);
        if (!address || *address < 1 || *address > kAddresses) return Refuse(command, kParameterError);
        // Stays chosen for later "cOIS" commands until the next "cOSA". The check for 1 to 5 keeps
        // the index built from it inside the array.
        m_selectedAddress = *address;
        return Completed(command);
    }
    if (head == "cOIS") {
        const auto number = Number(arguments);
        // Only nothing (0) or a number the controller knows an objective by.
        if (!number || (*number != 0 && CodeOfControllerNumber(*number) == 0))
            return Refuse(command, kParameterError);
        // Kept in the controller's numbering and translated at the commit. A second "cOIS" for the
        // same address replaces the first.
        m_controllerNumbers[m_selectedAddress - 1] = *number;
        return Completed(command);
    }
    // Commits of other areas ("cDEC0:1" and the like) are the controller's own.
    if (head == "cDEC" && arguments.starts_with("2:")) {
        if (arguments != "2:1") return Refuse(command, kParameterError);
        std::array<int, kAddresses> codes{};
        std::array<std::string, kAddresses> magnifications;
        for (int i = 0; i < kAddresses; ++i) {
            // A number that no code carries becomes code 0, and the magnification is then entry 0
            // of the table.
            codes[i] = CodeOfControllerNumber(m_controllerNumbers[i]);
            magnifications[i] = g_strObjectiveMag[codes[i]];
        }
        Register(codes, magnifications, unit, turrets);
        return Completed(command);
    }
    return std::nullopt;
}

void AutofocusObjectives::Register(const std::array<int, kAddresses>& codes,
                                   const std::array<std::string, kAddresses>& magnifications,
                                   AutofocusUnitModel& unit, TurretModel& turrets) {
    // Codes and magnifications live in two models, so both are set together; with one left out,
    // "rMGS" and "rMGR" would describe different objectives.
    unit.SetObjectiveCodes(CodesText(codes));
    turrets.SetAfMagnifications(Joined(magnifications));
}

}  // namespace qm::emulator
