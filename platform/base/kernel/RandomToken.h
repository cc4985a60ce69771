#pragma once
// A token that tells one process's thing from another's: 64 random bits, or,
// with no entropy to be had, the pid, the time and a count.
#include <cstdint>

namespace qm::kernel {

uint64_t RandomToken();

}  // namespace qm::kernel
