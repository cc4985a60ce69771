#pragma once
// The mouse cursor: the system's shapes by their IDC_ names, and one current
// cursor per process, shown over the program's windows on a real screen.
#include "platform/ui/UiTypes.h"

inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512));
inline const LPCWSTR IDC_IBEAM = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513));
inline const LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514));
inline const LPCWSTR IDC_CROSS = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32515));
inline const LPCWSTR IDC_SIZEWE = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32644));
inline const LPCWSTR IDC_SIZENS = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32645));
inline const LPCWSTR IDC_SIZEALL = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32646));
inline const LPCWSTR IDC_NO = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32648));
inline const LPCWSTR IDC_HAND = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32649));
inline const LPCWSTR IDC_APPSTARTING = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32650));

// A system cursor (instance null, an IDC_ name); null for anything else.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
inline HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) { return LoadCursorW(instance, name); }
// Makes the cursor the current one (null hides it); the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace qm::ui {
// The IDC_ number a cursor stands for; 0 for the hidden cursor.
unsigned CursorShape(HCURSOR cursor);
}  // namespace qm::ui
