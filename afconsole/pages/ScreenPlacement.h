#pragma once
// Where the console puts its windows on the screen: a window it places or
// widens stays on the screen, where a person can reach its buttons.
#include "platform/mfc/Wnd.h"

namespace qm::console {

// The left edge for a window `width` wide now at `left`: moved left as far
// as its right edge needs and right when its left edge is off; one wider
// than the screen keeps its right edge on it.
LONG LeftOnScreen(LONG left, LONG width);

// Centres the window on the screen, whatever window owns it.
void CenterOnScreen(CWnd& window);

}  // namespace qm::console
