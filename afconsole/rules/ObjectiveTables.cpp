/*
 * Builds the text tables for the objective codes and maps codes to list positions and to the
 * controller's numbers. A constant catalogue and the magnification table are joined into full
 * names and short labels, and the display table is the name table reordered through
 * ObjectiveCodeAtPosition. The tables are filled by initialisers that run in the order they are
 * defined in this file, so each must stand below the ones it reads. The lookup functions check the
 * code's range before they index.
 */
#include "afconsole/rules/ObjectiveTables.h"

namespace {

using qm::console::kObjectiveCodes;

// What makes up an objective's texts besides its magnification: its series
// letter, observation type and kind (the kind and the magnification make the
// short label).
struct Objective {
    // Leads the full name only; the short label leaves it out.
    const char* series;
    // Also found only in the full name, after the series and a hyphen.
    const char* type;
    // Ends the full name but starts the short label.
    const char* kind;
};

// Kinds: M standard, B wide-field, L long working distance, X extra long,
// H high aperture, I immersion (no clearance).
constexpr Objective kCatalogue[kObjectiveCodes] = {
    {"", "", ""},                                                                         // 0: nothing mounted
    {"A", "BF", "M"},  {"A", "BF", "M"},  {"A", "BF", "M"},  {"A", "BF", "M"},  {"A", "BF", "M"},    // 1-5
    {"A", "BD", "B"},  {"A", "BD", "B"},  {"A", "BD", "B"},  {"A", "BD", "B"},  {"A", "BD", "B"},    // 6-10
    {"A", "BF", "L"},  {"A", "BF", "L"},  {"A", "BF", "L"},                                          // 11-13
    {"A", "BD", "L"},  {"A", "BD", "L"},  {"A", "BD", "L"},                                          // 14-16
    {"A", "BF", "X"},  {"A", "BF", "X"},                                                             // 17-18
    {"B", "BF", "L"},  {"B", "BF", "L"},                                                             // 19-20
    {"A", "BF", "I"},  {"A", "BD", "I"},                                                             // 21-22
    {"A", "BF", "M"},                                                                                // 23
    {"B", "BF", "I"},  {"B", "BD", "I"},                                                             // 24-25
    {"B", "BF", "X"},  {"B", "BF", "M"},                                                             // 26-27
    {"C", "BF", "H"},  {"C", "BF", "H"},  {"C", "BF", "M"},                                          // 28-30
    {"C", "BD", "H"},  {"C", "BD", "H"},  {"C", "BD", "M"},                                          // 31-33
    {"D", "BF", "M"},  {"D", "BF", "M"},                                                             // 34-35
    {"D", "BF", "B"},  {"D", "BF", "B"},  {"D", "BF", "B"},  {"D", "BF", "B"},  {"D", "BF", "B"},    // 36-40
    {"D", "BD", "B"},  {"D", "BD", "B"},  {"D", "BD", "B"},  {"D", "BD", "B"},  {"D", "BD", "B"},    // 41-45
    {"D", "BF", "L"},  {"D", "BF", "L"},  {"D", "BF", "L"},                                          // 46-48
    {"E", "BF", "X"},  {"E", "BF", "X"},  {"E", "BF", "X"},  {"E", "BF", "X"},                       // 49-52
    {"E", "BF", "M"},  {"E", "BF", "M"},  {"E", "BF", "M"},  {"E", "BF", "M"},  {"E", "BF", "M"},    // 53-57
    {"D", "BD", "L"},  {"D", "BD", "L"},  {"D", "BD", "L"},                                          // 58-60
};

// Code 23 gives "A-BF 2.5x M": series, type, magnification and kind. Code 0 has its own text
// because its catalogue entry is empty.
ObjectiveTable BuildNames() {
    ObjectiveTable names;
    names[0] = "NO MOUNT";
    for (int code = 1; code < kObjectiveCodes; ++code) {
        const Objective& o = kCatalogue[code];
        names[code] = std::string(o.series) + "-" + o.type + " " + g_strObjectiveMag[code] + "x " + o.kind;
    }
    return names;
}

// Code 23 gives "M2.5x". Labels are not unique: codes 1 and 53 both read "M5x", so a label can't
// be turned back into a code.
ObjectiveTable BuildLabels() {
    ObjectiveTable labels;
    labels[0] = "-";
    for (int code = 1; code < kObjectiveCodes; ++code)
        labels[code] = std::string(kCatalogue[code].kind) + g_strObjectiveMag[code] + "x";
    return labels;
}

// Walks over positions, not codes: entry 19 holds the name of code 26 and entry 20 that of code
// 19.
ObjectiveTable BuildDisplayNames() {
    ObjectiveTable names;
    for (int position = 0; position < kObjectiveCodes; ++position)
        names[position] = g_strObjectiveName[qm::console::ObjectiveCodeAtPosition(position)];
    return names;
}

}  // namespace

// Defined before the tables built from it.
const ObjectiveTable g_strObjectiveMag = {
    "0",   "5",   "10",  "20",  "50",  "100", "5",   "10",  "20",  "50",  "100", "20",  "50",  "100", "20", "50",
    "100", "20",  "50",  "20",  "50",  "100", "100", "2.5", "100", "100", "100", "40",  "50",  "100", "150", "50",
    "100", "150", "1",   "2.5", "5",   "10",  "20",  "50",  "100", "5",   "10",  "20",  "50",  "100", "20", "50",
    "100", "10",  "20",  "50",  "100", "5",   "10",  "20",  "50",  "100", "20",  "50",  "100",
};
const ObjectiveTable g_strObjectiveName = BuildNames();
const ObjectiveTable g_strObjectiveLabel = BuildLabels();
// Copies from g_strObjectiveName, so it has to stay below it; placed above, it would read strings
// not yet constructed. Initialisers in other source files have no fixed order against these and
// must not use the tables.
const ObjectiveTable g_strObjectiveNameDisplay = BuildDisplayNames();

namespace qm::console {

namespace {
// Code 26 is listed between 18 and 19.
constexpr int kMovedCode = 26;
// Both mapping functions rest on this position being lower than the moved code; the entries
// between the two shift by one.
constexpr int kMovedPosition = 19;
}  // namespace

// Position 18 gives 18, 19 gives 26, 20 gives 19, 26 gives 25, and from 27 on code and position
// agree again.
int ObjectiveCodeAtPosition(int position) {
    if (position == kMovedPosition) return kMovedCode;
    if (position > kMovedPosition && position <= kMovedCode) return position - 1;
    return position;
}

// Undoes ObjectiveCodeAtPosition: code 26 gives 19, 19 gives 20 and 25 gives 26. A change to one
// function needs the matching change in the other.
int DisplayPositionOfCode(int code) {
    if (code == kMovedCode) return kMovedPosition;
    if (code >= kMovedPosition && code < kMovedCode) return code + 1;
    return code;
}

bool IsObjectiveCode(int code) { return code >= 0 && code < kObjectiveCodes; }

std::string ObjectiveNameOf(int code) {
    return IsObjectiveCode(code) ? g_strObjectiveName[code] : "Unknown (" + std::to_string(code) + ")";
}

std::string ObjectiveLabelOf(int code) { return IsObjectiveCode(code) ? g_strObjectiveLabel[code] : "?"; }

}  // namespace qm::console

namespace {

// Code 8 lies in the run {6, 10, 35} and gets 35 + 8 - 6 = 37. Codes from 27 on add 121, so 27
// gets 148 and 60 gets 181. Code 0 is in no run and keeps the 0 it was initialised with. No two
// objectives share a number, which an added run has to preserve.
std::array<int, qm::console::kObjectiveCodes> ControllerNumbers() {
    std::array<int, qm::console::kObjectiveCodes> numbers{};
    // Codes 1-26 in runs of consecutive numbers: first code, last code, first number.
    constexpr int kRuns[][3] = {{1, 5, 40},  {6, 10, 35}, {11, 13, 23}, {14, 16, 20}, {17, 18, 2},
                                {19, 22, 5}, {23, 23, 1}, {24, 24, 33}, {25, 25, 31}, {26, 26, 4}};
    for (const auto& [first, last, number] : kRuns)
        for (int code = first; code <= last; ++code) numbers[code] = number + code - first;
    for (int code = 27; code < qm::console::kObjectiveCodes; ++code) numbers[code] = code + 121;
    return numbers;
}

}  // namespace

const std::array<int, qm::console::kObjectiveCodes> g_nControllerObjectiveCode = ControllerNumbers();

namespace qm::console {

// A result of 0 does not tell code 0 from a code out of range; callers that need the difference
// ask IsObjectiveCode first.
int ControllerObjectiveNumber(int code) { return IsObjectiveCode(code) ? g_nControllerObjectiveCode[code] : 0; }

}  // namespace qm::console
