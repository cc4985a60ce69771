#pragma once
// Where the hand-over tests leave the stand-in console's script: a file in
// the system root the stand-in inherits. Not the environment: setting a
// variable while the test's SDK threads read theirs is a data race.
namespace qm::test {

inline constexpr const char* kStandInScriptFile = "standin-script.txt";

}  // namespace qm::test
