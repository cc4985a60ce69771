#pragma once
// What must hold for any line the console reads from the unit or the
// controller: matching and framing find the same head, every field the
// dispatcher reads is read without fault, an offset range is a range, and
// the line logged for it is one line without the password. Shared by the
// fuzz target and the replay of its saved inputs.
#include <string>
#include <string_view>

namespace qm::fuzz {

// Empty when every property holds; otherwise the one that broke.
std::string CheckConsoleReply(std::string_view line);

}  // namespace qm::fuzz
