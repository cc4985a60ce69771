#pragma once
// What a list box keeps; the combo box reaches its own list's state too.
#include <string>
#include <vector>

#include "platform/ui/WindowData.h"
#include "platform/ui/controls/ScrollBars.h"

namespace qm::ui {

struct ListBoxItem {
    std::u16string m_text;
    ULONG_PTR m_data = 0;
    bool m_selected = false;  // multiple and extended selection
};

struct ListBoxState : WindowData {
    std::vector<ListBoxItem> m_items;
    int m_current = -1;  // the selection of a single-selection list
    int m_caret = -1;    // the item with the focus rectangle
    int m_anchor = -1;   // where a Shift range starts
    int m_horizontalExtent = 0;
    ScrollBars m_bars;  // and where the view is: the top item, pixels scrolled across
    LONG m_itemHeight = 0;
    bool m_itemHeightSet = false;  // by LB_SETITEMHEIGHT: a font no longer changes it
    bool m_focused = false;
    HFONT m_font = nullptr;
    HWND m_owner = nullptr;  // the combo box whose drop-down list this is
};

// From a drop-down list to its combo box: the user clicked item wParam (-1:
// outside the list).
inline constexpr UINT kListChosen = 0x0400 + 0x3F0;

LRESULT ListBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qm::ui
