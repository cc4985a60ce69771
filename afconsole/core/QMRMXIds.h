#pragma once
// Resource ids of the autofocus console.

// The main dialog.
inline constexpr unsigned IDD_QMRMX_DIALOG = 102;

// Its console pane.
inline constexpr unsigned IDC_SEND = 1000;
inline constexpr unsigned IDC_COMMAND = 1001;
inline constexpr unsigned IDC_BUTTON1 = 1002;
inline constexpr unsigned IDC_CLEAR1 = 1003;
inline constexpr unsigned IDC_CLEAR2 = 1004;
inline constexpr unsigned IDC_EDIT_SPARE = 1005;
inline constexpr unsigned IDC_EXCHANGE_STATUS = 1006;
inline constexpr unsigned IDC_DEVICE = 1007;
inline constexpr unsigned IDC_REPLY = 1008;
inline constexpr unsigned IDC_REPLY2 = 1009;

// Strings.
inline constexpr unsigned IDS_CONNECT_DEVICE = 2001;
inline constexpr unsigned IDS_INPUT_COMMAND = 2002;
