// Stands in for the set-up executor's recording of a position until the
// executor itself is linked; the focus steps call it.
#include "afconsole/pages/CSetup.h"

void CSetup::ReserveCurrentPosition() {}
