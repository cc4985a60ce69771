// A module with one export and neither DllMain nor resources.
#include "platform/base/Types.h"

QM_EXPORT int PlainModuleAnswer() { return 42; }
