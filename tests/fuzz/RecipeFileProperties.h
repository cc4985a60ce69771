#pragma once
// What must hold for the recipe parameter file, whatever a file holds and
// whatever the unit answers: the download takes only values it may send,
// and a file an upload completes is one the download takes, with the values
// the unit answered. Shared by the fuzz target and the tests that replay its
// saved inputs and generate their own.
//
// An input is a file as it was before an upload, then optionally a zero
// byte and the unit's answers to "rPRR", one line per block from block 0
// ("<n>:<values>"); a block without a line is answered with zeros.
#include <string>
#include <string_view>

namespace qm::fuzz {

// Empty when every property holds; otherwise the one that broke. `completed`
// tells whether the upload went through all blocks.
std::string CheckRecipeFile(std::string_view bytes, bool* completed = nullptr);

}  // namespace qm::fuzz
