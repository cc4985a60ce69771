#pragma once
// What must hold for any password in any form the console, a client or the
// unit may send or echo it: the log line written for it is the same whatever
// the password is, so no part of it can show. Shared by the fuzz target and
// the replay of its saved inputs.
#include <string>
#include <string_view>

namespace qm::fuzz {

// Empty when the property holds; otherwise what broke. The first bytes pick
// the log and the form of the command, the rest are a prefix and the password.
std::string CheckPasswordMask(std::string_view bytes);

}  // namespace qm::fuzz
