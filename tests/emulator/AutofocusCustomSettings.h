#pragma once
// The autofocus unit's customisable settings per recipe: six autofocus
// speeds per revolver address (a position 0-37 in the unit's speed table)
// and five cell tables (gain control, AF depth of field, indicator depth of
// field, CCD mode, contrast ratio) per observation method and address.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::emulator {

class AutofocusCustomSettings {
public:
    static constexpr int kRecipes = 10;
    static constexpr int kAddresses = 5;
    static constexpr int kSpeeds = 6;
    static constexpr int kPositions = 38;
    static constexpr int kTables = 5;  // read kinds 1-5
    static constexpr int kMethods = 3;

    AutofocusCustomSettings();

    // The reply lines of "rVCR", "cI4S", "rRCD" and "cI1S"; nullopt for any other command.
    std::optional<std::vector<std::string>> Answer(std::string_view command);

    // The speed in um/s of a position of the speed table.
    static int SpeedOfPosition(int position);

    // Recipe 0-9, address 1-5, index 0-5.
    int SpeedPosition(int recipe, int address, int index) const;
    void SetSpeedPosition(int recipe, int address, int index, int position);
    // Kind 1-5, recipe 0-9, method 1-3, address 1-5.
    int Cell(int kind, int recipe, int method, int address) const;
    void SetCell(int kind, int recipe, int method, int address, int value);

    // The copy the unit keeps of a recipe: "cDEA7" stores the current
    // recipe into it, "cI2S19" brings it back.
    void StoreRecipe(int recipe);
    void RestoreRecipe(int recipe);
    // A recipe copy: the stored copy of `source` onto that of `destination`.
    void CopyRecipe(int source, int destination);

private:
    struct Recipe {
        std::array<std::array<int, kSpeeds>, kAddresses> speeds{};
        std::array<std::array<std::array<int, kAddresses>, kMethods>, kTables> cells{};
    };
    std::optional<std::vector<std::string>> ReadSpeeds(std::string_view command, const std::vector<int>& args) const;
    std::optional<std::vector<std::string>> WriteSpeed(std::string_view command, const std::vector<int>& args);
    std::optional<std::vector<std::string>> ReadCells(std::string_view command, const std::vector<int>& args) const;
    std::optional<std::vector<std::string>> WriteCell(std::string_view command, const std::vector<int>& args);

    std::array<Recipe, kRecipes> m_recipes{};
    std::array<Recipe, kRecipes> m_stored{};
};

}  // namespace qm::emulator
