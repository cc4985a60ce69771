#pragma once
// The motorised accessories a composition can name, in list order: the
// Accessories page offers them and the System Name page lists the connected
// ones. Rows of one kind lie next to each other, so two chosen rows of one
// kind are always neighbours in a list.
#include "platform/base/Types.h"
#include "setupcontrol/core/SetupRecord.h"

struct AccessoryRow {
    int kind;          // EnumAccessory
    UINT textId;       // the list text
    const WCHAR* word;  // the composition's word; null for a mounted flag
};

inline constexpr int kAccessoryRowCount = 12;
extern const AccessoryRow kAccessoryRows[kAccessoryRowCount];

// The row stands in the composition: its mounted flag is set, or its word
// is the composition's word of its kind.
bool CompositionHolds(const SetupComposition& composition, const AccessoryRow& row);
