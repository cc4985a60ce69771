/*
 * Numbers shared by the dialog class and the resource tables, so that both name a template, icon
 * or message alike.
 */
#pragma once
// Resource ids of the set-up host.
#include "platform/base/Types.h"

inline constexpr UINT IDD_QMSETUPTEST_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 131;
inline constexpr UINT IDC_QMSETUPCTRL1 = 1000;

// String table.
inline constexpr UINT IDS_FINISH_SETUP = 1;
inline constexpr UINT IDS_START_NO_ARGUMENT = 2;
inline constexpr UINT IDS_START_RUNNING = 3;
inline constexpr UINT IDS_START_NO_SDK = 4;
inline constexpr UINT IDS_START_LOCKED = 5;
