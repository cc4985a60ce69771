/*
 * Opens a library on the first symbol lookup, once even when threads race, and aborts with a
 * message if the library or symbol is missing.
 */
#include "platform/base/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace qm {
namespace {

[[noreturn]] void Missing(const char* what, const char* name) {
    const char* why = dlerror();
    std::fprintf(stderr, "cannot load %s %s: %s\n", what, name, why ? why : "not found");
    std::abort();
}

}  // namespace

void* LazyLibrary::Symbol(const char* symbol) {
    std::call_once(m_loaded, [this] {
        m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) Missing("library", m_soname);
    });
    // Clears any older error, so Missing reports this lookup's.
    dlerror();
    void* address = dlsym(m_handle, symbol);
    if (!address) Missing("symbol", symbol);
    return address;
}

}  // namespace qm
