#pragma once
// What must hold for the recipe parameter file, whatever a file holds and
// whatever the unit answers: the download takes only values it may send,
// an upload writes no block it refuses, and every block an upload keeps is
// one the download takes back with the values the unit answered (so a file
// an upload completes is one the download takes). Shared by the fuzz target
// and the tests that replay its saved inputs and generate their own.
//
// An input is a file as it was before an upload, then optionally a zero
// byte and the unit's answers as the upload reads them, one line
// "<block>:<values>" per answer; the upload stops at the first it refuses.
#include <string>
#include <string_view>

namespace qm::fuzz {

// Empty when every property holds; otherwise the one that broke. `completed`
// tells whether the upload kept every block.
std::string CheckRecipeFile(std::string_view bytes, bool* completed = nullptr);

}  // namespace qm::fuzz
