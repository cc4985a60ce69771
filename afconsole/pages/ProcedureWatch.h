#pragma once
// What the two progress windows share: whether a device procedure of
// theirs has ended since they last painted, and the percentage they show.
#include "afconsole/rules/StatusFields.h"
#include "platform/mfc/Mfc.h"

// True once a procedure in [first, last] ended: the device reports none
// now, and a paint saw it running or the status poller latched it (a
// procedure that started and ended between two paints). Takes the end, so
// it is reported once.
bool TakeProcedureEnd(StatusFields& status, int first, int last);

// What the progress windows keep of a procedure in [first, last] is
// dropped, for a run that ends without its end being seen: a later paint
// then takes no end of it for another run's.
void ForgetProcedureEnd(StatusFields& status, int first, int last);

// The device's recipe copy.
inline constexpr int kCopyProcedure = 11;

// "<percent>%" into the static `textId` of `window`, and the bar `barId` to it.
void ShowPercent(CWnd& window, UINT textId, UINT barId, int percent);
