#pragma once
// Deferred enabling and checking of a window's controls: the program says
// what a control should look like (UIEnable, UISetCheck) and the states are
// applied together (UIUpdateChildWindows, typically from an idle handler).
// Only the controls listed in the class's map take part:
//
//   BEGIN_UPDATE_UI_MAP(CMainDlg)
//       UPDATE_ELEMENT(IDC_APPLY, UPDUI_CHILDWINDOW)
//   END_UPDATE_UI_MAP()
#include <map>

#include "platform/ui/User.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

inline constexpr WORD UPDUI_ENABLED = 0x0000;
inline constexpr WORD UPDUI_DISABLED = 0x0100;
inline constexpr WORD UPDUI_CHECKED = 0x0200;
inline constexpr WORD UPDUI_CHILDWINDOW = 0x0010;

struct _AtlUpdateUIMap {
    WORD m_nID;
    WORD m_wType;
};

#define BEGIN_UPDATE_UI_MAP(theClass)                          \
public:                                                        \
    static const _AtlUpdateUIMap* GetUpdateUIMap() {           \
        static const _AtlUpdateUIMap theMap[] = {
#define UPDATE_ELEMENT(nID, wType) {static_cast<WORD>(nID), static_cast<WORD>(wType)},
#define END_UPDATE_UI_MAP()              \
        {static_cast<WORD>(-1), 0}};     \
        return theMap;                   \
    }

template <class T>
class CUpdateUI {
public:
    BOOL UIEnable(int nID, BOOL bEnable) { return Set(nID, UPDUI_DISABLED, !bEnable); }
    BOOL UISetCheck(int nID, int nCheck) { return Set(nID, UPDUI_CHECKED, nCheck != 0); }
    // Applies the pending states to the map's child windows.
    BOOL UIUpdateChildWindows() {
        HWND parent = static_cast<T*>(this)->m_hWnd;
        for (const _AtlUpdateUIMap* e = T::GetUpdateUIMap(); e->m_nID != static_cast<WORD>(-1); ++e) {
            if (!(e->m_wType & UPDUI_CHILDWINDOW)) continue;
            auto it = m_pending.find(e->m_nID);
            if (it == m_pending.end()) continue;
            HWND child = ::GetDlgItem(parent, e->m_nID);
            if (child == nullptr) continue;
            ::EnableWindow(child, (it->second & UPDUI_DISABLED) ? FALSE : TRUE);
            ::SendMessageW(child, BM_SETCHECK, (it->second & UPDUI_CHECKED) ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        m_pending.clear();
        return TRUE;
    }

private:
    // FALSE for a control the map does not list.
    BOOL Set(int nID, WORD flag, bool on) {
        for (const _AtlUpdateUIMap* e = T::GetUpdateUIMap(); e->m_nID != static_cast<WORD>(-1); ++e) {
            if (e->m_nID != nID) continue;
            auto it = m_pending.emplace(e->m_nID, e->m_wType & (UPDUI_DISABLED | UPDUI_CHECKED)).first;
            it->second = static_cast<WORD>(on ? (it->second | flag) : (it->second & ~flag));
            return TRUE;
        }
        return FALSE;
    }

    std::map<WORD, WORD> m_pending;  // wanted state flags by control id
};
