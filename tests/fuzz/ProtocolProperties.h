#pragma once
// What must hold for any controller answer the protocol units read: the
// lamps' and the aperture stop's readings, the "rIFB" range answers, the
// turret range answers, the status line numbers and the DIC prism's step
// arithmetic. Shared by the fuzz target and the replay of its saved inputs.
#include <string>
#include <string_view>

namespace qm::fuzz {

// Empty when every property holds; otherwise the one that broke.
std::string CheckProtocolUnits(std::string_view answer);

}  // namespace qm::fuzz
