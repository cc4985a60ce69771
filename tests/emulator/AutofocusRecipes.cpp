/*
 * Answers the recipe commands from two arrays indexed 0 to 9. A refused command changes nothing,
 * and a successful load is reported through the optional output so that the owner can restore what
 * else belongs to the recipe.
 */
#include "tests/emulator/AutofocusRecipes.h"

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

AutofocusRecipes::AutofocusRecipes() {
    for (int i = 0; i < kRecipes; ++i) {
        m_names[i] = "Recipe" + std::to_string(i + 1);
        // The first code cycles through 1 to 5 to tell neighbours apart: index 0 is "Recipe1" with
        // 1,2,3,0,0 and index 6 is "Recipe7" with 2,2,3,0,0.
        m_codes[i] = {i % 5 + 1, 2, 3, 0, 0};
    }
}

std::optional<std::vector<std::string>> AutofocusRecipes::Answer(std::string_view command,
                                                                 std::optional<int>* selected) {
    const std::string_view head = command.substr(0, cmdlang::kHeadLength);
    // The min keeps substr from throwing when the command is shorter than its head.
    const std::string_view arguments = command.substr(std::min(command.size(), cmdlang::kHeadLength));
    auto recipeAfter = [&](std::size_t at) -> std::optional<int> {
        const std::optional<int> n = at <= arguments.size() ? Number(arguments.substr(at)) : std::nullopt;
        if (!n || *n < 0 || *n >= kRecipes) return std::nullopt;
        return n;
    };
    if (head == "rI2R") {
        if (arguments == "19") return Answered(command, "19:" + std::to_string(m_current));
        if (!arguments.starts_with("20,")) return Refuse(command, kParameterError);
        const std::optional<int> n = recipeAfter(3);
        if (!n) return Refuse(command, kParameterError);
        // An empty list means the command was taken but stays without a reply, while nullopt would
        // send it on to another model.
        if (*n == m_silentName) return std::vector<std::string>{};
        return Answered(command, "20:" + m_names[*n]);
    }
    if (head == "cI2S" && arguments.starts_with("19,")) {
        const std::optional<int> n = recipeAfter(3);
        if (!n) return Refuse(command, kParameterError);
        m_current = *n;
        if (selected) *selected = *n;
        return Completed(command);
    }
    if (head == "rAJO") {
        const std::optional<int> n = recipeAfter(0);
        if (!n) return Refuse(command, kParameterError);
        const auto& c = m_codes[*n];
        std::string data;
        for (int i = 0; i < kAddresses; ++i) data.append(i ? "," : "").append(std::to_string(c[i]));
        return Answered(command, data);
    }
    return std::nullopt;
}

}  // namespace qm::emulator
