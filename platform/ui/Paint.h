#pragma once
// Invalidation and WM_PAINT. A window with an update region gets one WM_PAINT
// (after every posted message) while it is visible; BeginPaint or
// ValidateRect empties the region. Invalidating works from any thread.
// BeginPaint hands out a DC of the drawing layer clipped to the update
// region (platform/ui/gdi); EndPaint releases it.
#include "platform/ui/UiTypes.h"

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT at once when the window is visible and has an update
// region; its children are not painted here.
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
