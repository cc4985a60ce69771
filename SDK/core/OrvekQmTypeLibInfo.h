#pragma once
// The ORVEKQMLib library as the module registers it and clients browse it:
// the dispatch descriptions of its interfaces with their flags and help
// strings, and its enumerations, records and classes, all built from the
// library tables (OrvekQmLibrary.h) and the member lists.
#include "platform/com/TypeLib.h"

namespace qm::sdk {

const TypeLibInfo& OrvekQmTypeLibInfo();

}  // namespace qm::sdk
