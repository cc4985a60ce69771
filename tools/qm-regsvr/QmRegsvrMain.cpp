// qm-regsvr [/u] MODULE
// Loads an in-process server and calls its DllRegisterServer (or, with /u,
// DllUnregisterServer). Exits non-zero with a message when anything fails;
// --help prints the usage and exits 0.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/base/Errors.h"
#include "platform/base/Message.h"
#include "platform/base/Module.h"
#include "platform/base/RegistryStore.h"
#include "platform/com/ComRuntime.h"

namespace {

using RegisterProc = HRESULT (*)();

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: qm-regsvr [/u] MODULE\n"
                 "Registers the in-process server MODULE (a path to its .so) in the system root's\n"
                 "registry by calling its DllRegisterServer.\n"
                 "\n"
                 "  /u, -u       unregister instead (DllUnregisterServer)\n"
                 "  /?, -h, --help  show this text\n"
                 "\n"
                 "The system root is $QM_SYSTEM_ROOT, else ~/.local/share/orvek-qm.\n"
                 "Exit status: 0 done, 2 bad usage, 3 the module cannot be loaded, 4 it has no such\n"
                 "entry point, 5 the entry point failed.\n");
}

bool Is(const char* arg, std::initializer_list<const char*> spellings) {
    for (const char* s : spellings)
        if (std::strcmp(arg, s) == 0) return true;
    return false;
}

void PrintSystemMessage(DWORD code) {
    char text[512] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, text, sizeof text, nullptr) != 0) {
        std::fprintf(stderr, "  %s", text);
        if (text[0] != '\0' && text[std::strlen(text) - 1] != '\n') std::fprintf(stderr, "\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* module = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (Is(argv[i], {"--help", "-h", "/?", "-?", "/h", "/H"})) {
            PrintUsage(stdout);
            return 0;
        }
        if (Is(argv[i], {"/u", "/U", "-u"})) {
            unregister = true;
        } else if (argv[i][0] == '-' || module != nullptr) {
            // An unknown option is not taken for a module name.
            std::fprintf(stderr, "qm-regsvr: unexpected argument %s\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        } else {
            module = argv[i];
        }
    }
    if (module == nullptr) {
        PrintUsage(stderr);
        return 2;
    }

    // A relative path names a file from the current directory, as a shell
    // user means it; the loader alone would search its module folders.
    std::error_code ec;
    std::string path = std::filesystem::absolute(module, ec).string();
    if (ec) path = module;
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        DWORD error = GetLastError();
        std::fprintf(stderr, "qm-regsvr: cannot load %s (error %u)\n", module, static_cast<unsigned>(error));
        PrintSystemMessage(error);
        return 3;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto proc = GetProcAddressAs<RegisterProc>(handle, entry);
    if (proc == nullptr) {
        std::fprintf(stderr, "qm-regsvr: %s has no entry point %s\n", module, entry);
        FreeLibrary(handle);
        return 4;
    }
    HRESULT init = CoInitialize(nullptr);
    HRESULT hr = S_OK;
    {
        // Whatever the module writes reaches the registry as one step.
        qm::registry::StoreTransaction transaction;
        hr = proc();
        if (SUCCEEDED(hr)) {
            LONG rc = transaction.Commit();
            if (rc != ERROR_SUCCESS) hr = HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    FreeLibrary(handle);
    if (FAILED(hr)) {
        std::fprintf(stderr, "qm-regsvr: %s in %s failed (0x%08X)\n", entry, module, static_cast<unsigned>(hr));
        PrintSystemMessage(static_cast<DWORD>(hr));
        return 5;
    }
    std::printf("qm-regsvr: %s in %s succeeded.\n", entry, module);
    return 0;
}
