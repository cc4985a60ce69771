#include "afconsole/pages/Tab02.h"

#include "afconsole/core/ObjectiveTables.h"

short Tab02::CodeToListIndex(int code) { return static_cast<short>(qm::console::DisplayPositionOfCode(code)); }
