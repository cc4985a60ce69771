/*
 * Holds the module handle in an atomic, so threads may set and read it concurrently.
 */
#include "SDK/core/SdkModule.h"

#include <atomic>

namespace {
std::atomic<HMODULE> g_module{nullptr};
}

HMODULE SdkModuleInstance() { return g_module.load(); }
void SetSdkModuleInstance(HMODULE module) { g_module.store(module); }
