#pragma once
// A system library loaded at its first use instead of at program start.
// The drawing and XML libraries with everything they need come to some
// forty libraries, whose loading and relocation cost every process several
// milliseconds; most processes (a short test, a headless tool) never draw
// or read XML.
//
// A library's calls go through QM_LAZY_FUNCTION, which yields the library's
// own function (of the declared type) and looks it up once. A library that
// cannot be loaded ends the program with a message, as the dynamic loader
// would have at its start.
#include <atomic>
#include <mutex>

namespace qm {

class LazyLibrary {
public:
    // `soname` as the loader finds it ("libcairo.so.2"); the symbols of the
    // libraries it depends on are found through it too.
    explicit LazyLibrary(const char* soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of `symbol` (a function or a variable).
    void* Symbol(const char* symbol);

private:
    const char* m_soname;
    std::once_flag m_loaded;
    void* m_handle = nullptr;
};

}  // namespace qm

// `library`'s function `name`, with the type of its declaration. Each use
// site keeps the address it looked up.
#define QM_LAZY_FUNCTION(library, name)                                                         \
    ([&]() {                                                                                    \
        static const auto function = reinterpret_cast<decltype(&::name)>((library).Symbol(#name)); \
        return function;                                                                        \
    }())
