// What registering the SDK module costs as the registry grows: one
// DllRegisterServer of OrvekQm on a registry that already holds 0, 300 KB
// and 1.2 MB of other keys. It must grow at most linearly with what is
// there, and stay well under a second on an empty registry.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchMain.h"
#include "platform/base/Module.h"
#include "platform/base/RegistryStore.h"
#include "platform/base/Windows.h"
#include "platform/com/ComRuntime.h"

namespace {

namespace fs = std::filesystem;

// Other programs' keys, until the store file holds about `bytes`; written
// in batches of one transaction each.
void FillRegistry(std::size_t bytes) {
    fs::remove(qm::registry::StoreFile());
    const std::string value(64, 'v');
    std::error_code ec;
    for (int n = 0; bytes > 0 && !(fs::exists(qm::registry::StoreFile()) &&
                                   fs::file_size(qm::registry::StoreFile(), ec) >= bytes);) {
        qm::registry::StoreTransaction transaction;
        for (int end = n + 200; n < end; ++n) {
            HKEY key = nullptr;
            std::string sub = "SOFTWARE\\Filler\\Program" + std::to_string(n / 20) + "\\Key" + std::to_string(n);
            if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                return;
            RegSetValueExA(key, "Data", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
            RegCloseKey(key);
        }
        if (transaction.Commit() != ERROR_SUCCESS) return;
    }
}

void BM_RegisterSdk(benchmark::State& state) {
    const auto existing = static_cast<std::size_t>(state.range(0)) * 1024;
    FillRegistry(existing);
    std::error_code ec;
    const auto before = existing ? fs::file_size(qm::registry::StoreFile(), ec) : 0;
    HMODULE module = LoadLibraryA("OrvekQm");
    auto registerServer = module ? GetProcAddressAs<HRESULT (*)()>(module, "DllRegisterServer") : nullptr;
    if (registerServer == nullptr) {
        state.SkipWithError("the OrvekQm module cannot be loaded");
        return;
    }
    for (auto _ : state) {
        if (registerServer() != S_OK) {
            state.SkipWithError("DllRegisterServer failed");
            break;
        }
    }
    state.counters["existing_kb"] = static_cast<double>(before) / 1024.0;
    state.counters["store_kb"] = static_cast<double>(fs::file_size(qm::registry::StoreFile(), ec)) / 1024.0;
    FreeLibrary(module);
}
BENCHMARK(BM_RegisterSdk)->Arg(0)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qm::bench::RunInOwnRoot(argc, argv, "0"); }
