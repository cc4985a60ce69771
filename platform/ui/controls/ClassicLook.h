#pragma once
// The plain classic desktop look every control paints with: faces, edges,
// fields, labels (embossed when disabled), focus rectangles, marks, arrows
// and group frames. One place, so that the controls look alike.
#include <string>

#include "platform/ui/gdi/Gdi.h"

namespace qm::ui::look {

// Selects the control's font (the GUI font when it has none) for the
// object's life.
class FontScope {
public:
    FontScope(HDC dc, HFONT font);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

void Fill(HDC dc, const RECT& r, int sysColor);
// A one-pixel line in a system colour, its end point left out.
void Line(HDC dc, int x1, int y1, int x2, int y2, int sysColor);
void FillColor(HDC dc, const RECT& r, COLORREF color);

// A window's own border, drawn inside its client area as wide as
// FieldInset says: the sunken client edge of a bordered child (dialogs of
// the 3-D look give one to every bordered field), the plain frame of a
// bordered pop-up. Returns what is left inside.
RECT FieldBorder(HWND hwnd, HDC dc, RECT r);

// A raised push face (sunken when pushed), with the black frame of the
// default button. Returns the content rectangle, moved down-right by one
// when pushed.
RECT PushFace(HDC dc, RECT r, bool pushed, bool isDefault);

// A text in the DC's colours and background mode, or embossed grey when
// disabled. `format` takes DrawText's flags.
void Label(HDC dc, const std::u16string& text, RECT r, UINT format, bool enabled);

// The size DrawText gives the text on one line.
SIZE TextSize(HDC dc, const std::u16string& text, UINT format = 0);

void FocusFrame(HDC dc, RECT r);

// A scroll arrow button (DFCS_SCROLLUP...).
void ArrowButton(HDC dc, RECT r, UINT direction, bool pushed, bool enabled);

// A scroll bar in `r`: an arrow button at each end, the track between and
// the thumb on it (none when `thumb` is empty). `pushedArrow` is the arrow
// held down: 0 the first (up, left), 1 the second, -1 neither.
void ScrollBar(HDC dc, RECT r, bool vertical, RECT thumb, int pushedArrow, bool enabled);
// How long a scroll bar's arrow buttons are along a bar `length` long.
LONG ScrollArrowLength(LONG length);

// An etched frame with a caption cut into its top edge; the caption's
// background is filled with `background` (null: left as it is).
void GroupFrame(HDC dc, RECT r, const std::u16string& caption, HBRUSH background, bool enabled);

// A selection bar behind an item, in the highlight colours when the
// control has the focus (or always shows its selection), otherwise the
// face colour; sets the DC's text colour to match.
void SelectionBar(HDC dc, const RECT& r, bool active);

}  // namespace qm::ui::look
