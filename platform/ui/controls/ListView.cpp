// The list view in report view: columns, items with sub-items, selection
// and focus states, grid lines and full-row selection. A click selects its
// row (LVN_ITEMCHANGED) and then reports NM_CLICK; outside every row it
// clears the selection and both carry item -1. State set by messages is
// silent.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

// Draws a report-style list and answers the list view messages out of one ListViewState per
// window. ListViewProc takes every message; painting, hit testing and item rectangles first run
// Content, which lays out the scroll bars and clamps the view, so Top and Left are current only
// after it. User input finds its row with RowAt, then changes bits through ClearSelection and
// SetState with notify on, which tells the parent; messages that set state use the same helpers
// with notify off. Selection and focus live as bits in each row, so they travel with the row when
// others are inserted or deleted.
struct Column {
    std::u16string m_text;
    int m_width = 0;
    int m_format = LVCFMT_LEFT;
};

// m_texts can be shorter than the column list: a new row holds at most its own text, TextAt
// lengthens it on demand, and painting takes a missing entry as empty. m_state holds LVIS_ bits.
struct Row {
    std::vector<std::u16string> m_texts;  // one per column, the item's own text first
    UINT m_state = 0;
    LPARAM m_param = 0;
};

struct ListViewState : WindowData {
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    // LVS_EX_ bits, kept apart from the window style; the code acts on LVS_EX_FULLROWSELECT and
    // LVS_EX_GRIDLINES.
    DWORD m_extended = 0;
    bool m_focused = false;
    bool m_clickPending = false;  // a press that its release turns into NM_CLICK
    HFONT m_font = nullptr;
    ScrollBars m_bars;  // and where the view is: the top row, pixels scrolled across
};

using Bar = ScrollBars::Bar;

int Top(const ListViewState& s) { return s.m_bars.Position(ScrollBars::kVertical); }
int Left(const ListViewState& s) { return s.m_bars.Position(ScrollBars::kHorizontal); }

// Yields 0 without a header, so callers can add or subtract it unconditionally. PaintHeader uses
// the same LineHeight() + 4 and the two must stay equal, or the rows would overlap the header or
// leave a gap.
LONG HeaderHeight(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : LineHeight() + 4; }
// The extra pixel is the row's last one, where the horizontal grid line is drawn.
LONG RowHeight() { return LineHeight() + 1; }
LONG RowsWidth(const ListViewState& s) {
    LONG width = 0;
    for (const auto& c : s.m_columns) width += c.m_width;
    return width;
}

// Lays the bars out for the list as it is now (a list view scrolls unless
// it says LVS_NOSCROLL) and returns the area under them, the header's and
// the rows'; the view stays within the rows and the columns.
RECT Content(HWND hwnd, ListViewState& s) {
    RECT inner = ClientRectOf(hwnd);
    const LONG inset = FieldInset(hwnd);
    InflateRect(&inner, -inset, -inset);
    const DWORD bars = (StyleOf(hwnd) & LVS_NOSCROLL) ? 0 : WS_VSCROLL | WS_HSCROLL;
    const LONG header = HeaderHeight(hwnd);
    const auto rows = static_cast<LONG>(s.m_rows.size());
    // The callback says whether a bar is needed for a given area. With rows 17 high, a header of
    // 20 and an area 300 high, 20 rows need 340 against the 280 left, so the vertical bar is
    // wanted.
    const RECT area = s.m_bars.LayOut(bars, inner, false, [&](const RECT& a, Bar bar) {
        return bar == ScrollBars::kVertical ? rows * RowHeight() > a.bottom - a.top - header
                                            : RowsWidth(s) > a.right - a.left;
    });
    ScrollAxis& down = s.m_bars.Axis(ScrollBars::kVertical);
    down.m_count = rows;
    // Only whole rows count: 280 pixels with rows of 17 give a page of 16. The minimum of 1 keeps
    // the page positive when the window is hardly taller than its header.
    down.m_page = std::max<int>((area.bottom - area.top - header) / RowHeight(), 1);
    ScrollAxis& across = s.m_bars.Axis(ScrollBars::kHorizontal);
    // Across, the unit is a pixel and not a column, so the page is the area's width and a line
    // step is set to an average character.
    across.m_count = RowsWidth(s);
    across.m_page = std::max<int>(area.right - area.left, 1);
    across.m_line = AverageCharWidth();
    // Deleting rows or enlarging the window can leave the old position past the end; clamping here
    // pulls the view back the next time anything asks for the layout.
    if (bars) {
        down.m_pos = down.Clamp(down.m_pos);
        across.m_pos = across.Clamp(across.m_pos);
    }
    return area;
}

void EnsureVisible(HWND hwnd, ListViewState& s, int row) {
    if (row < 0 || (StyleOf(hwnd) & LVS_NOSCROLL)) return;
    // The layout comes first so that the axis has the present row count and page size when Show
    // works out the scroll.
    Content(hwnd, s);
    s.m_bars.Show(hwnd, ScrollBars::kVertical, row);
}

// ---- Look.
constexpr LONG kCellPadding = 6;

UINT CellFormat(int format) {
    // The low two bits of an LVCFMT_ value hold the alignment; masking with 3 keeps other format
    // flags from upsetting the comparison. DT_NOPREFIX below draws an ampersand in a text as it
    // is.
    const UINT align = (format & 3) == LVCFMT_RIGHT ? DT_RIGHT : (format & 3) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    return align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
}

void PaintHeader(HDC dc, const ListViewState& s, const RECT& inner, bool enabled) {
    RECT bar{inner.left, inner.top, inner.right, inner.top + LineHeight() + 4};
    // Starting at the scrolled position keeps the header cells above their columns when the view
    // moves sideways.
    LONG left = inner.left - Left(s);
    for (const Column& column : s.m_columns) {
        RECT cell{left, bar.top, left + column.m_width, bar.bottom};
        left = cell.right;
        // A column of width 0 draws nothing; left has already been moved on, so the next cell
        // still starts in the right place.
        if (cell.right <= cell.left) continue;
        DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
        InflateRect(&cell, -kCellPadding, 0);
        look::Label(dc, column.m_text, cell, CellFormat(column.m_format), enabled);
    }
    if (left < bar.right) {  // the rest of the header, an empty face
        // The two extra pixels push the right edge out of the caller's clip rectangle, so the
        // empty part looks as if it ran on.
        RECT rest{left, bar.top, bar.right + 2, bar.bottom};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
    }
}

void PaintListView(HWND hwnd, HDC dc, ListViewState& s) {
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    look::FieldBorder(hwnd, dc, ClientRectOf(hwnd));
    const RECT inner = Content(hwnd, s);
    look::Fill(dc, inner, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    s.m_bars.Paint(dc, enabled);
    look::FontScope font(dc, s.m_font);
    // Clip region, background mode and text colour all change below; the RestoreDC at the end
    // undoes them together, so no return may be added between the two.
    SaveDC(dc);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (HeaderHeight(hwnd)) PaintHeader(dc, s, inner, enabled);
    const LONG top = inner.top + HeaderHeight(hwnd);
    // The rows scroll under the header.
    IntersectClipRect(dc, inner.left, top, inner.right, inner.bottom);
    const LONG rowsLeft = inner.left - Left(s);
    // Painting begins with the top row and stops at the first row that starts below the area; a
    // row only partly in view is still drawn, cut by the clip. With Top at 5 and rows 17 high, row
    // 7 is drawn 34 pixels under the header.
    for (size_t i = static_cast<size_t>(std::max(Top(s), 0)); i < s.m_rows.size(); ++i) {
        const Row& row = s.m_rows[i];
        RECT line{rowsLeft, top + (static_cast<LONG>(i) - Top(s)) * RowHeight(), rowsLeft + RowsWidth(s), 0};
        line.bottom = line.top + RowHeight();
        if (line.top >= inner.bottom) break;
        LONG left = rowsLeft;
        for (size_t c = 0; c < s.m_columns.size(); ++c) {
            RECT cell{left, line.top, left + s.m_columns[c].m_width, line.bottom};
            left = cell.right;
            const std::u16string empty;
            const std::u16string& text = c < row.m_texts.size() ? row.m_texts[c] : empty;
            // Without full-row selection only the first cell can show the highlight, which matches
            // the part RowAt accepts for clicks.
            const bool selected = (row.m_state & LVIS_SELECTED) && (c == 0 || (s.m_extended & LVS_EX_FULLROWSELECT));
            SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            // A list without the focus hides its selection unless LVS_SHOWSELALWAYS is set, and a
            // disabled one hides it in either case. The state bits stay as they are.
            if (selected && (s.m_focused || (style & LVS_SHOWSELALWAYS)) && enabled) {
                RECT bar = cell;
                if (c == 0 && !(s.m_extended & LVS_EX_FULLROWSELECT)) {
                    // Only the label is highlighted.
                    bar.right = std::min<LONG>(cell.left + look::TextSize(dc, text, DT_NOPREFIX).cx + 6, cell.right);
                }
                look::SelectionBar(dc, bar, s.m_focused);
            }
            RECT label = cell;
            // The first column is inset by 2 and not by kCellPadding, so that its text sits inside
            // the label highlight, which is 6 pixels wider than the text.
            InflateRect(&label, -(c == 0 ? 2 : kCellPadding), 0);
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, CellFormat(s.m_columns[c].m_format));
        }
        if (s.m_focused && (row.m_state & LVIS_FOCUSED)) look::FocusFrame(dc, line);
    }
    if (s.m_extended & LVS_EX_GRIDLINES) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
        HGDIOBJ old = SelectObject(dc, pen);
        // The view scrolls by whole rows, so these lines sit at fixed distances from the header
        // whatever Top is. They run on to the bottom, past the last row.
        for (LONG y = top + RowHeight() - 1; y < inner.bottom; y += RowHeight()) {
            MoveToEx(dc, inner.left, y, nullptr);
            LineTo(dc, inner.right, y);
        }
        LONG x = rowsLeft;
        for (const Column& c : s.m_columns) {
            x += c.m_width;
            MoveToEx(dc, x - 1, top, nullptr);
            LineTo(dc, x - 1, inner.bottom);
        }
        // The old pen goes back first, because a GDI pen must not be deleted while a device
        // context has it selected.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    RestoreDC(dc, -1);
}

// The sign is tested before the cast; otherwise -1 would turn into a huge unsigned index.
bool ValidRow(const ListViewState& s, int i) { return i >= 0 && static_cast<size_t>(i) < s.m_rows.size(); }

// Lengthens the row with empty strings until the column exists, so even reading a sub-item can
// grow m_texts. The column must be 0 or more, and the reference holds only until the row's texts
// are next resized.
std::u16string& TextAt(Row& row, int column) {
    if (row.m_texts.size() <= static_cast<size_t>(column)) row.m_texts.resize(static_cast<size_t>(column) + 1);
    return row.m_texts[static_cast<size_t>(column)];
}

// Returns -1 for a point in the header, on a scroll bar, outside the area or below the last row.
// It calls Content itself, so it also refreshes the layout for a SubItemAt that follows.
int RowAt(HWND hwnd, ListViewState& s, POINT p) {
    const RECT area = Content(hwnd, s);
    if (!Inside(area, p)) return -1;
    // From here p.x counts from the left edge of the first column: with the area at 2 and the view
    // scrolled by 30, a click at 50 becomes 78.
    p.x += Left(s) - area.left;
    LONG y = p.y - area.top - HeaderHeight(hwnd);
    // This must come before the division, which rounds towards zero: a point 5 pixels up in the
    // header would give -5 / 17 = 0 and pass for the top row.
    if (y < 0) return -1;
    // With Top at 5 and rows of 17, a y of 38 gives 5 + 2 = row 7.
    int i = Top(s) + y / RowHeight();
    if (!ValidRow(s, i)) return -1;
    if (!(s.m_extended & LVS_EX_FULLROWSELECT)) {  // only the first column's cell counts
        int width = s.m_columns.empty() ? ClientRectOf(hwnd).right : s.m_columns.front().m_width;
        if (p.x >= width) return -1;
    }
    return i;
}

// Takes x in client coordinates, not the shifted value RowAt uses internally, and relies on the
// scroll position from the last Content. Right of the last column it returns -1, which the callers
// turn into 0.
int SubItemAt(HWND hwnd, const ListViewState& s, LONG x) {
    LONG left = FieldInset(hwnd) - Left(s);
    for (size_t c = 0; c < s.m_columns.size(); ++c) {
        left += s.m_columns[c].m_width;
        if (x < left) return static_cast<int>(c);
    }
    return -1;
}

// Changes one row's state bits; reports the change when a user made it.
void SetState(HWND hwnd, ListViewState& s, int i, UINT state, UINT mask, bool notify) {
    Row& row = s.m_rows[static_cast<size_t>(i)];
    // Only bits in the mask can change. With LVIS_FOCUSED as 1 and LVIS_SELECTED as 2, a row in
    // state 3 given state 0 and mask 2 ends at 1: still focused, no longer selected.
    UINT now = (row.m_state & ~mask) | (state & mask);
    // No real change means no repaint and no report, so clicking a row that is already selected
    // and focused sends no LVN_ITEMCHANGED.
    if (now == row.m_state) return;
    UINT old = row.m_state;
    row.m_state = now;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (!notify) return;
    // What a person moved the focus to comes into view.
    if ((now & ~old) & LVIS_FOCUSED) EnsureVisible(hwnd, s, i);
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = row.m_param;
    NotifyParent(hwnd, LVN_ITEMCHANGED, &nm.hdr);
}

// Works in two ways. With a row to spare, each other row that has one of the bits goes through
// SetState and is reported singly. With except at -1 the first loop only finds out whether there
// is anything to clear.
void ClearSelection(HWND hwnd, ListViewState& s, int except, bool notify, UINT bits) {
    bool any = false;
    for (size_t i = 0; i < s.m_rows.size(); ++i)
        if (static_cast<int>(i) != except && (s.m_rows[i].m_state & bits)) {
            any = true;
            if (except >= 0) SetState(hwnd, s, static_cast<int>(i), 0, bits, notify);
        }
    // With nothing to clear, a click on empty space stays without an LVN_ITEMCHANGED.
    if (except >= 0 || !any) return;
    // Cleared everywhere at once: one report for all items.
    for (auto& row : s.m_rows) row.m_state &= ~bits;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (!notify) return;
    NMLISTVIEW nm{};
    // uNewState stays 0 from the initialisation, and uOldState names the bits asked to be cleared,
    // not the state of a particular row.
    nm.iItem = -1;
    nm.uOldState = bits;
    nm.uChanged = LVIF_STATE;
    NotifyParent(hwnd, LVN_ITEMCHANGED, &nm.hdr);
}

void Activate(HWND hwnd, ListViewState& s, UINT code, POINT p, int row) {
    NMITEMACTIVATE nm{};
    nm.iItem = row;
    // A full-row list accepts clicks right of the last column; there SubItemAt gives -1 and the
    // report carries sub-item 0.
    nm.iSubItem = row >= 0 ? std::max(SubItemAt(hwnd, s, p.x), 0) : 0;
    nm.ptAction = p;
    if (row >= 0) nm.lParam = s.m_rows[static_cast<size_t>(row)].m_param;
    NotifyParent(hwnd, code, &nm.hdr);
}

void Click(HWND hwnd, ListViewState& s, POINT p, bool toggle) {
    int row = RowAt(hwnd, s, p);
    if (row < 0) {
        // Only LVIS_SELECTED is cleared, so the focused row stays focused and the arrow keys go on
        // from it.
        ClearSelection(hwnd, s, -1, true, LVIS_SELECTED);
    } else if (toggle && !(StyleOf(hwnd) & LVS_SINGLESEL)) {
        // The exclusive or flips the selection and the focus is then added. A selected row in
        // state 2 becomes 1, focused but not selected; one in state 0 becomes 3. Other rows keep
        // their selection.
        SetState(hwnd, s, row, (s.m_rows[static_cast<size_t>(row)].m_state ^ LVIS_SELECTED) | LVIS_FOCUSED,
                 LVIS_SELECTED | LVIS_FOCUSED, true);
    } else {
        // The others are cleared first, so the parent hears of the deselected rows before the
        // newly selected one.
        ClearSelection(hwnd, s, row, true, LVIS_SELECTED | LVIS_FOCUSED);
        SetState(hwnd, s, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, true);
    }
}

int Focused(const ListViewState& s) {
    for (size_t i = 0; i < s.m_rows.size(); ++i)
        if (s.m_rows[i].m_state & LVIS_FOCUSED) return static_cast<int>(i);
    return -1;
}

// Fills just the fields named in the mask and, for the state, just the bits in stateMask; the
// caller provides the text buffer and its size.
LRESULT GetItem(ListViewState& s, LVITEMW* item) {
    if (!item || !ValidRow(s, item->iItem)) return FALSE;
    Row& row = s.m_rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) CopyItemText(TextAt(row, item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_STATE) item->state = row.m_state & item->stateMask;
    if (item->mask & LVIF_PARAM) item->lParam = row.m_param;
    return TRUE;
}

// State and lParam belong to the whole row, so they are taken only when the sub-item is 0; text
// goes to whichever sub-item is named, and a null pointer empties it.
LRESULT SetItem(HWND hwnd, ListViewState& s, const LVITEMW* item) {
    if (!item || !ValidRow(s, item->iItem) || item->iSubItem < 0) return FALSE;
    Row& row = s.m_rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) TextAt(row, item->iSubItem) = item->pszText ? item->pszText : u"";
    if ((item->mask & LVIF_PARAM) && item->iSubItem == 0) row.m_param = item->lParam;
    if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
        SetState(hwnd, s, item->iItem, item->state, item->stateMask, false);
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListViewState& s = StateOf<ListViewState>(hwnd);
    if (ScrollBars::Concerns(message)) {  // the bars first: a click on them is no click on an item
        // The bars need their present place and range before Handle can judge whether the message
        // is theirs.
        Content(hwnd, s);
        if (s.m_bars.Handle(hwnd, message, wParam, lParam)) return 0;
    }
    switch (message) {
        // Asks the dialog manager to leave the arrow keys to the list rather than move the focus
        // to another control.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) { PaintListView(hwnd, dc, s); });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // Claims the background as erased; PaintListView fills the whole inner area itself, which
        // avoids a flash before each repaint.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT: s.m_font = reinterpret_cast<HFONT>(wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s.m_font);
        case WM_LBUTTONDOWN:
            // SetFocus delivers WM_SETFOCUS before it returns, so when the list gains the focus
            // here, NM_SETFOCUS reaches the parent before the selection reports from Click.
            SetFocus(hwnd);
            Click(hwnd, s, PointOf(lParam), (wParam & MK_CONTROL) != 0);
            s.m_clickPending = true;
            return 0;
        case WM_LBUTTONUP:
            // The exchange clears the flag before the parent is told, and a release without a
            // press on the list is ignored. The row reported is the one under the release point,
            // not the press.
            if (std::exchange(s.m_clickPending, false))
                Activate(hwnd, s, NM_CLICK, PointOf(lParam), RowAt(hwnd, s, PointOf(lParam)));
            return 0;
        case WM_LBUTTONDBLCLK: {
            POINT p = PointOf(lParam);
            // Windows sends another button-up after the double click; with the flag cleared it
            // does not become a second NM_CLICK.
            s.m_clickPending = false;
            Click(hwnd, s, p, false);
            Activate(hwnd, s, NM_DBLCLK, p, RowAt(hwnd, s, p));
            return 0;
        }
        case WM_RBUTTONUP: Activate(hwnd, s, NM_RCLICK, PointOf(lParam), RowAt(hwnd, s, PointOf(lParam))); return 0;
        case WM_KEYDOWN: {
            const int count = static_cast<int>(s.m_rows.size());
            // from is -1 when no row has the focus; Up, Down, Page Up and Home then all lead to
            // row 0.
            int from = Focused(s), to = from;
            Content(hwnd, s);
            // One row less than a page keeps a row of the old view in sight: with a page of 16,
            // Page Down goes from row 3 to row 18. The minimum of 1 makes the key move even in a
            // tiny window.
            const int page = std::max(s.m_bars.Axis(ScrollBars::kVertical).m_page - 1, 1);
            if (wParam == VK_UP) to = std::max(from - 1, 0);
            else if (wParam == VK_DOWN) to = std::min(from + 1, count - 1);
            else if (wParam == VK_PRIOR) to = std::max(from - page, 0);
            else if (wParam == VK_NEXT) to = std::min(std::max(from, 0) + page, count - 1);
            else if (wParam == VK_HOME) to = 0;
            else if (wParam == VK_END) to = count - 1;
            else return 0;
            // An empty list has no row to go to, and at either end the key leads back to the same
            // row; neither case may reach SetState.
            if (count == 0 || to == from) return 0;
            ClearSelection(hwnd, s, to, true, LVIS_SELECTED | LVIS_FOCUSED);
            SetState(hwnd, s, to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, true);
            return 0;
        }
        case WM_SETFOCUS:
            s.m_focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, NM_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s.m_focused = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, NM_KILLFOCUS);
            return 0;
        case LVM_INSERTCOLUMNW: {
            auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!c) return -1;
            Column column;
            if ((c->mask & LVCF_TEXT) && c->pszText) column.m_text = c->pszText;
            if (c->mask & LVCF_WIDTH) column.m_width = c->cx;
            if (c->mask & LVCF_FMT) column.m_format = c->fmt;
            // An index past the end appends the column, and the index really used is returned.
            auto at = std::min(static_cast<size_t>(wParam), s.m_columns.size());
            s.m_columns.insert(s.m_columns.begin() + static_cast<ptrdiff_t>(at), column);
            // Texts move right along with their columns: a new column 1 turns a, b, c into a,
            // empty, b, c. At 0 nothing moves, so the item's own text stays first; rows with too
            // few texts need no gap.
            for (Row& row : s.m_rows)
                if (at > 0 && row.m_texts.size() > at) row.m_texts.insert(row.m_texts.begin() + static_cast<ptrdiff_t>(at), u"");
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(at);
        }
        case LVM_DELETECOLUMN:
            if (wParam >= s.m_columns.size()) return FALSE;
            s.m_columns.erase(s.m_columns.begin() + static_cast<ptrdiff_t>(wParam));
            // Dropping the same entry from each row keeps the later texts under their columns.
            for (Row& row : s.m_rows)
                if (row.m_texts.size() > wParam) row.m_texts.erase(row.m_texts.begin() + static_cast<ptrdiff_t>(wParam));
            return TRUE;
        case LVM_GETCOLUMNW: {
            auto* c = reinterpret_cast<LVCOLUMNW*>(lParam);
            if (!c || wParam >= s.m_columns.size()) return FALSE;
            const Column& column = s.m_columns[wParam];
            if (c->mask & LVCF_WIDTH) c->cx = column.m_width;
            if (c->mask & LVCF_FMT) c->fmt = column.m_format;
            if (c->mask & LVCF_TEXT) CopyItemText(column.m_text, c->pszText, c->cchTextMax);
            return TRUE;
        }
        case LVM_SETCOLUMNW: {
            auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!c || wParam >= s.m_columns.size()) return FALSE;
            Column& column = s.m_columns[wParam];
            if (c->mask & LVCF_WIDTH) column.m_width = c->cx;
            if (c->mask & LVCF_FMT) column.m_format = c->fmt;
            // A null text leaves the old title standing, whereas a null item text empties the
            // cell.
            if ((c->mask & LVCF_TEXT) && c->pszText) column.m_text = c->pszText;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH: return wParam < s.m_columns.size() ? s.m_columns[wParam].m_width : 0;
        case LVM_SETCOLUMNWIDTH:
            if (wParam >= s.m_columns.size()) return FALSE;
            s.m_columns[wParam].m_width = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_INSERTITEMW: {
            auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            // An insertion always makes a whole row; texts for its sub-items are set afterwards.
            if (!item || item->iSubItem != 0) return -1;
            Row row;
            if ((item->mask & LVIF_TEXT) && item->pszText) row.m_texts.push_back(item->pszText);
            if (item->mask & LVIF_PARAM) row.m_param = item->lParam;
            if (item->mask & LVIF_STATE) row.m_state = item->state & item->stateMask;
            // A negative index goes to the front and one past the end appends: with 5 rows, 1000
            // becomes 5. The caller must use the returned index, not the one it asked for.
            auto at = std::clamp(item->iItem, 0, static_cast<int>(s.m_rows.size()));
            s.m_rows.insert(s.m_rows.begin() + at, std::move(row));
            InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case LVM_DELETEITEM:
            if (!ValidRow(s, static_cast<int>(wParam))) return FALSE;
            s.m_rows.erase(s.m_rows.begin() + static_cast<ptrdiff_t>(wParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_DELETEALLITEMS:
            s.m_rows.clear();
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s.m_rows.size());
        case LVM_GETITEMW: return GetItem(s, reinterpret_cast<LVITEMW*>(lParam));
        case LVM_SETITEMW: return SetItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            // The row comes from wParam; the structure supplies only the sub-item and the text
            // buffer.
            if (!item || !ValidRow(s, static_cast<int>(wParam))) return 0;
            return CopyItemText(TextAt(s.m_rows[wParam], item->iSubItem), item->pszText, item->cchTextMax);
        }
        case LVM_SETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            if (!item || !ValidRow(s, static_cast<int>(wParam))) return FALSE;
            TextAt(s.m_rows[wParam], item->iSubItem) = item->pszText ? item->pszText : u"";
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            if (!item) return FALSE;
            auto i = static_cast<int>(wParam);
            // An index of -1 applies the change to all rows, as when a program selects everything.
            if (i == -1) {
                for (size_t k = 0; k < s.m_rows.size(); ++k)
                    SetState(hwnd, s, static_cast<int>(k), item->state, item->stateMask, false);
                return TRUE;
            }
            if (!ValidRow(s, i)) return FALSE;
            // One row holds the focus.
            if (item->stateMask & item->state & LVIS_FOCUSED) ClearSelection(hwnd, s, i, false, LVIS_FOCUSED);
            SetState(hwnd, s, i, item->state, item->stateMask, false);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return ValidRow(s, static_cast<int>(wParam)) ? s.m_rows[wParam].m_state & static_cast<UINT>(lParam) : 0;
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(s.m_rows.begin(), s.m_rows.end(), [](const Row& r) { return r.m_state & LVIS_SELECTED; });
        // The search starts after wParam, so -1 begins at row 0, and a row must meet both flags if
        // both are given. With rows 2 and 5 selected, successive calls give 2, 5 and then -1.
        case LVM_GETNEXTITEM: {
            UINT flags = LOWORD(lParam);
            for (int i = static_cast<int>(wParam) + 1; i < static_cast<int>(s.m_rows.size()); ++i) {
                UINT st = s.m_rows[static_cast<size_t>(i)].m_state;
                if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
                if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
                return i;
            }
            return -1;
        }
        case LVM_GETITEMRECT: {
            auto i = static_cast<int>(wParam);
            if (!ValidRow(s, i) || !lParam) return FALSE;
            const RECT area = Content(hwnd, s);
            // A row scrolled out of view still gets a rectangle: with Top at 5, row 3 lies two row
            // heights above the first visible one.
            LONG top = area.top + HeaderHeight(hwnd) + (i - Top(s)) * RowHeight();
            const LONG left = area.left - Left(s);
            *reinterpret_cast<RECT*>(lParam) = RECT{left, top, left + RowsWidth(s), top + RowHeight()};
            return TRUE;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info) return -1;
            info->iItem = RowAt(hwnd, s, info->pt);
            info->iSubItem = info->iItem >= 0 ? std::max(SubItemAt(hwnd, s, info->pt.x), 0) : 0;
            info->flags = info->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
            return info->iItem;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = s.m_extended;
            // A mask of 0 means all bits, replacing the whole value. Otherwise, with 0x01 set,
            // mask 0x20 and value 0x20 give 0x21.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            s.m_extended = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.m_extended;
        case LVM_REDRAWITEMS: InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
        case LVM_ENSUREVISIBLE:
            if (!ValidRow(s, static_cast<int>(wParam))) return FALSE;
            EnsureVisible(hwnd, s, static_cast<int>(wParam));
            return TRUE;
        // Without the layout, Top could still name a row that has since been deleted.
        case LVM_GETTOPINDEX: Content(hwnd, s); return Top(s);
        case LVM_GETCOUNTPERPAGE: {
            const RECT area = Content(hwnd, s);
            // Unlike the page size in Content this may be 0, when not one whole row fits.
            return std::max<LONG>((area.bottom - area.top - HeaderHeight(hwnd)) / RowHeight(), 0);
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it the second press would arrive
// as a plain button-down.
QM_CONTROL_CLASS(WC_LISTVIEW, &qm::ui::ListViewProc, CS_DBLCLKS)
