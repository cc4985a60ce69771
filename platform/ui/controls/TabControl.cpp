// The tab control: a row of tabs; a click asks the parent (TCN_SELCHANGING,
// which may refuse) and then reports TCN_SELCHANGE. TCM_SETCURSEL is silent.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ClassicLook.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

struct Tab {
    std::u16string m_text;
    LPARAM m_param = 0;
};

// m_current is the index of the chosen tab, or -1 when none is. m_focus is also a tab index, which
// TCM_SETCURFOCUS can move without changing the choice, while m_focused says whether the window
// has the keyboard focus.
struct TabState : WindowData {
    std::vector<Tab> m_tabs;
    int m_current = -1;
    int m_focus = -1;
    bool m_focused = false;
    HFONT m_font = nullptr;
};

LONG TabHeight() { return LineHeight() + 6; }

// Tabs sit in one row from the left, each as wide as its text in the
// control's font plus padding.
LONG TabWidth(HDC dc, const Tab& tab) {
    SIZE size{0, 0};
    // An empty text is not measured and leaves a tab of the padding alone, 12 pixels wide.
    if (!tab.m_text.empty()) GetTextExtentPoint32W(dc, tab.m_text.c_str(), static_cast<int>(tab.m_text.size()), &size);
    return size.cx + 12;
}

// Nothing is cached: the tabs before `i` are measured anew on each call, so a changed text or font
// needs no bookkeeping. Texts 30 and 40 pixels wide give tabs of 42 and 52, the second running
// from 44 to 96. `i` must be a valid index.
RECT TabRect(const TabState& s, size_t i) {
    HDC dc = CreateCompatibleDC(nullptr);
    LONG left = 2, width = 0;
    {
        // The inner block ends the font's scope before DeleteDC, while the DC still exists.
        look::FontScope font(dc, s.m_font);
        for (size_t k = 0; k < i; ++k) left += TabWidth(dc, s.m_tabs[k]);
        width = TabWidth(dc, s.m_tabs[i]);
    }
    DeleteDC(dc);
    return RECT{left, 2, left + width, 2 + TabHeight()};
}

int TabAt(const TabState& s, POINT p) {
    // Tests the plain rectangles of TabRect, not the shifted or widened ones that painting uses.
    for (size_t i = 0; i < s.m_tabs.size(); ++i)
        if (Inside(TabRect(s, i), p)) return static_cast<int>(i);
    return -1;
}

// ---- Look.
// One tab's raised outline, open at the bottom.
void TabOutline(HDC dc, const RECT& r) {
    // The fill and the lines leave out the top corner pixels, which makes the corners look cut.
    look::Fill(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom}, COLOR_BTNFACE);
    look::Line(dc, r.left, r.bottom - 1, r.left, r.top + 1, COLOR_BTNHIGHLIGHT);
    look::Line(dc, r.left + 1, r.top, r.right - 2, r.top, COLOR_BTNHIGHLIGHT);
    look::Line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom, COLOR_BTNSHADOW);
    look::Line(dc, r.right - 1, r.top + 2, r.right - 1, r.bottom, COLOR_3DDKSHADOW);
}

void PaintTabControl(HWND hwnd, HDC dc, const TabState& s) {
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client = ClientRectOf(hwnd);
    look::Fill(dc, client, COLOR_BTNFACE);
    // The body starts exactly where the rectangles of TabRect end.
    RECT body{client.left, 2 + TabHeight(), client.right, client.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    look::FontScope font(dc, s.m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < s.m_tabs.size(); ++i) {
        if (static_cast<int>(i) == s.m_current) continue;  // drawn last, over its neighbours
        RECT r = TabRect(s, i);
        // Tabs that are not chosen sit two pixels lower, so the chosen one looks taller.
        r.top += 2;
        TabOutline(dc, r);
        look::Label(dc, s.m_tabs[i].m_text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    }
    if (s.m_current >= 0 && static_cast<size_t>(s.m_current) < s.m_tabs.size()) {
        // The chosen tab stands out and joins the body: its bottom covers the body's top edge.
        RECT r = TabRect(s, static_cast<size_t>(s.m_current));
        // Two pixels wider on each side, to overlap the neighbours, and one lower, to reach over
        // the body's edge. The label keeps to the narrower rectangle `r`.
        RECT big{r.left - 2, r.top, r.right + 2, r.bottom + 1};
        TabOutline(dc, big);
        RECT label = r;
        label.bottom -= 1;
        look::Label(dc, s.m_tabs[static_cast<size_t>(s.m_current)].m_text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                    enabled);
        if (s.m_focused) {
            InflateRect(&label, -2, -2);
            look::FocusFrame(dc, label);
        }
    }
}

// The path for clicks and arrow keys. Choosing the current tab again is ignored and sends nothing
// to the parent.
void Choose(HWND hwnd, TabState& s, int i) {
    if (i < 0 || i == s.m_current) return;
    // Asked while the old tab is still current, so a refusal has nothing to undo.
    if (NotifyParent(hwnd, TCN_SELCHANGING)) return;  // the parent refused
    // Set before TCN_SELCHANGE, so a parent that answers it by asking for the selection gets the
    // new tab.
    s.m_current = s.m_focus = i;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, TCN_SELCHANGE);
}

LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabState& s = StateOf<TabState>(hwnd);
    const auto count = static_cast<int>(s.m_tabs.size());
    switch (message) {
        // Claims the arrow keys, which a dialog would otherwise use to move between controls.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT:
            PaintWith(hwnd, [&](HDC dc) { PaintTabControl(hwnd, dc, s); });
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        // PaintTabControl fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT: s.m_font = reinterpret_cast<HFONT>(wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s.m_font);
        case WM_LBUTTONDOWN: {
            int i = TabAt(s, PointOf(lParam));
            // A press beside the tabs neither takes the focus nor changes the choice.
            if (i < 0) return 0;
            SetFocus(hwnd);
            Choose(hwnd, s, i);
            return 0;
        }
        case WM_LBUTTONUP: NotifyParent(hwnd, NM_CLICK); return 0;
        case WM_KEYDOWN:
            if (wParam == VK_LEFT && s.m_current > 0) Choose(hwnd, s, s.m_current - 1);
            // The keys stop at either end and do not wrap. With no tab chosen m_current is -1, so
            // Right picks tab 0 and Left does nothing.
            if (wParam == VK_RIGHT && s.m_current + 1 < count) Choose(hwnd, s, s.m_current + 1);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: FocusChanged(hwnd, s.m_focused, message); return 0;
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item) return -1;
            Tab tab;
            if ((item->mask & TCIF_TEXT) && item->pszText) tab.m_text = item->pszText;
            if (item->mask & TCIF_PARAM) tab.m_param = item->lParam;
            // An index past the end appends, and a negative one inserts at the front.
            auto at = std::clamp(static_cast<int>(wParam), 0, count);
            s.m_tabs.insert(s.m_tabs.begin() + at, tab);
            if (s.m_current < 0) s.m_current = s.m_focus = 0;  // the first tab is selected
            else if (s.m_current >= at) ++s.m_current;
            InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case TCM_DELETEITEM: {
            auto i = static_cast<int>(wParam);
            if (i < 0 || i >= count) return FALSE;
            s.m_tabs.erase(s.m_tabs.begin() + i);
            // Deleting the chosen tab leaves none chosen, and no neighbour takes over. Deleting an
            // earlier one shifts the index: with tab 3 chosen, deleting 1 makes it 2.
            if (s.m_current == i) s.m_current = -1;
            else if (s.m_current > i) --s.m_current;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            s.m_tabs.clear();
            s.m_current = s.m_focus = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMCOUNT: return count;
        case TCM_GETCURSEL: return s.m_current;
        case TCM_SETCURSEL: {
            auto i = static_cast<int>(wParam);
            // A bad index returns -1 and keeps the present choice, so this message cannot clear
            // the selection.
            if (i < 0 || i >= count) return -1;
            int old = s.m_current;
            s.m_current = s.m_focus = i;
            InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
        case TCM_GETCURFOCUS: return s.m_focus;
        case TCM_SETCURFOCUS:
            if (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < count) s.m_focus = static_cast<int>(wParam);
            return 0;
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lParam);
            auto i = static_cast<int>(wParam);
            if (!item || i < 0 || i >= count) return FALSE;
            // The caller supplies the buffer in pszText and its size in cchTextMax; the text is
            // copied there.
            if (item->mask & TCIF_TEXT) CopyItemText(s.m_tabs[static_cast<size_t>(i)].m_text, item->pszText, item->cchTextMax);
            if (item->mask & TCIF_PARAM) item->lParam = s.m_tabs[static_cast<size_t>(i)].m_param;
            return TRUE;
        }
        case TCM_SETITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            auto i = static_cast<int>(wParam);
            if (!item || i < 0 || i >= count) return FALSE;
            // Only the fields named in the mask change, and a null text pointer leaves the old
            // text.
            if ((item->mask & TCIF_TEXT) && item->pszText) s.m_tabs[static_cast<size_t>(i)].m_text = item->pszText;
            if (item->mask & TCIF_PARAM) s.m_tabs[static_cast<size_t>(i)].m_param = item->lParam;
            // A new text may change the tab's width and so move the tabs after it; hence the whole
            // control is repainted.
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TCM_GETITEMRECT: {
            auto i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = TabRect(s, static_cast<size_t>(i));
            return TRUE;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            return info ? TabAt(s, info->pt) : -1;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            // The height of the tab row with its top margin. Both branches add two pixels for the
            // body's edge and are exact inverses. With a TabHeight of 20 this is 22, and a window
            // of 0, 0, 200, 100 has the display area 2, 24, 198, 98.
            const LONG top = 2 + TabHeight();
            if (wParam) {  // display area to window
                r->left -= 2;
                r->right += 2;
                r->top -= top + 2;
                r->bottom += 2;
            } else {
                r->left += 2;
                r->right -= 2;
                r->top += top + 2;
                r->bottom -= 2;
            }
            return 0;
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace qm::ui

QM_CONTROL_CLASS(WC_TABCONTROL, &qm::ui::TabProc, CS_DBLCLKS)
