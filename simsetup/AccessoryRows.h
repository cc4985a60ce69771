#pragma once
// The rows the tool shows for each controller type: a label, the digit
// position of the accessory string it sets, and its choices with their
// digits.
#include <span>

#include "platform/base/Types.h"

struct AccessoryChoice {
    const WCHAR* text;
    WCHAR digit;
};

struct AccessoryRow {
    const WCHAR* label;
    int position;
    std::span<const AccessoryChoice> choices;
};

inline constexpr int kMaxAccessoryRows = 7;

// The rows of a controller type, in order; none for an unknown type.
std::span<const AccessoryRow> AccessoryRowsOf(int type);

// The entry a row selects for a digit: for an "Unmounted"/"Mounted" row
// entry 1 exactly for '1'; otherwise the first entry with that digit, else 0.
int ChoiceForDigit(const AccessoryRow& row, WCHAR digit);

// Types 1, 2 and 4 store EPI and DIA both "Internal" as the lamp house
// choice (digit 1 of EPI becomes 2).
void ApplyLampHouseRule(int type, WCHAR* accessoryString);

// The device list: type numbers and their texts, in list order.
struct ControllerTypeName {
    int type;
    const WCHAR* text;
};
std::span<const ControllerTypeName> ControllerTypeNames();
