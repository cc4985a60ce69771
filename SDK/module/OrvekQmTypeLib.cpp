// The module's type library: known to the process while the module is
// loaded; registration writes it under the module's path.
#include "SDK/core/OrvekQmTypeLibInfo.h"
#include "platform/com/TypeLib.h"

namespace {

// The library tables are constants, so building from them during the
// module's static initialisation is safe.
qm::TypeLibrary g_typeLib(qm::sdk::OrvekQmTypeLibInfo());

}  // namespace
