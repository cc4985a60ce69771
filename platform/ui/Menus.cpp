/*
 * Keeps menus as lists of items in one process-wide table and hands out opaque handles to them
 * instead of pointers. The public calls lock the table's mutex, look the handle up and then read
 * or change the items; the helpers in the unnamed namespace take no lock and rely on the caller
 * holding it. A system menu is an ordinary menu with a second map leading from its window to its
 * handle. It is built on first request, and menus of windows that have gone are dropped during a
 * later GetSystemMenu call.
 */
#include "platform/ui/Menus.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Locale.h"
#include "platform/ui/UiText.h"
#include "platform/ui/User.h"

namespace {

struct MenuItem {
    UINT m_flags;
    UINT_PTR m_id;
    std::u16string m_text;
};
struct Menu {
    std::vector<MenuItem> m_items;
};

struct MenuTable {
    std::mutex m_mutex;
    std::map<HMENU, std::unique_ptr<Menu>> m_menus;
    std::map<HWND, HMENU> m_systemMenus;
    // Grows by 4 before each use, so the first handle is 0x4004 and the next 0x4008. Values are
    // not reused, so a destroyed menu's handle does not come to name a newer menu.
    ULONG_PTR m_next = 0x4000;
};
MenuTable& Table() {
    static auto* table = new MenuTable;  // lives as long as the process
    return *table;
}

// The pointer is good only while the caller keeps the mutex, since another thread could otherwise
// destroy the menu.
Menu* Find(MenuTable& table, HMENU menu) {
    auto it = table.m_menus.find(menu);
    return it == table.m_menus.end() ? nullptr : it->second.get();
}

HMENU Make(MenuTable& table) {
    auto menu = reinterpret_cast<HMENU>(table.m_next += 4);
    table.m_menus.emplace(menu, std::make_unique<Menu>());
    return menu;
}

// The item a caller names by command id or by position.
MenuItem* ItemOf(Menu& menu, UINT item, UINT flags) {
    // MF_BYCOMMAND is 0 and cannot be tested for, so lookup by id is what happens when
    // MF_BYPOSITION is absent.
    if (flags & MF_BYPOSITION) return item < menu.m_items.size() ? &menu.m_items[item] : nullptr;
    // Separators are stored with id 0, so they are passed over here; otherwise looking for command
    // 0 could find one. With duplicate ids the first item wins.
    auto it = std::find_if(menu.m_items.begin(), menu.m_items.end(), [item](const MenuItem& m) {
        return !(m.m_flags & MF_SEPARATOR) && m.m_id == item;
    });
    return it == menu.m_items.end() ? nullptr : &*it;
}

void AddStandardItems(Menu& menu) {
    // The low ten bits of a language id are its primary language: 0x0411 & 0x3FF gives 0x11,
    // Japanese, whatever the region.
    const bool japanese = (GetUserDefaultUILanguage() & 0x3FF) == 0x11;
    menu.m_items.push_back({MF_STRING, SC_MOVE, japanese ? u"移動(&M)" : u"&Move"});
    menu.m_items.push_back({MF_SEPARATOR, 0, u""});
    menu.m_items.push_back({MF_STRING, SC_CLOSE, japanese ? u"閉じる(&C)\tAlt+F4" : u"&Close\tAlt+F4"});
}

}  // namespace

HMENU CreatePopupMenu() {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    return Make(table);
}

BOOL DestroyMenu(HMENU menu) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    return table.m_menus.erase(menu) ? TRUE : FALSE;
}

BOOL IsMenu(HMENU menu) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    return Find(table, menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    Menu* menu = Find(table, handle);
    if (!menu) return FALSE;
    menu->m_items.push_back({flags, (flags & MF_SEPARATOR) ? 0 : id, (flags & MF_SEPARATOR) ? u"" : qm::ui::WideText(text)});
    return TRUE;
}

int GetMenuItemCount(HMENU handle) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    Menu* menu = Find(table, handle);
    return menu ? static_cast<int>(menu->m_items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    Menu* menu = Find(table, handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->m_items.size()) return 0xFFFFFFFFu;
    const MenuItem& item = menu->m_items[static_cast<size_t>(position)];
    // A separator answers 0, while an unknown menu or a position out of range answers 0xFFFFFFFF.
    return (item.m_flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(item.m_id);
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    Menu* menu = Find(table, handle);
    MenuItem* found = menu ? ItemOf(*menu, item, flags) : nullptr;
    // An enabled ordinary item answers 0, so callers must compare with 0xFFFFFFFF to detect a
    // missing one.
    return found ? (found->m_flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) : 0xFFFFFFFFu;
}

int GetMenuStringW(HMENU handle, UINT item, LPWSTR text, int size, UINT flags) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    Menu* menu = Find(table, handle);
    MenuItem* found = menu ? ItemOf(*menu, item, flags) : nullptr;
    if (!found) return 0;
    if (!text || size <= 0) return static_cast<int>(found->m_text.size());
    return qm::ui::CopyText(found->m_text, text, size);
}

UINT EnableMenuItem(HMENU handle, UINT item, UINT enable) {
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    Menu* menu = Find(table, handle);
    MenuItem* found = menu ? ItemOf(*menu, item, enable) : nullptr;
    if (!found) return 0xFFFFFFFFu;
    const UINT old = found->m_flags & (MF_GRAYED | MF_DISABLED);
    // Only the two state bits are taken from the argument. With 0x0401 the item is found by
    // position and gains MF_GRAYED, but the 0x0400 is not stored.
    found->m_flags = (found->m_flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) return nullptr;
    MenuTable& table = Table();
    std::lock_guard lock(table.m_mutex);
    // Windows that are gone give their menus back.
    for (auto it = table.m_systemMenus.begin(); it != table.m_systemMenus.end();) {
        if (IsWindow(it->first)) {
            ++it;
        } else {
            table.m_menus.erase(it->second);
            it = table.m_systemMenus.erase(it);
        }
    }
    // Indexing adds a null entry for a window that has none yet. The reference points into the
    // map, so on revert the menu has to be erased through it before the entry goes, and it is not
    // touched after that.
    HMENU& menu = table.m_systemMenus[hwnd];
    if (revert) {
        if (menu) table.m_menus.erase(menu);
        table.m_systemMenus.erase(hwnd);
        return nullptr;
    }
    if (!menu) {
        menu = Make(table);
        AddStandardItems(*Find(table, menu));
    }
    return menu;
}
