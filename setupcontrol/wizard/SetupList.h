#pragma once
// The text lines of the Ending page: the whole set-up about to be sent, as
// the person checks it before pressing Send. Kept apart from the page so
// that the list is built from plain inputs.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/SetupRecord.h"

struct SetupListInput {
    const SetupRecord& setup;
    const CInfoData& info;
    int controllerType;
    BOOL passwordAccepted;
    BOOL simulation;
    BOOL nosepieceControl;
    BOOL lampSelectable;
};

struct SetupList {
    std::vector<std::u16string> lines;
    // The length of the longest line of the observation entries; 0 without one.
    std::size_t longestObservationLine = 0;
};

SetupList BuildSetupList(const SetupListInput& input);
