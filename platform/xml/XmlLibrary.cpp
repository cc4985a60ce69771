#include "platform/xml/XmlLibrary.h"

namespace qm::xml {

LazyLibrary& XmlLibrary() {
    // Never destroyed: documents may be freed during exit.
    static LazyLibrary* library = new LazyLibrary("libxml2.so.2");
    return *library;
}

}  // namespace qm::xml
