#include "setupcontrol/wizard/ArrowButton.h"

namespace {

// One chevron with its tip at (x, y) and arms of length `arm`; `down` > 0
// draws the arms below the tip (a chevron pointing up). LineTo leaves each
// end point unpainted.
void Chevron(CDC& dc, int x, int y, int arm, int down) {
    dc.MoveTo(x, y);
    dc.LineTo(x - arm, y + down * arm);
    dc.MoveTo(x, y);
    dc.LineTo(x + arm, y + down * arm);
}

}  // namespace

void CArrowButton::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item == nullptr) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (dc == nullptr) return;
    CRect rect(item->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));

    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const int p = pressed ? 1 : 0;
    if (pressed) {
        dc->Draw3dRect(&rect, RGB(0, 0, 0), RGB(0, 0, 0));
        rect.DeflateRect(1, 1);
        dc->Draw3dRect(&rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        rect.DeflateRect(1, 1);
        dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
    }

    const bool grey = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    CPen pen(PS_SOLID, 1, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    CPen* old = dc->SelectObject(&pen);

    // The item rectangle starts at 0, so the tip's x is the middle column
    // (one further right when pressed).
    const int height = rect.bottom - rect.top;
    const int half = (rect.right - rect.left) / 2;
    const int arm = half - 1;
    const int x = half + p + 1;
    switch (m_nType) {
        case 0: Chevron(*dc, x, height / 4 + p + 1, arm, 1); break;
        case 1: {
            const int y = height / 8 + p + 1;
            Chevron(*dc, x, y, arm, 1);
            Chevron(*dc, x, y + arm - 3, arm, 1);
            break;
        }
        case 2: Chevron(*dc, x, height - height / 4 + p - 1, arm, -1); break;
        case 3: {
            const int y = height - height / 8 + p - 1;
            Chevron(*dc, x, y, arm, -1);
            Chevron(*dc, x, y - arm + 3, arm, -1);
            break;
        }
        default: break;
    }
    dc->SelectObject(old);
}
