#pragma once
// What the window core asks of the drawing layer (platform/ui/gdi defines
// these): the DC BeginPaint hands out, and the default background and control
// colours. Kept to these few calls so the core knows nothing of surfaces.
#include "platform/ui/UiConstants.h"
#include "platform/ui/UiTypes.h"

namespace qm::ui {

// A DC on the window clipped to `update` (client coordinates); null when the
// window is gone.
HDC CreatePaintDc(HWND hwnd, const RECT& update);
void ReleasePaintDc(HDC hdc);
// DefWindowProc's WM_ERASEBKGND: fills with the class background; false when
// the class has none.
bool EraseBackground(HWND hwnd, HDC hdc);
// DefWindowProc's WM_CTLCOLOR*: sets the DC's colours for a control and
// returns the brush to paint its background with.
HBRUSH DefaultControlColor(UINT message, HDC hdc);

}  // namespace qm::ui
