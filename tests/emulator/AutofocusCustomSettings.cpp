/*
 * Answers the four text commands that read and write a recipe's autofocus speeds and cell tables,
 * and keeps a second, stored copy of each recipe. Answer parses the arguments once and hands them
 * to one reader or writer, which checks them before indexing, so a refused command changes
 * nothing. Commands and setters work on m_recipes; after construction m_stored changes only
 * through StoreRecipe and CopyRecipe, and RestoreRecipe brings it back. Recipes count from 0, but
 * addresses, methods and table kinds count from 1 and are shifted down at each array access.
 */
#include "tests/emulator/AutofocusCustomSettings.h"

#include "tests/emulator/ModelReplies.h"

namespace qm::emulator {

using namespace qm::cmdlang;

namespace {

// Positions 0-37 of the unit's speed table, in um/s.
constexpr int kSpeedTable[AutofocusCustomSettings::kPositions] = {
    1,   2,   3,   4,   5,   6,   8,   10,  12,  15,  20,  25,   30,   38,   45,   50,   60,   75,   90,
    100, 125, 150, 175, 200, 250, 300, 350, 400, 500, 600, 700, 800, 1000, 1250, 1500, 1750, 2000, 2500,
};
// Positions in kSpeedTable, not speeds: 30, 25, 20, 15, 10, 5 read back as 700, 300, 125, 50, 20
// and 6 um/s.
constexpr int kDefaultPositions[AutofocusCustomSettings::kSpeeds] = {30, 25, 20, 15, 10, 5};
// Gain control on, whole depth of field for both, normal CCD mode, full contrast.
constexpr int kDefaultCells[AutofocusCustomSettings::kTables] = {1, 100, 100, 0, 100};
// The "cI1S" parameter of each table, and the values the unit takes.
constexpr int kParameters[AutofocusCustomSettings::kTables] = {18, 19, 20, 22, 23};
// Kinds count from 1, so this is the fourth entry of the arrays here: parameter 22, range 0-10.
constexpr int kCcdKind = 4;
struct Range {
    int low;
    int high;
};
// Both ends are inclusive. The order must match kParameters and kDefaultCells, since kind - 1
// indexes all three.
constexpr Range kCellRanges[AutofocusCustomSettings::kTables] = {{0, 1}, {1, 100}, {1, 100}, {0, 10}, {0, 100}};

// Every argument a whole number, separated by ','; nullopt otherwise.
std::optional<std::vector<int>> Arguments(std::string_view text) {
    std::vector<int> values;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma left, substr(0, npos) takes the whole rest, so the last item needs no
        // path of its own.
        const std::optional<int> value = Number(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) return values;
        text.remove_prefix(comma + 1);
    }
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

std::string Joined(const int* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.append(i ? "," : "").append(std::to_string(values[i]));
    return text;
}

}  // namespace

AutofocusCustomSettings::AutofocusCustomSettings() {
    for (Recipe& recipe : m_recipes) {
        for (auto& address : recipe.speeds)
            for (int i = 0; i < kSpeeds; ++i) address[i] = kDefaultPositions[i];
        for (int kind = 0; kind < kTables; ++kind)
            for (auto& method : recipe.cells[kind]) method.fill(kDefaultCells[kind]);
    }
    // The stored copies start as the defaults too; otherwise restoring a recipe before any store
    // would fill it with zeros.
    m_stored = m_recipes;
}

// A position outside 0-37 gives 0, which no table entry has, as the slowest speed is 1.
int AutofocusCustomSettings::SpeedOfPosition(int position) {
    return Within(position, 0, kPositions - 1) ? kSpeedTable[position] : 0;
}

int AutofocusCustomSettings::SpeedPosition(int recipe, int address, int index) const {
    return m_recipes.at(recipe).speeds.at(address - 1).at(index);
}
// at() throws std::out_of_range for a bad recipe, address or index; address 0 wraps to a huge
// index and throws too. The position is kept as given, and ReadSpeeds shows speed 0 for one
// outside the table.
void AutofocusCustomSettings::SetSpeedPosition(int recipe, int address, int index, int position) {
    m_recipes.at(recipe).speeds.at(address - 1).at(index) = position;
}
int AutofocusCustomSettings::Cell(int kind, int recipe, int method, int address) const {
    return m_recipes.at(recipe).cells.at(kind - 1).at(method - 1).at(address - 1);
}
void AutofocusCustomSettings::SetCell(int kind, int recipe, int method, int address, int value) {
    m_recipes.at(recipe).cells.at(kind - 1).at(method - 1).at(address - 1) = value;
}
// Unlike the accessors above, a recipe outside 0-9 is ignored without an exception.
void AutofocusCustomSettings::StoreRecipe(int recipe) {
    if (Within(recipe, 0, kRecipes - 1)) m_stored[recipe] = m_recipes[recipe];
}
void AutofocusCustomSettings::RestoreRecipe(int recipe) {
    if (Within(recipe, 0, kRecipes - 1)) m_recipes[recipe] = m_stored[recipe];
}
// Works on the stored copies alone: edits of the source not yet stored are not copied, and the
// destination's working values stay until RestoreRecipe is called for it.
void AutofocusCustomSettings::CopyRecipe(int source, int destination) {
    if (Within(source, 0, kRecipes - 1) && Within(destination, 0, kRecipes - 1)) m_stored[destination] = m_stored[source];
}

std::optional<std::vector<std::string>> AutofocusCustomSettings::Answer(std::string_view command) {
    const std::string_view head = command.substr(0, kHeadLength);
    // Tested before the arguments are parsed, so a foreign command gives nullopt whatever follows
    // its head, while a known one with unreadable arguments is refused.
    if (head != "rVCR" && head != "cI4S" && head != "rRCD" && head != "cI1S") return std::nullopt;
    const std::optional<std::vector<int>> args = Arguments(ArgumentsOf(command));
    if (!args) return Refuse(command, kParameterError);
    if (head == "rVCR") return ReadSpeeds(command, *args);
    if (head == "cI4S") return WriteSpeed(command, *args);
    if (head == "rRCD") return ReadCells(command, *args);
    return WriteCell(command, *args);
}

// "rVCR" recipe,address: the address, the six positions, the six speeds.
std::optional<std::vector<std::string>> AutofocusCustomSettings::ReadSpeeds(std::string_view command,
                                                                            const std::vector<int>& args) const {
    // The size test must come first, as it guards args[0] and args[1]; the range tests guard the
    // unchecked array indexing below.
    if (args.size() != 2 || !Within(args[0], 0, kRecipes - 1) || !Within(args[1], 1, kAddresses))
        return Refuse(command, kParameterError);
    const auto& positions = m_recipes[args[0]].speeds[args[1] - 1];
    int speeds[kSpeeds];
    for (int i = 0; i < kSpeeds; ++i) speeds[i] = SpeedOfPosition(positions[i]);
    // After "cI4S4,2,2,12", "rVCR4,2" gives 12 as the third position and 30 as the third speed.
    return Answered(command, std::to_string(args[1]) + "," + Joined(positions.data(), kSpeeds) + "," +
                                 Joined(speeds, kSpeeds));
}

// "cI4S" recipe,address,index,position.
std::optional<std::vector<std::string>> AutofocusCustomSettings::WriteSpeed(std::string_view command,
                                                                            const std::vector<int>& args) {
    if (args.size() != 4 || !Within(args[0], 0, kRecipes - 1) || !Within(args[1], 1, kAddresses) ||
        !Within(args[2], 0, kSpeeds - 1) || !Within(args[3], 0, kPositions - 1))
        return Refuse(command, kParameterError);
    // The speed index args[2] already counts from 0, so only the address is shifted.
    m_recipes[args[0]].speeds[args[1] - 1][args[2]] = args[3];
    return Completed(command);
}

// "rRCD" kind,recipe,method: the kind and the method as two characters,
// then the values of addresses 1-5.
std::optional<std::vector<std::string>> AutofocusCustomSettings::ReadCells(std::string_view command,
                                                                           const std::vector<int>& args) const {
    if (args.size() != 3 || !Within(args[0], 1, kTables) || !Within(args[1], 0, kRecipes - 1) ||
        !Within(args[2], 1, kMethods))
        return Refuse(command, kParameterError);
    const auto& values = m_recipes[args[1]].cells[args[0] - 1][args[2] - 1];
    // No comma separates the method from the first value: kind 2, method 2 and a first value of
    // 100 begin "22100,". This stays readable only while kinds and methods are single digits.
    return Answered(command, std::to_string(args[0]) + std::to_string(args[2]) + Joined(values.data(), kAddresses));
}

// "cI1S" recipe,method,address,parameter,value. The CCD mode is kept for
// the first method only.
std::optional<std::vector<std::string>> AutofocusCustomSettings::WriteCell(std::string_view command,
                                                                           const std::vector<int>& args) {
    if (args.size() != 5 || !Within(args[0], 0, kRecipes - 1) || !Within(args[1], 1, kMethods) ||
        !Within(args[2], 1, kAddresses))
        return Refuse(command, kParameterError);
    // 0 means that no table has this parameter: 23 gives kind 5, while 21 matches nothing and is
    // refused.
    int kind = 0;
    for (int k = 0; k < kTables; ++k)
        if (kParameters[k] == args[3]) kind = k + 1;
    // kind == 0 has to be tested first, or kCellRanges would be indexed with -1.
    if (kind == 0 || !Within(args[4], kCellRanges[kind - 1].low, kCellRanges[kind - 1].high) ||
        (kind == kCcdKind && args[1] != 1))
        return Refuse(command, kParameterError);
    m_recipes[args[0]].cells[kind - 1][args[1] - 1][args[2] - 1] = args[4];
    return Completed(command);
}

}  // namespace qm::emulator
