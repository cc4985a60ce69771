#pragma once
// Resource ids of the autofocus console.

// The main dialog and the About box.
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_QMRMX_DIALOG = 102;
inline constexpr unsigned IDR_MAINFRAME = 168;
// The system menu's command that opens the About box.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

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
inline constexpr unsigned IDC_RETURN_SIZE = 1025;

// Navigation: the bottom row and the five page buttons.
inline constexpr unsigned IDC_EXIT = 1010;
inline constexpr unsigned IDC_NEXT = 1011;
inline constexpr unsigned IDC_MAIN = 1012;
inline constexpr unsigned IDC_OBJ_INFO = 1013;
inline constexpr unsigned IDC_FOCUS_INFO = 1014;
inline constexpr unsigned IDC_RECIPE = 1015;
inline constexpr unsigned IDC_CALIBRATION = 1016;
inline constexpr unsigned IDC_FINISH = 1017;
inline constexpr unsigned IDC_RETURN = 1018;
inline constexpr unsigned IDC_CUSTOMIZE = 1024;
inline constexpr unsigned IDC_BUTTON8 = 1052;
// The guidance line, also the frame the pages are placed by.
inline constexpr unsigned IDC_GUIDANCE = 1057;

// The left column.
inline constexpr unsigned IDC_GAIN_LABEL = 1119;
inline constexpr unsigned IDC_AF_DOF_LABEL = 1120;
inline constexpr unsigned IDC_CELL_VALUE1 = 1121;  // 1121-1124
inline constexpr unsigned IDC_DEVICE_VERSION = 1132;
inline constexpr unsigned IDC_CONSOLE_VERSION = 1133;
inline constexpr unsigned IDC_INDICATOR_DOF_LABEL = 1138;
inline constexpr unsigned IDC_CCD_LABEL = 1139;
inline constexpr unsigned IDC_CONTRAST_LABEL = 1140;
inline constexpr unsigned IDC_INHIBIT_LABEL = 1143;
inline constexpr unsigned IDC_VERSION_LABEL = 1144;
inline constexpr unsigned IDC_SETUP_VERSION_LABEL = 1145;
inline constexpr unsigned IDC_VERSION_COLON1 = 1146;
inline constexpr unsigned IDC_VERSION_COLON2 = 1147;
inline constexpr unsigned IDC_SETUP_MENU = 1148;
inline constexpr unsigned IDC_DEVICE_STATUS = 1149;
inline constexpr unsigned IDC_DOF_UNIT1 = 1150;
inline constexpr unsigned IDC_DOF_UNIT2 = 1151;
inline constexpr unsigned IDC_PERCENT_UNIT = 1152;
inline constexpr unsigned IDC_INHIBIT_LAMP = 1160;
inline constexpr unsigned IDC_GAIN_LAMP = 1161;
inline constexpr unsigned IDC_REDRAW_AREA = 1162;

// The status monitor: a value static per decoded field (1062-1074, in
// the order of the block) and the two rows of the dump.
inline constexpr unsigned IDD_STATUS = 105;
inline constexpr unsigned IDC_STATUS_VALUE1 = 1062;
inline constexpr unsigned IDC_STATUS_DUMP1 = 1075;
inline constexpr unsigned IDC_STATUS_DUMP2 = 1076;

// The About box.
inline constexpr unsigned IDC_ABOUT_ICON = 2100;

// Strings.
inline constexpr unsigned IDS_ABOUTBOX = 101;
inline constexpr unsigned IDS_CONNECT_DEVICE = 2001;
inline constexpr unsigned IDS_INPUT_COMMAND = 2002;
