#pragma once
// The stand-in set-up control's size and the exports a test drives it with
// (looked up by name in the loaded module "qmhosttest_control").
#include "platform/base/Types.h"

inline constexpr LONG kStandInWidth = 600;
inline constexpr LONG kStandInHeight = 350;

using StandInResetProc = void (*)();
using StandInSetStartResultProc = void (*)(LONG result);
using StandInEndCallsProc = LONG (*)();
using StandInFireProc = BOOL (*)(DISPID event, LONG value);
