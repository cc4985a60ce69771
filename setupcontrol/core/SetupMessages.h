#pragma once
// The progress message an exchange posts to its owner (the wizard frame):
// wParam the phase, lParam the percentage.
#include "platform/ui/UiTypes.h"

inline constexpr UINT WM_USER_PROGRESS = 0x0400 + 10;
inline constexpr WPARAM kProgressReceive = 0x300;
inline constexpr WPARAM kProgressSend = 0x301;
