/*
 * Answers the customise commands by comparing the command's head, and moves recipe values between
 * the live text and the stored ones. Names and the current recipe number live in the
 * AutofocusRecipes passed in, which is held by reference and must outlive this model. A command it
 * does not own gives nullopt; one it owns but cannot carry out gets a refusal.
 */
#include "tests/emulator/AutofocusCustomiseModel.h"

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

// Callers index m_stored with the result unchecked, so anything outside 0-9 must end here as
// nullopt.
std::optional<int> Recipe(std::string_view text) {
    const std::optional<int> recipe = Number(text);
    if (!recipe || *recipe < 0 || *recipe >= AutofocusCustomiseModel::kRecipes) return std::nullopt;
    return recipe;
}

// The unit keeps names of up to 15 one-byte characters without commas.
bool IsRecipeName(std::string_view name) {
    if (name.size() > 15) return false;
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // the test.
    for (char c : name)
        if (c == ',' || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

AutofocusCustomiseModel::AutofocusCustomiseModel(AutofocusRecipes& recipes) : m_recipes(recipes) {
    m_stored.fill(std::string(kClearedValues));
}

std::optional<std::vector<std::string>> AutofocusCustomiseModel::Answer(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    const std::string_view arguments = ArgumentsOf(command);
    if (head == "cI2S") return Select(command, arguments);
    if (head == "cDEA") {
        if (arguments != "7") return std::nullopt;
        m_stored[static_cast<size_t>(m_recipes.Current())] = m_live;
        return Completed(command);
    }
    if (head == "cAJC") {
        const std::optional<int> recipe = Recipe(arguments);
        if (!recipe) return Refuse(command, kParameterError);
        m_stored[static_cast<size_t>(*recipe)] = kClearedValues;
        // Clearing the current recipe resets the live values too; for another recipe they stay.
        if (*recipe == m_recipes.Current()) m_live = kClearedValues;
        return Completed(command);
    }
    if (head == "rALR") return Answered(command, std::to_string(m_autoMode) + "," + std::to_string(m_autoPosition));
    // Only the mode changes, so "rALR" goes from "0,-20000" to "1,-20000".
    if (head == "cFLQ" && arguments == "8:3") {
        m_autoMode = 1;
        return Completed(command);
    }
    if (head == "rBLA") return Answered(command, m_digest);
    if (head == "cKDC") {
        ++m_endOfInspection;
        return Completed(command);
    }
    return std::nullopt;
}

std::vector<std::string> AutofocusCustomiseModel::Select(std::string_view command, std::string_view arguments) {
    // "19,<recipe>" (made current by the recipes) never reaches here; "20,<recipe>,<name>" names one.
    const size_t comma = arguments.find(',');
    const std::string_view selector = arguments.substr(0, comma);
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : arguments.substr(comma + 1);
    if (selector == "20") {
        const size_t nameComma = rest.find(',');
        const std::optional<int> recipe = Recipe(rest.substr(0, nameComma));
        // The second comma is required, but the name may be empty: "20,3" is refused and "20,4,"
        // accepted.
        if (!recipe || nameComma == std::string_view::npos) return Refuse(command, kParameterError);
        const std::string_view name = rest.substr(nameComma + 1);
        if (!IsRecipeName(name)) return Refuse(command, kParameterError);
        m_recipes.SetName(*recipe, std::string(name));
        return Completed(command);
    }
    return Refuse(command, kParameterError);
}

}  // namespace qm::emulator
