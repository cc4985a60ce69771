#pragma once
// What the autofocus unit keeps for its customise and recipe-name commands:
// each recipe's stored values and the live values the unit works with (as
// one opaque text here), the auto lower soft limit, the service reads and
// the end-of-inspection processing. The names and the current recipe are
// the unit's recipes' own.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/emulator/AutofocusRecipes.h"

namespace qm::emulator {

class AutofocusCustomiseModel {
public:
    explicit AutofocusCustomiseModel(AutofocusRecipes& recipes);

    // The reply lines of a command this model answers; nullopt otherwise.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    static constexpr int kRecipes = 10;
    // What a cleared recipe holds.
    static constexpr std::string_view kClearedValues = "default";

    const std::string& RecipeName(int recipe) const { return m_recipes.Name(recipe); }
    int CurrentRecipe() const { return m_recipes.Current(); }
    void SetCurrentRecipe(int recipe) { m_recipes.SetCurrent(recipe); }
    // The recipe made current: its stored values become the live ones.
    void RestoreRecipe(int recipe) { m_live = m_stored.at(static_cast<size_t>(recipe)); }
    // Values a page changed take effect at once: they are the live ones.
    const std::string& LiveValues() const { return m_live; }
    void SetLiveValues(std::string values) { m_live = std::move(values); }
    const std::string& StoredValues(int recipe) const { return m_stored.at(static_cast<size_t>(recipe)); }
    void SetStoredValues(int recipe, std::string values) { m_stored.at(static_cast<size_t>(recipe)) = std::move(values); }
    // A recipe copy: the stored values of `source` onto `destination`.
    void CopyRecipe(int source, int destination) { SetStoredValues(destination, StoredValues(source)); }
    void SetAutoLowerLimit(int mode, int position) {
        m_autoMode = mode;
        m_autoPosition = position;
    }
    int AutoLowerLimitMode() const { return m_autoMode; }
    void SetDigest(std::string text) { m_digest = std::move(text); }
    int EndOfInspectionRuns() const { return m_endOfInspection; }

private:
    using Replies = std::vector<std::string>;
    Replies Select(std::string_view command, std::string_view arguments);

    AutofocusRecipes& m_recipes;
    std::array<std::string, kRecipes> m_stored;
    std::string m_live{kClearedValues};
    int m_autoMode = 0;
    int m_autoPosition = -20000;
    std::string m_digest = "00000000";
    int m_endOfInspection = 0;
};

}  // namespace qm::emulator
