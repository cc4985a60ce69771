// The list box: single, multiple and extended selection, item data, a
// horizontal extent. Also the list a drop-down combo box shows.
#include <algorithm>
#include <vector>

#include "platform/ui/Focus.h"
#include "platform/base/StringFunctions.h"
#include "platform/ui/UiText.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/ListBoxState.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

// Keeps a list of text items for one window and answers the messages that fill, search, select,
// scroll and paint it. ListBoxProc fetches the window's ListBoxState for each message and hands it
// to the helpers above it. Content recomputes the scroll bars and item area from the current
// items, so it runs before code that paints, hit-tests or scrolls into view. Choices by mouse or
// keyboard go through Choose, which updates the state and then notifies the parent. Single
// selection lives in m_current, while multiple and extended selection live in a flag on each item.
bool Multiple(HWND hwnd) { return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// The index is narrowed to int first, so a -1 sent as WPARAM is seen as negative and refused
// instead of being taken for a huge position.
bool ValidIndex(const ListBoxState& s, WPARAM i) { return static_cast<size_t>(static_cast<int>(i)) < s.m_items.size() && static_cast<int>(i) >= 0; }

// ---- Scrolling.
using Bar = ScrollBars::Bar;

// Lays the bars out for the list as it is now and returns the area its items
// show in. A list with a bar keeps its view within the items.
RECT Content(HWND hwnd, ListBoxState& s) {
    // Dividing by m_itemHeight below needs it to be non-zero; ListBoxProc fills it in before any
    // helper runs.
    const DWORD style = StyleOf(hwnd);
    RECT inner = ClientRectOf(hwnd);
    const LONG inset = FieldInset(hwnd);
    InflateRect(&inner, -inset, -inset);
    const auto count = static_cast<LONG>(s.m_items.size());
    // The test measures the items against the area it is handed, not against `inner`. Ten items of
    // 16 pixels need 160, so an area 150 high calls for the vertical bar.
    const RECT area = s.m_bars.LayOut(style, inner, (style & LBS_DISABLENOSCROLL) != 0, [&](const RECT& a, Bar bar) {
        return bar == ScrollBars::kVertical ? count * s.m_itemHeight > a.bottom - a.top
                                            : s.m_horizontalExtent > a.right - a.left;
    });
    // The vertical axis counts in items, the horizontal one in pixels.
    ScrollAxis& down = s.m_bars.Axis(ScrollBars::kVertical);
    down.m_count = count;
    // Only whole rows count: 100 pixels with 16-pixel items make a page of 6. The minimum of 1
    // keeps a page usable in a box lower than one row.
    down.m_page = std::max<int>((area.bottom - area.top) / s.m_itemHeight, 1);
    ScrollAxis& across = s.m_bars.Axis(ScrollBars::kHorizontal);
    across.m_count = s.m_horizontalExtent;
    across.m_page = std::max<int>(area.right - area.left, 1);
    across.m_line = AverageCharWidth();
    // Without WS_VSCROLL the position is left as it was set, so LB_SETTOPINDEX still works on a
    // list that has no bar. Without WS_HSCROLL the sideways offset is forced back to 0.
    if (style & WS_VSCROLL) down.m_pos = down.Clamp(down.m_pos);
    across.m_pos = (style & WS_HSCROLL) ? across.Clamp(across.m_pos) : 0;
    return area;
}

// Index of the first item shown, whereas Left below is a pixel offset.
int Top(const ListBoxState& s) { return s.m_bars.Position(ScrollBars::kVertical); }
int Left(const ListBoxState& s) { return s.m_bars.Position(ScrollBars::kHorizontal); }

// Brings item `i` into view; a list without a vertical bar stays where it is.
void EnsureVisible(HWND hwnd, ListBoxState& s, int i) {
    // The -1 that stands for no selection ends here, so callers can pass m_current unchecked.
    if (i < 0 || !(StyleOf(hwnd) & WS_VSCROLL)) return;
    // Refreshes the item count and page size first, since items may have come or gone since the
    // last layout.
    Content(hwnd, s);
    s.m_bars.Show(hwnd, ScrollBars::kVertical, i);
}

// ---- Look.
bool Selected(HWND hwnd, const ListBoxState& s, int i) {
    // `i` must be a valid index when the list is multiple, because the item is read without a
    // check.
    return Multiple(hwnd) ? s.m_items[static_cast<size_t>(i)].m_selected : s.m_current == i;
}

// Paints from the first visible row downwards until a row starts below the area. The text colour
// is taken from `dc`, so the parent must have been asked for its colours beforehand.
void PaintListBox(HWND hwnd, HDC dc, ListBoxState& s, HBRUSH background) {
    const bool enabled = IsWindowEnabled(hwnd);
    look::FieldBorder(hwnd, dc, ClientRectOf(hwnd));
    const RECT inner = Content(hwnd, s);
    // A disabled list ignores the parent's brush; an enabled one falls back to the window colour
    // when the parent gave none.
    FillRect(dc, &inner, enabled && background ? background : GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    s.m_bars.Paint(dc, enabled);
    look::FontScope font(dc, s.m_font);
    // The saved state lets RestoreDC undo the clipping, background mode and text colours set
    // below.
    SaveDC(dc);
    // Keeps the partly visible last row and items shifted sideways off the border and the bars.
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    SetBkMode(dc, TRANSPARENT);
    const COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                        ((StyleOf(hwnd) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
    // Rows are placed relative to the top index: with Top at 3 and 16-pixel items, item 5 starts
    // 32 pixels below the area's top.
    for (int i = std::max(Top(s), 0); i < static_cast<int>(s.m_items.size()); ++i) {
        // Scrolled across, an item is as wide as the widest the program named.
        RECT item{inner.left - Left(s), inner.top + (i - Top(s)) * s.m_itemHeight,
                  std::max<LONG>(inner.right, inner.left - Left(s) + s.m_horizontalExtent), 0};
        item.bottom = item.top + s.m_itemHeight;
        if (item.top >= inner.bottom) break;
        // Set anew for each row, so a colour left over from a selected row does not carry into the
        // next.
        SetTextColor(dc, text);
        if (enabled && Selected(hwnd, s, i)) look::SelectionBar(dc, item, true);
        RECT label = item;
        label.left += 2;
        const std::u16string& shown = s.m_items[static_cast<size_t>(i)].m_text;
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &label, format);
        // The frame marks the caret item, or the selected item as long as no caret has been set.
        if (s.m_focused && i == (s.m_caret >= 0 ? s.m_caret : s.m_current)) look::FocusFrame(dc, item);
    }
    RestoreDC(dc, -1);
}

// Returns the index where the item ended up, which in a sorted list need not be the one asked for.
// Null text becomes an empty item.
LRESULT Insert(HWND hwnd, ListBoxState& s, int at, LPCWSTR text) {
    ListBoxItem item{text ? text : u"", 0, false};
    // A position out of range means the end; LB_ADDSTRING relies on this by passing -1.
    if (at < 0 || static_cast<size_t>(at) > s.m_items.size()) at = static_cast<int>(s.m_items.size());
    if (StyleOf(hwnd) & LBS_SORT) {
        // Sorting overrides the requested position. The upper bound puts a new item after those
        // that compare equal: "b" added to "a", "B", "c" lands at index 2.
        auto pos = std::upper_bound(s.m_items.begin(), s.m_items.end(), item, [](const ListBoxItem& a, const ListBoxItem& b) {
            return lstrcmpiW(a.m_text.c_str(), b.m_text.c_str()) < 0;
        });
        at = static_cast<int>(pos - s.m_items.begin());
    }
    s.m_items.insert(s.m_items.begin() + at, std::move(item));
    // Keeps the selection on the same item: with item 2 selected, an insertion at 2 moves it to 3.
    // A current index of -1 is below any position and stays.
    if (s.m_current >= at) ++s.m_current;
    if (s.m_caret >= at && s.m_caret >= 0) ++s.m_caret;
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

// Searches from the item after `after`, wraps past the end and looks at `after` itself last. With
// five items and `after` 3 the order is 4, 0, 1, 2, 3; a negative `after` starts at item 0. An
// empty list never enters the loop, so the modulo never sees zero.
int Find(const ListBoxState& s, int after, LPCWSTR text, bool exact) {
    if (!text) return static_cast<int>(LB_ERR);
    const std::u16string wanted = text;
    const auto n = static_cast<int>(s.m_items.size());
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        const std::u16string& have = s.m_items[static_cast<size_t>(i)].m_text;
        bool match = exact ? EqualsIgnoreCase(have, wanted)
                           : have.size() >= wanted.size() && EqualsIgnoreCase(have.substr(0, wanted.size()), wanted);
        if (match) return i;
    }
    return static_cast<int>(LB_ERR);
}

// Returns -1 for a point outside the item area or below the last item. With Top at 3 and 16-pixel
// items, a point 40 pixels down hits item 3 + 2 = 5.
int ItemAt(HWND hwnd, ListBoxState& s, POINT p) {
    const RECT area = Content(hwnd, s);
    if (!Inside(area, p)) return -1;
    int i = Top(s) + (p.y - area.top) / s.m_itemHeight;
    return i < static_cast<int>(s.m_items.size()) ? i : -1;
}

// A user's choice of item `i` (with the keys held), then the notification.
void Choose(HWND hwnd, ListBoxState& s, int i, bool toggle, bool range) {
    // A click on empty space arrives as -1 and changes nothing, nor does it notify.
    if (i < 0) return;
    const DWORD style = StyleOf(hwnd);
    if (style & LBS_NOSEL) return;
    // Tested first, so this style wins when both are set; each choice flips one item and the held
    // keys do not matter.
    if (style & LBS_MULTIPLESEL) {
        s.m_items[static_cast<size_t>(i)].m_selected = !s.m_items[static_cast<size_t>(i)].m_selected;
    } else if (style & LBS_EXTENDEDSEL) {
        // The range replaces the earlier selection but leaves the anchor, so a further range
        // pivots on the same item. With the anchor at 5, choosing 2 selects 2 to 5 and then
        // choosing 7 selects 5 to 7. Without an anchor the choice is handled as one of the cases
        // below.
        if (range && s.m_anchor >= 0) {
            for (auto& item : s.m_items) item.m_selected = false;
            for (int k = std::min(s.m_anchor, i); k <= std::max(s.m_anchor, i); ++k)
                s.m_items[static_cast<size_t>(k)].m_selected = true;
        } else if (toggle) {
            s.m_items[static_cast<size_t>(i)].m_selected = !s.m_items[static_cast<size_t>(i)].m_selected;
            s.m_anchor = i;
        } else {
            for (auto& item : s.m_items) item.m_selected = false;
            s.m_items[static_cast<size_t>(i)].m_selected = true;
            s.m_anchor = i;
        }
    } else {
        s.m_current = i;
    }
    s.m_caret = i;
    InvalidateRect(hwnd, nullptr, FALSE);
    EnsureVisible(hwnd, s, i);
    // Sent last, so a parent that asks for the selection while handling it gets the new one.
    if (style & LBS_NOTIFY) NotifyCommand(hwnd, LBN_SELCHANGE);
}

// Returns the length without the terminator, so the caller's buffer needs room for one character
// more. With a null `out` it only measures, which is how LB_GETTEXTLEN uses it.
LRESULT CopyItemText(const ListBoxState& s, WPARAM i, LPWSTR out) {
    if (!ValidIndex(s, i)) return LB_ERR;
    const std::u16string& text = s.m_items[i].m_text;
    if (out) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return static_cast<LRESULT>(text.size());
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxState& s = StateOf<ListBoxState>(hwnd);
    // Must come before everything else, as the layout and hit-testing divide by the item height.
    if (!s.m_itemHeight) s.m_itemHeight = LineHeight();
    // Taken before the message is handled, so cases that add or remove items read the size again.
    const auto count = static_cast<int>(s.m_items.size());
    if (ScrollBars::Concerns(message)) {  // the bars first: a click on them is no click on an item
        // The bars need the current layout before they can judge where a click fell.
        Content(hwnd, s);
        if (s.m_bars.Handle(hwnd, message, wParam, lParam)) return 0;
    }
    switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) {
                HBRUSH background = AskParentColours(hwnd, WM_CTLCOLORLISTBOX, dc);
                PaintListBox(hwnd, dc, s, background);
            });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // Claims the erase as done, because painting fills the whole item area itself.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
        case WM_GETFONT: {
            LRESULT result = 0;
            FontMessage(hwnd, s.m_font, message, wParam, lParam, result);
            // A font taller than the dialog's (a Japanese one with its line
            // gap) gets items tall enough for its lines not to overlap.
            if (message == WM_SETFONT && !s.m_itemHeightSet) {
                HDC dc = GetDC(hwnd);
                TEXTMETRICW metrics{};
                {
                    // The inner block ends the font scope before the device context is released.
                    look::FontScope font(dc, s.m_font);
                    GetTextMetricsW(dc, &metrics);
                }
                ReleaseDC(hwnd, dc);
                // Never less than the default line height; a height set with LB_SETITEMHEIGHT
                // skips this step.
                s.m_itemHeight = std::max<LONG>(LineHeight(), metrics.tmHeight + metrics.tmExternalLeading);
            }
            return result;
        }
        case WM_LBUTTONDOWN: {
            int i = ItemAt(hwnd, s, PointOf(lParam));
            if (s.m_owner) {  // a drop-down list: the combo box decides, a click outside closes it
                if (!Inside(ClientRectOf(hwnd), PointOf(lParam))) i = -1;
                // The owner receives the index, or -1 for no item. Returning here leaves this
                // list's selection and the focus untouched.
                SendMessageW(s.m_owner, kListChosen, static_cast<WPARAM>(i), 0);
                return 0;
            }
            SetFocus(hwnd);
            Choose(hwnd, s, i, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
            return 0;
        }
        // Only notifies, since the first press of the pair has already chosen the item through
        // WM_LBUTTONDOWN.
        case WM_LBUTTONDBLCLK: {
            int i = ItemAt(hwnd, s, PointOf(lParam));
            if (i >= 0 && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyCommand(hwnd, LBN_DBLCLK);
            return 0;
        }
        case WM_KEYDOWN: {
            const DWORD style = StyleOf(hwnd);
            if ((style & WS_HSCROLL) && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
                // Comes back into this procedure as a scroll message and is offered to the bars at
                // the top.
                SendMessageW(hwnd, WM_HSCROLL, wParam == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
                return 0;
            }
            if ((style & LBS_NOSEL) && (style & WS_VSCROLL)) {  // nothing to choose: the keys move the view
                // SB_ENDSCROLL stands here for a key that does not scroll, and is not sent on.
                const WORD code = wParam == VK_UP ? SB_LINEUP : wParam == VK_DOWN ? SB_LINEDOWN
                                : wParam == VK_PRIOR ? SB_PAGEUP : wParam == VK_NEXT ? SB_PAGEDOWN
                                : wParam == VK_HOME ? SB_TOP : wParam == VK_END ? SB_BOTTOM : SB_ENDSCROLL;
                if (code != SB_ENDSCROLL) SendMessageW(hwnd, WM_VSCROLL, code, 0);
                return 0;
            }
            // -1 when nothing has been chosen yet; Down then goes to item 0.
            int from = Multiple(hwnd) ? s.m_caret : s.m_current;
            int to = from;
            Content(hwnd, s);
            // One row less than a page, so a row of the old view stays visible: a page of 6 moves
            // 5 items. It is never below 1, so the keys still move in a tiny box.
            const int page = std::max(s.m_bars.Axis(ScrollBars::kVertical).m_page - 1, 1);
            switch (wParam) {
                case VK_UP: to = from <= 0 ? 0 : from - 1; break;
                case VK_DOWN: to = std::min(from + 1, count - 1); break;
                case VK_PRIOR: to = std::max(from - page, 0); break;
                case VK_NEXT: to = std::min(std::max(from, 0) + page, count - 1); break;
                case VK_HOME: to = 0; break;
                case VK_END: to = count - 1; break;
                case VK_SPACE:
                    if (StyleOf(hwnd) & LBS_MULTIPLESEL) Choose(hwnd, s, s.m_caret, false, false);
                    return 0;
                default: return 0;
            }
            // The count check matters in an empty list, where Up and Home would give 0, an item
            // that does not exist. A key that leads nowhere, such as Down on the last item, sends
            // no notification.
            if (count && to != from) Choose(hwnd, s, to, false, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        case WM_SETFOCUS:
            s.m_focused = true;
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s.m_focused = false;
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, LBN_KILLFOCUS);
            return 0;
        case LB_ADDSTRING: return Insert(hwnd, s, -1, reinterpret_cast<LPCWSTR>(lParam));
        case LB_INSERTSTRING: return Insert(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        case LB_DELETESTRING: {
            if (!ValidIndex(s, wParam)) return LB_ERR;
            const int i = static_cast<int>(wParam);
            s.m_items.erase(s.m_items.begin() + i);
            // Removing the selected item leaves no selection; removing an earlier one shifts the
            // index, so deleting 2 turns a selected 4 into 3.
            if (s.m_current == i) s.m_current = -1;
            else if (s.m_current > i) --s.m_current;
            // Pulls the caret back to the last item, or to -1 once the list is empty.
            if (s.m_caret >= static_cast<int>(s.m_items.size())) s.m_caret = static_cast<int>(s.m_items.size()) - 1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(s.m_items.size());
        }
        case LB_RESETCONTENT:
            s.m_items.clear();
            s.m_current = s.m_caret = s.m_anchor = -1;
            s.m_bars.Axis(ScrollBars::kVertical).m_pos = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCOUNT: return count;
        case LB_GETTEXT: return CopyItemText(s, wParam, reinterpret_cast<LPWSTR>(lParam));
        case LB_GETTEXTLEN: return CopyItemText(s, wParam, nullptr);
        case LB_GETITEMDATA: return ValidIndex(s, wParam) ? static_cast<LRESULT>(s.m_items[wParam].m_data) : LB_ERR;
        case LB_SETITEMDATA:
            if (!ValidIndex(s, wParam)) return LB_ERR;
            s.m_items[wParam].m_data = static_cast<ULONG_PTR>(lParam);
            return TRUE;
        case LB_SETCURSEL:
            if (Multiple(hwnd)) return LB_ERR;
            // An invalid index such as -1 clears the selection, and the answer is then LB_ERR
            // although the clearing took place. Selecting by message sends no LBN_SELCHANGE; only
            // Choose does.
            s.m_current = ValidIndex(s, wParam) ? static_cast<int>(wParam) : -1;
            if (s.m_current >= 0) s.m_caret = s.m_current;
            InvalidateRect(hwnd, nullptr, FALSE);
            EnsureVisible(hwnd, s, s.m_current);
            return s.m_current >= 0 ? s.m_current : LB_ERR;
        case LB_GETCURSEL:
            // In a multiple list this is the caret item, whether or not it is selected.
            if (Multiple(hwnd)) return s.m_caret;
            return s.m_current;
        case LB_SETSEL: {  // wParam: select; lParam: item, -1 for all
            if (!Multiple(hwnd)) return LB_ERR;
            auto i = static_cast<int>(lParam);
            if (i == -1) {
                for (auto& item : s.m_items) item.m_selected = wParam != 0;
            } else {
                if (!ValidIndex(s, static_cast<WPARAM>(i))) return LB_ERR;
                s.m_items[static_cast<size_t>(i)].m_selected = wParam != 0;
                // Also moves the anchor, so a later Shift choice in an extended list ranges from
                // this item. Setting all items at once leaves caret and anchor alone.
                s.m_caret = s.m_anchor = i;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case LB_GETSEL:
            if (!ValidIndex(s, wParam)) return LB_ERR;
            return Multiple(hwnd) ? s.m_items[wParam].m_selected : s.m_current == static_cast<int>(wParam);
        case LB_GETSELCOUNT:
            if (!Multiple(hwnd)) return LB_ERR;
            return std::count_if(s.m_items.begin(), s.m_items.end(), [](const ListBoxItem& i) { return i.m_selected; });
        case LB_GETSELITEMS: {
            if (!Multiple(hwnd)) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // Writes indices in ascending order and stops at the capacity given in wParam; the
            // result is how many were written.
            for (int i = 0; i < count && n < static_cast<int>(wParam); ++i)
                if (s.m_items[static_cast<size_t>(i)].m_selected) out[n++] = i;
            return n;
        }
        case LB_FINDSTRING: return Find(s, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
        case LB_FINDSTRINGEXACT: return Find(s, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
        case LB_SELECTSTRING: {
            int i = Find(s, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
            // Going through LB_SETCURSEL makes the caret and the view follow. A multiple list only
            // gets the index found.
            if (i >= 0 && !Multiple(hwnd)) SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return i;
        }
        case LB_GETTOPINDEX: return Top(s);
        case LB_SETTOPINDEX:
            // Index 0 is accepted even in an empty list.
            if (!ValidIndex(s, wParam) && wParam != 0) return LB_ERR;
            s.m_bars.Axis(ScrollBars::kVertical).m_pos = static_cast<int>(wParam);
            Content(hwnd, s);  // a list with a bar shows a full last page
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case LB_GETCARETINDEX: return s.m_caret;
        case LB_SETCARETINDEX:
            if (!ValidIndex(s, wParam)) return LB_ERR;
            s.m_caret = static_cast<int>(wParam);
            EnsureVisible(hwnd, s, s.m_caret);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case LB_GETHORIZONTALEXTENT: return s.m_horizontalExtent;
        case LB_SETHORIZONTALEXTENT:
            s.m_horizontalExtent = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case LB_GETITEMHEIGHT: return s.m_itemHeight;
        case LB_SETITEMHEIGHT:
            // Zero must be refused because the height is a divisor.
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
            s.m_itemHeight = LOWORD(lParam);
            // From now on a change of font leaves the height alone.
            s.m_itemHeightSet = true;
            return 0;
        case LB_GETITEMRECT: {
            // An empty list still answers for index 0, with the place its first item would take.
            if (!ValidIndex(s, wParam) && !(wParam == 0 && count == 0)) return LB_ERR;
            const RECT area = Content(hwnd, s);
            // Items above the view get a top above the area: with Top at 3 and 16-pixel items,
            // item 1 lies 32 pixels higher.
            LONG top = area.top + (static_cast<LONG>(wParam) - Top(s)) * s.m_itemHeight;
            // Scrolled across, an item starts left of the box.
            *reinterpret_cast<RECT*>(lParam) = RECT{area.left - Left(s), top, area.right, top + s.m_itemHeight};
            return TRUE;
        }
        case LB_ITEMFROMPOINT: {
            int i = ItemAt(hwnd, s, PointOf(lParam));
            // The high word is 1 when no item was hit, and the low word then names the last item,
            // or 0 in an empty list.
            return i >= 0 ? MAKELRESULT(static_cast<WORD>(i), 0) : MAKELRESULT(static_cast<WORD>(std::max(count - 1, 0)), 1);
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// Gives the procedure a name with external linkage, as ListBoxProc is local to this source.
LRESULT ListBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ListBoxProc(hwnd, message, wParam, lParam);
}

}  // namespace qm::ui

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it LBN_DBLCLK would never go
// out.
QM_CONTROL_CLASS(WC_LISTBOX, &qm::ui::ListBoxProcedure, CS_DBLCLKS)
