/*
 * Keeps a process-wide list of resource tables, each with the object file it lies in, and looks up
 * dialogs and images in them. Registration objects add and remove entries under the registry's
 * mutex. FindResources searches that list for the program's table, but asks any other module
 * through its exported function. FindDialog and FindImage start from the table it returns and pick
 * an entry by id.
 */
#include <dlfcn.h>
#include <sys/auxv.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/base/LoadedModules.h"
#include "platform/base/ResourceLookup.h"
#include "platform/base/Resources.h"
#include "platform/base/kernel/ForkLocks.h"

namespace qm::res {
namespace {

struct Registered {
    // Not owned; the table has to outlive its Registration.
    const ModuleResources* resources;
    const void* objectBase;   // the program or module file that holds the table
};

// Leaked, so registrations undone by static destructors find it.
struct Registry {
    std::mutex mutex;
    std::vector<Registered> entries;
};

Registry& TheRegistry() {
    // Being local to the function, the registry is made on first use, even when a static
    // Registration in another source file is constructed before g_registryMade.
    static Registry* registry = [] {
        auto* r = new Registry;
        forklocks::Register(forklocks::Rank::Resources, r->mutex);
        return r;
    }();
    return *registry;
}

// Made when the library is loaded: a child of fork() must not find it half made.
[[maybe_unused]] const bool g_registryMade = (TheRegistry(), true);

const void* ObjectBase(const void* address) {
    Dl_info info;
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

// The program's entry point lies in the program's own file.
const void* ProgramBase() {
    static const void* base = ObjectBase(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
    return base;
}

}  // namespace

Registration::Registration(const ModuleResources* resources) : m_resources(resources) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.entries.push_back({resources, ObjectBase(resources)});
}

Registration::~Registration() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto& entries = registry.entries;
    auto it = std::find_if(entries.rbegin(), entries.rend(),
                           [this](const Registered& r) { return r.resources == m_resources; });
    // A reverse iterator's base() is one element further on, so the step comes first: for the last
    // of three entries, it.base() is end() and std::next(it).base() is that entry.
    if (it != entries.rend()) entries.erase(std::next(it).base());
}

const ModuleResources* FindResources(HMODULE module) {
    if (!module || modules::IsProgram(module)) {
        // The latest registration in the program's file holds.
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        // Without the null test, two failed dladdr lookups would compare equal and pass some other
        // file's table off as the program's. The lock covers the search, not later use of the
        // table.
        for (auto it = registry.entries.rbegin(); it != registry.entries.rend(); ++it)
            if (it->objectBase && it->objectBase == ProgramBase()) return it->resources;
        return nullptr;
    }
    auto proc = reinterpret_cast<ResourcesProc>(modules::OwnSymbol(module, kResourcesExport));
    return proc ? proc() : nullptr;
}

}  // namespace qm::res

namespace qm::res {

const DialogTemplate* FindDialog(HMODULE module, UINT id) {
    const ModuleResources* resources = FindResources(module);
    if (!resources) return nullptr;
    const DialogTemplate* best = nullptr;
    int bestRank = 99;
    const LANGID preferred = GetUserDefaultUILanguage();
    for (const DialogTemplate& dialog : resources->dialogs) {
        if (dialog.id != id) continue;
        int rank = LanguageRank(dialog.language, preferred);
        // 99 is above any rank, so the first match is taken. The strict comparison keeps the
        // earlier of two equally ranked templates. With 0x0411 preferred, a 0x0409 template (rank
        // 3) gives way to a 0x0411 one (rank 0).
        if (rank < bestRank) {
            best = &dialog;
            bestRank = rank;
        }
    }
    return best;
}

const ImageResource* FindImage(HMODULE module, UINT id, ImageKind kind) {
    const ModuleResources* resources = FindResources(module);
    if (!resources) return nullptr;
    // Images carry no language here: the first entry with this id and kind wins.
    for (const ImageResource& image : resources->images)
        if (image.id == id && image.kind == kind) return &image;
    return nullptr;
}

}  // namespace qm::res
