/*
 * Loads shared objects with dlopen and hands them out under Windows module handles. Load resolves
 * the name, finds or creates the record of that file, counts a reference and runs DllMain on the
 * first image load; FreeLibrary takes these steps back, and Unload closes the library once both
 * counts are 0. A module handle is made from its record's address, so FindByHandle looks it up in
 * the list before it is used. The list, the counts and the attached flags are shared between
 * threads under the loader lock. The program has a handle of its own but no record.
 */
#include "platform/base/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/LoadedModules.h"
#include "platform/base/Paths.h"
#include "platform/base/StringFunctions.h"
#include "platform/base/Utf.h"

namespace fs = std::filesystem;

namespace qm::modules {
namespace {

// One per module file; an image and a data-file load share the dlopen
// handle but count their references apart, as their HMODULEs differ.
struct Record {
    fs::path path;        // as found, absolute
    // Symbolic links are resolved here, so two names for one file share a record and DllMain does
    // not run twice.
    fs::path canonical;   // identity
    void* dl = nullptr;
    int imageRefs = 0;
    int dataRefs = 0;
    // Set before the attach call, and cleared before the detach call in FreeLibrary and
    // DetachAtExit, so that a nested load or free from inside DllMain does not call it again.
    bool attached = false;

    HMODULE Image() { return reinterpret_cast<HMODULE>(this); }
    // Windows marks data-file handles in the low bit; so do we.
    HMODULE Data() { return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(this) + 1); }
};

char g_programTag;

// The loader lock: held while a module is opened, attached or detached, as
// Windows holds it around DllMain. Re-entrant so a DllMain may load modules.
// Leaked, so that modules still loaded at exit can be detached.
struct Loader {
    std::recursive_mutex mutex;
    std::vector<Record*> records;   // in load order
    bool exitHandlerSet = false;
};

Loader& TheLoader() {
    static Loader* loader = new Loader;
    return *loader;
}

Record* FindByHandle(Loader& loader, HMODULE module, bool* isData) {
    // The handle is compared, not dereferenced, so a stale or foreign value finds nothing. The
    // counts matter as well: a data reference may keep the record while its image handle is
    // already dead. Callers hold the lock, and may use the record for as long as they do.
    for (Record* r : loader.records) {
        if (module == r->Image() && r->imageRefs > 0) {
            *isData = false;
            return r;
        }
        if (module == r->Data() && r->dataRefs > 0) {
            *isData = true;
            return r;
        }
    }
    return nullptr;
}

void* SymbolOf(const Record& record, const char* name) {
    void* symbol = dlsym(record.dl, name);
    if (!symbol) return nullptr;
    // dlsym also searches the libraries the module uses; GetProcAddress
    // answers only for the module's own exports.
    Dl_info info;
    // dladdr tells which file the symbol came from. Asking a module for malloc would find the C
    // library's, which is refused here. Files are compared rather than path texts, as the two may
    // spell one file differently.
    if (!dladdr(symbol, &info) || !info.dli_fname) return nullptr;
    std::error_code ec;
    return fs::equivalent(info.dli_fname, record.canonical, ec) ? symbol : nullptr;
}

bool CallDllMain(Record& record, DWORD reason, LPVOID reserved) {
    auto entry = reinterpret_cast<DllMainProc>(SymbolOf(record, "DllMain"));
    return !entry || entry(record.Image(), reason, reserved) != FALSE;
}

void Unload(Loader& loader, Record* record) {
    dlclose(record->dl);
    std::erase(loader.records, record);
    delete record;
}

// Modules still loaded at exit are detached with a non-null reserved
// argument, last loaded first, as on Windows.
void DetachAtExit() {
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    // A DllMain may free other modules meanwhile: walk a copy, and skip
    // records that are gone.
    std::vector<Record*> snapshot = loader.records;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        Record* r = *it;
        if (std::find(loader.records.begin(), loader.records.end(), r) == loader.records.end()) continue;
        if (r->attached) {
            r->attached = false;
            CallDllMain(*r, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
        }
    }
}

bool IsBareName(const std::string& name) { return name.find_first_of("/\\:") == std::string::npos; }

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && _stricmp(text.c_str() + text.size() - n, suffix) == 0;
}

// The file names a module name may have on disk: the name itself, and the
// shared object for a ".dll" or ".ocx" (a module of controls) name or a name
// without an extension.
std::vector<std::string> FileNames(const std::string& fileName) {
    // The order is the order of preference: "Tool.dll" gives "Tool.dll", then "Tool.so"; "tool"
    // gives "tool", then "tool.so"; "tool.v2" gives just itself.
    std::vector<std::string> names{fileName};
    if (EndsWithNoCase(fileName, ".dll") || EndsWithNoCase(fileName, ".ocx"))
        names.push_back(fileName.substr(0, fileName.size() - 4) + ".so");
    else if (fileName.find('.') == std::string::npos) names.push_back(fileName + ".so");
    return names;
}

// A file in `dir` whose name matches without case.
std::optional<fs::path> FindInFolder(const fs::path& dir, const std::string& fileName) {
    std::error_code ec;
    // An exact match wins over a file that differs in case. Without one the folder is read, and
    // the first match in directory order is taken. A folder that cannot be opened gives no result.
    if (fs::is_regular_file(dir / fileName, ec)) return dir / fileName;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string candidate = entry.path().filename().string();
        if (_stricmp(candidate.c_str(), fileName.c_str()) == 0 && entry.is_regular_file(ec)) return entry.path();
    }
    return std::nullopt;
}

template <typename Char>
DWORD CopyPath(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
    if (size == 0 || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() + 1 > size) {
        size_t n = qm::utf::CharBoundary(std::basic_string_view<Char>(text), size - 1);
        std::memcpy(buffer, text.data(), n * sizeof(Char));
        buffer[n] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        // Success returns at most size - 1, so a result equal to size means the path was cut. Ten
        // characters fit in a size of 11; a size of 10 returns 10 with the error set.
        return size;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
    buffer[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

std::optional<fs::path> ModulePathOf(HMODULE module) {
    if (!module || IsProgram(module)) return ProgramPath();
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    bool isData = false;
    if (Record* r = FindByHandle(loader, module, &isData)) return r->path;
    return std::nullopt;
}

HMODULE Load(const char* fileName, DWORD flags) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = ERROR_MOD_NOT_FOUND;
    auto path = FindModuleFile(fileName, &error);
    if (!path) {
        SetLastError(error);
        return nullptr;
    }
    std::error_code ec;
    fs::path canonical = fs::canonical(*path, ec);
    if (ec) canonical = *path;
    // The program gets no record and no reference, which matches FreeLibrary, where its handle
    // changes nothing.
    if (fs::equivalent(canonical, ProgramPath(), ec)) return ProgramHandle();

    bool asData = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                            LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    Loader& loader = TheLoader();
    // Held from the search to the end of the attach. Otherwise two threads loading one file could
    // both miss it and create two records, or one could get the handle before DllMain has
    // finished.
    std::lock_guard lock(loader.mutex);
    Record* record = nullptr;
    for (Record* r : loader.records)
        if (r->canonical == canonical) record = r;
    if (!record) {
        // RTLD_NOW makes unresolved functions fail here instead of at a later call, and RTLD_LOCAL
        // keeps the module's symbols out of the lookups of others. Data-file loads come through
        // here too, so the library's static constructors run for them even though DllMain does
        // not.
        void* dl = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl) {
            const char* why = dlerror();
            OutputDebugStringA(("LoadLibrary: " + path->string() + ": " + (why ? why : "") + "\n").c_str());
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        record = new Record{*path, canonical, dl};
        loader.records.push_back(record);
    }
    if (asData) {
        ++record->dataRefs;
        return record->Data();
    }
    // Counted before DllMain runs, so that the module's own handle is already valid inside it, for
    // example for GetModuleFileName.
    ++record->imageRefs;
    if (!record->attached) {
        record->attached = true;
        if (!loader.exitHandlerSet) {
            loader.exitHandlerSet = true;
            std::atexit(DetachAtExit);
        }
        if (!CallDllMain(*record, DLL_PROCESS_ATTACH, nullptr)) {
            // A refused attach is followed by a detach, then the module goes.
            CallDllMain(*record, DLL_PROCESS_DETACH, nullptr);
            record->attached = false;
            if (--record->imageRefs == 0 && record->dataRefs == 0) Unload(loader, record);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return record->Image();
}

bool NameMatches(const std::string& wanted, const fs::path& path) {
    std::error_code ec;
    if (!IsBareName(wanted)) {
        DWORD error = 0;
        auto host = qm::HostPath(wanted, &error);
        return host && fs::equivalent(*host, path, ec);
    }
    std::string have = path.filename().string();
    // For a bare name the folder is ignored and the alternatives are tried: "tool", "Tool.dll" and
    // "TOOL.OCX" all match a loaded tool.so.
    for (const std::string& name : FileNames(wanted))
        if (_stricmp(name.c_str(), have.c_str()) == 0) return true;
    return false;
}

HMODULE Handle(const char* name) {
    if (!name) return ProgramHandle();
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    for (Record* r : loader.records)
        if (r->imageRefs > 0 && NameMatches(name, r->path)) return r->Image();
    if (NameMatches(name, ProgramPath())) return ProgramHandle();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

}  // namespace

HMODULE ProgramHandle() { return reinterpret_cast<HMODULE>(&g_programTag); }
bool IsProgram(HMODULE module) { return module == ProgramHandle(); }

const fs::path& ProgramPath() {
    static const fs::path path = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : exe;
    }();
    return path;
}

void* OwnSymbol(HMODULE module, const char* name) {
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    bool isData = false;
    // Unlike GetProcAddress, this answers for data-file handles too. The program's handle has no
    // record and gives null.
    Record* r = FindByHandle(loader, module, &isData);
    return r ? SymbolOf(*r, name) : nullptr;
}

std::optional<fs::path> FindModuleFile(const std::string& name, DWORD* error) {
    std::error_code ec;
    if (IsBareName(name)) {
        // Beside the program only: never the current folder or a search path.
        for (const std::string& fileName : FileNames(name))
            if (auto found = FindInFolder(ProgramPath().parent_path(), fileName)) return found;
        *error = ERROR_MOD_NOT_FOUND;
        return std::nullopt;
    }
    auto host = qm::HostPath(name, error);
    if (!host) return std::nullopt;
    for (const std::string& fileName : FileNames(host->filename().string())) {
        fs::path candidate = host->parent_path() / fileName;
        // Made absolute so that the path kept in the record stays right when the current folder
        // changes.
        if (fs::is_regular_file(candidate, ec)) return fs::absolute(candidate, ec).lexically_normal();
    }
    *error = ERROR_MOD_NOT_FOUND;
    return std::nullopt;
}

}  // namespace qm::modules

using namespace qm::modules;

HMODULE LoadLibraryA(LPCSTR fileName) { return Load(fileName, 0); }
HMODULE LoadLibraryW(LPCWSTR fileName) {
    return fileName ? Load(qm::ToUtf8(fileName).c_str(), 0) : Load(nullptr, 0);
}
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE, DWORD flags) { return Load(fileName, flags); }
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
    return fileName ? Load(qm::ToUtf8(fileName).c_str(), flags) : Load(nullptr, flags);
}

BOOL FreeLibrary(HMODULE module) {
    if (IsProgram(module)) return TRUE;
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    bool isData = false;
    Record* r = FindByHandle(loader, module, &isData);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (isData) {
        --r->dataRefs;
    } else if (--r->imageRefs == 0 && r->attached) {
        r->attached = false;
        CallDllMain(*r, DLL_PROCESS_DETACH, nullptr);
    }
    // With one image and one data reference, freeing the image detaches the module, but the
    // library stays open until the data handle is freed too. The counts are read after DllMain,
    // which may have loaded the module again.
    if (r->imageRefs == 0 && r->dataRefs == 0) Unload(loader, r);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {  // by ordinal: modules here have none
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = nullptr;
    if (!module || IsProgram(module)) {
        // Searches the program and the libraries it was started with, so unlike a module's lookup
        // the result may come from a library. Modules opened by Load are left out, being
        // RTLD_LOCAL.
        symbol = dlsym(RTLD_DEFAULT, procName);
    } else {
        Loader& loader = TheLoader();
        std::lock_guard lock(loader.mutex);
        bool isData = false;
        Record* r = FindByHandle(loader, module, &isData);
        if (!r || isData) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        symbol = SymbolOf(*r, procName);
    }
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) { return Handle(moduleName); }
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    return moduleName ? Handle(qm::ToUtf8(moduleName).c_str()) : Handle(nullptr);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    auto path = ModulePathOf(module);
    if (!path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return CopyPath(path->string(), fileName, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    auto path = ModulePathOf(module);
    if (!path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // Converted before the length check, so size and the result count UTF-16 units here and bytes
    // in the narrow version.
    return CopyPath(qm::ToUtf16(path->string()), fileName, size);
}

// DllMain is called for process attach and detach alone, so there are no thread calls to turn off.
BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }
