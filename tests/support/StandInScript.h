#pragma once
// What the hand-over tests and the stand-in console share: where the test
// leaves the script (a file in the system root the stand-in inherits; not
// the environment: setting a variable while the test's SDK threads read
// theirs is a data race), its steps, and the named events of each step.
// One event per step, each way, so that two steps never merge into one
// signal.
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace qm::test {

inline constexpr const char* kStandInScriptFile = "standin-script.txt";

// The script's words, separated by ','.
inline std::vector<std::string> StandInSteps(const std::string& script) {
    std::vector<std::string> steps;
    std::istringstream words(script);
    for (std::string word; std::getline(words, word, ',');) steps.push_back(word);
    return steps;
}

// Set by the stand-in once step `index` is done (manual reset).
inline std::u16string StandInDoneEvent(size_t index) {
    const std::string name = "QM_STANDIN_DONE_" + std::to_string(index);
    return std::u16string(name.begin(), name.end());
}

// Set by the test to let the stand-in past its wait at step `index` (manual reset).
inline std::u16string StandInGoEvent(size_t index) {
    const std::string name = "QM_STANDIN_GO_" + std::to_string(index);
    return std::u16string(name.begin(), name.end());
}

}  // namespace qm::test
