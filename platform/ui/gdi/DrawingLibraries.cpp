#include "platform/ui/gdi/DrawingLibraries.h"

namespace qm::gdi {

LazyLibrary& DrawingLibraries() {
    // Never destroyed: windows may be drawn and fonts freed during exit.
    static LazyLibrary* libraries = new LazyLibrary("libpangocairo-1.0.so.0");
    return *libraries;
}

}  // namespace qm::gdi
