#pragma once
// The simulator's element memory as the element and turret classes use it:
// the objective code per nosepiece position and the selected position, the
// four numbers per cassette position and the selected position, and the
// custom entries (names, objective code texts, compositions). The simulator
// answers reads with what the classes pre-fill from here and the classes
// store here what they would send. Every access goes through one lock, so
// clients on several threads see whole values.
#include <string>

#include "platform/base/Types.h"

namespace qm::sdk::simulated {

// Nosepiece positions 1 to 5; other positions read 0 and store nothing.
LONG ObjectiveCode(LONG position);
LONG SelectedObjectivePosition();
void SelectObjectivePosition(LONG position);
// Stores the code at the selected position.
void SetSelectedObjectiveCode(LONG code);

// Cassette positions 1 to 4: the four numbers the position read answers.
struct FilterBlockValues {
    LONG values[4] = {};
};
FilterBlockValues FilterBlockAt(LONG position);
void SelectFilterBlockPosition(LONG position);
// Stores the code (the first number) at the selected position.
void SetSelectedFilterBlockCode(LONG code);

// The custom entry tables, by element letter: 'I', 'U', 'M', 'V' names (10
// characters), 'O' names (20) and, with `codeText`, 'O' code texts (13).
// A letter without a table has none (Has... is false, reads are empty).
bool HasCustomText(char letter, bool codeText);
std::string CustomText(char letter, bool codeText, LONG slot);
// Cut to the table's width; slots outside 1 to 9 store nothing.
void StoreCustomText(char letter, bool codeText, LONG slot, const std::string& text);

// Custom filter-block compositions, slots 1 to 9: excitation, dichroic,
// barrier (wire parts 1, 2, 3).
LONG CustomCompositionPart(LONG slot, int wirePart);
void StoreCustomCompositionPart(LONG slot, int wirePart, LONG value);

}  // namespace qm::sdk::simulated
