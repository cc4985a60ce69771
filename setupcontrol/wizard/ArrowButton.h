#pragma once
// A push button that shows a single or a double chevron, up or down, in
// place of a caption: the Control page's focus-step buttons. It clicks as
// any push button; only its painting is its own, so its dialog item must be
// owner-drawn.
#include "platform/mfc/Mfc.h"

class CArrowButton : public CButton {
public:
    CArrowButton() = default;

    // 0 single up, 1 double up, 2 single down, 3 double down; any other
    // value paints the button without a glyph. Set before the first paint.
    int m_nType = 0;

    // Paints the whole button: no caption, no focus rectangle.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
};
