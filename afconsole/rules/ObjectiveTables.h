#pragma once
// The objective catalogue of the autofocus unit: texts per objective code
// (0 = nothing mounted, 1-60 objectives) and the order the registration
// lists show them in. Built before the program's initialisation runs and
// never changed.
#include <array>
#include <string>

namespace qm::console {

inline constexpr int kObjectiveCodes = 61;

}  // namespace qm::console

using ObjectiveTable = std::array<std::string, qm::console::kObjectiveCodes>;

// By objective code: full name, magnification as decimal text, short label
// (kind and magnification, shared across series and observation types).
extern const ObjectiveTable g_strObjectiveName;
extern const ObjectiveTable g_strObjectiveMag;
extern const ObjectiveTable g_strObjectiveLabel;
// By display position: the full names in the order the lists show them.
extern const ObjectiveTable g_strObjectiveNameDisplay;
// By objective code: the controller's number for it (0 for code 0).
extern const std::array<int, qm::console::kObjectiveCodes> g_nControllerObjectiveCode;

namespace qm::console {

// The code shown at a display position, and its inverse. Codes and positions
// are 0-60; outside that both give the value back unchanged.
int ObjectiveCodeAtPosition(int position);
int DisplayPositionOfCode(int code);

bool IsObjectiveCode(int code);
// What a reply's code reads as: the table's text for 0-60; a code the unit
// should never send reads "Unknown (n)" and "?" rather than indexing past
// the tables.
std::string ObjectiveNameOf(int code);
std::string ObjectiveLabelOf(int code);

// The number under which the controller registers an objective code
// ("cOIS"): 0 for 0; a code outside 0-60 has none and gives 0.
int ControllerObjectiveNumber(int code);

}  // namespace qm::console
