#pragma once
// The allocations and frees made by the calling thread so far, through
// operator new and delete, which the program that links AllocationCount.cpp
// replaces for every thread and library it runs.
#include <cstdint>

namespace qm::test {

uint64_t AllocationsOfThisThread();

}  // namespace qm::test
