#pragma once
// Menus as far as the programs use them: a window's system menu, to which a
// program appends its own commands. Choosing an item sends WM_SYSCOMMAND
// with the item's id to the window (the test driver chooses as a person
// would; there is no menu bar).
#include "platform/ui/UiTypes.h"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr WPARAM SC_MOVE = 0xF010;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) { return AppendMenuW(menu, flags, id, text); }
int GetMenuItemCount(HMENU menu);
// -1 for a separator or a position past the end; 0xFFFFFFFF for none.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int size, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);

// The window's system menu, made on first use with the standard commands
// (Move, Close); `revert` drops what the program added and answers null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
