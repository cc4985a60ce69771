#pragma once
// Window and thread timers on the platform clock (QM_TIME_SCALE, the manual
// test clock). Only the owning thread sets or kills a window's timers.
// WM_TIMER comes last in retrieval order and once per due timer, however many
// periods passed; with a TIMERPROC, DispatchMessage calls the procedure.
#include "platform/ui/UiTypes.h"

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
