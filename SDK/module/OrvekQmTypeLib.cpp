// The module's type library: known to the process while the module is
// loaded; registration writes it under the module's path.
#include "SDK/core/OrvekQmDispatch.h"
#include "SDK/core/OrvekQmGuids.h"
#include "platform/com/TypeLib.h"

namespace {

qm::TypeLibrary g_typeLib({LIBID_ORVEKQMLib, 1, 0, u"ORVEKQMLib",
                           u"Orvek QM Series Microscope Control 1.0 Type Library", qm::sdk::kOrvekQmDispatchInfos});

}  // namespace
