/*
 * Holds one menu handle per object; DestroyMenu detaches it first, so the destructor cannot
 * destroy the same menu again.
 */
#include "platform/mfc/Menu.h"

#include "platform/mfc/TemporaryMap.h"

BOOL CMenu::Attach(HMENU menu) {
    if (!menu || m_hMenu) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() { return m_hMenu ? ::DestroyMenu(Detach()) : FALSE; }

CMenu* CMenu::FromHandle(HMENU menu) { return qm::mfc::Temporary<CMenu>(menu); }
