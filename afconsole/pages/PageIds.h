#pragma once
// Resource ids of the console's pages and dialogs: their templates and the
// controls the main dialog reaches on them. Control ids are per page.

inline constexpr unsigned IDD_TAB01 = 101;
inline constexpr unsigned IDD_TAB02 = 103;
inline constexpr unsigned IDD_DLG01 = 147;
inline constexpr unsigned IDD_CPRG01 = 148;
inline constexpr unsigned IDD_TAB03 = 149;
inline constexpr unsigned IDD_TAB04 = 150;
inline constexpr unsigned IDD_TAB05 = 151;
inline constexpr unsigned IDD_TAB06 = 152;
inline constexpr unsigned IDD_TAB07 = 153;
inline constexpr unsigned IDD_TAB08 = 154;
inline constexpr unsigned IDD_DLG01_TAB01 = 155;
inline constexpr unsigned IDD_DLG01_TAB02 = 156;
inline constexpr unsigned IDD_CUS_DLG01 = 157;
inline constexpr unsigned IDD_CUS_TAB01 = 158;  // Cus_Tab02 ... Cus_Tab08 follow: 159-165
inline constexpr unsigned IDD_CPRG02 = 166;

// Tab01, the main operation page.
inline constexpr unsigned IDC_TAB01_ADDRESS1 = 1010;  // the revolver-address buttons 1010-1014
inline constexpr unsigned IDC_TAB01_INHIBIT = 1015;
inline constexpr unsigned IDC_TAB01_AF_ON = 1021;
inline constexpr unsigned IDC_TAB01_AF_OFF = 1022;
inline constexpr unsigned IDC_TAB01_RECIPE = 1023;
inline constexpr unsigned IDC_TAB01_LOAD = 1024;
inline constexpr unsigned IDC_TAB01_MIC = 1025;
inline constexpr unsigned IDC_TAB01_OFFSET_ON = 1027;
inline constexpr unsigned IDC_TAB01_OFFSET_OFF = 1028;
inline constexpr unsigned IDC_TAB01_RANGE1 = 1033;
inline constexpr unsigned IDC_TAB01_UPPER2 = 1039;
inline constexpr unsigned IDC_TAB01_LOWER2 = 1041;
// The hidden statics marking where the lamps and pictures are drawn: 1156-1180.
inline constexpr unsigned IDC_TAB01_ANCHOR_FIRST = 1156;
inline constexpr unsigned IDC_TAB01_ANCHOR_LAST = 1180;
// Labels and group boxes.
inline constexpr unsigned IDC_TAB01_LABEL = 0xFFFF;
inline constexpr unsigned IDC_TAB01_OFFSET = 1026;
inline constexpr unsigned IDC_TAB01_SPIN1 = 1034;
inline constexpr unsigned IDC_TAB01_SEARCH1 = 1035;  // the four search buttons: 1035-1038
inline constexpr unsigned IDC_TAB01_SPIN2 = 1040;
inline constexpr unsigned IDC_TAB01_SPIN3 = 1042;

// The focus jog of the main operation page and the focusing pages: the nine
// speed buttons 1043-1051 (index 0-8, fastest first), UP and DOWN.
inline constexpr unsigned IDC_JOG_SPEED1 = 1043;
inline constexpr int kJogSpeeds = 9;
inline constexpr unsigned IDC_JOG_UP = 1052;
inline constexpr unsigned IDC_JOG_DOWN = 1053;

// Tab02, the objective registration page.
inline constexpr unsigned IDC_TAB02_LIST1 = 1055;  // one list per revolver address: 1055-1059
inline constexpr unsigned IDC_TAB02_TABS = 1076;
inline constexpr unsigned IDC_TAB02_NAMES1 = 1077;
inline constexpr unsigned IDC_TAB02_NAMES2 = 1078;
inline constexpr unsigned IDC_TAB02_TABS_FRAME = 1143;
inline constexpr unsigned IDC_TAB02_LIST_FRAME = 1144;

// Tab04 and Tab07: the revolver-address buttons 1083-1087.
inline constexpr unsigned IDC_ADDRESS1 = 1083;

// Tab06, the recipe-names page: the new name of recipe 1.
inline constexpr unsigned IDC_TAB06_NAME_EDIT = 1001;

// Tab07, calibration: the objective labels of parameter block 19.
inline constexpr unsigned IDC_TAB07_LABELS[5] = {1119, 1120, 1138, 1139, 1140};

// Dlg01_Tab02, the reservation table: the objective labels of addresses 1-5.
inline constexpr unsigned IDC_DLG01_TAB02_LABEL1 = 1163;  // 1163-1167

// Cus_Dlg01: its page buttons 1012-1019.
inline constexpr unsigned IDC_CUS_SOFTLIMIT = 1012;

// Recipe names and customise (Tab06, Cus_Dlg01, Cus_Tab01).
inline constexpr unsigned IDC_TAB06_CURRENT[10] = {1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1078, 1079};
inline constexpr unsigned IDC_TAB06_NEW[10] = {1001, 1080, 1081, 1082, 1042, 1043, 1044, 1045, 1046, 1047};
inline constexpr unsigned IDC_TAB06_SET1 = 1010;  // the ten Set buttons: 1010-1019
inline constexpr unsigned IDC_TAB06_GROUP = 1122;
inline constexpr unsigned IDC_TAB06_CURRENT_HEADING = 1123;
inline constexpr unsigned IDC_TAB06_NEW_HEADING = 1124;
inline constexpr unsigned IDC_CUS_AFSPEED = 1013;
inline constexpr unsigned IDC_CUS_RECIPE = 1019;
inline constexpr unsigned IDC_CUS_EXIT = 1010;
inline constexpr unsigned IDC_CUS_PAGE_ANCHOR = 1161;
inline constexpr unsigned IDC_CUS_TAB02_TABS = 1076;
inline constexpr unsigned IDC_CUS_TAB02_TABS_ANCHOR = 1160;
inline constexpr unsigned IDC_CUS_TAB02_SLIDER1 = 1026;  // the six speed sliders: 1026-1031
inline constexpr unsigned IDC_CUS_TAB07_SPIN = 1118;
inline constexpr unsigned IDC_CUS_TAB01_FOCUS = 1057;
inline constexpr unsigned IDC_CUS_TAB01_UPPER = 1058;
inline constexpr unsigned IDC_CUS_TAB01_LOWER = 1059;
inline constexpr unsigned IDC_CUS_TAB01_AUTO_POS = 1060;
inline constexpr unsigned IDC_CUS_TAB01_AUTO_MODE = 1061;
inline constexpr unsigned IDC_CUS_TAB01_UPPER_STATE = 1062;
inline constexpr unsigned IDC_CUS_TAB01_LOWER_STATE = 1063;
inline constexpr unsigned IDC_CUS_TAB01_LOWER_SLIDER = 1026;
inline constexpr unsigned IDC_CUS_TAB01_UPPER_SLIDER = 1027;
inline constexpr unsigned IDC_CUS_TAB01_LOWER_EDIT = 1001;
inline constexpr unsigned IDC_CUS_TAB01_UPPER_EDIT = 1002;
inline constexpr unsigned IDC_CUS_TAB01_LOWER_CANCEL = 1010;
inline constexpr unsigned IDC_CUS_TAB01_LOWER_CURRENT = 1011;
inline constexpr unsigned IDC_CUS_TAB01_LOWER_SET = 1012;
inline constexpr unsigned IDC_CUS_TAB01_UPPER_SET = 1013;
inline constexpr unsigned IDC_CUS_TAB01_RECIPE_CLEAR = 1014;
inline constexpr unsigned IDC_CUS_TAB01_AUTO_CANCEL = 1016;
inline constexpr unsigned IDC_CUS_TAB01_AUTO_SET = 1017;
inline constexpr unsigned IDC_CUS_TAB01_UPPER_CANCEL = 1018;
inline constexpr unsigned IDC_CUS_TAB01_UPPER_CURRENT = 1019;
inline constexpr unsigned IDC_CUS_TAB01_RECIPES = 1055;

// Cus_Tab02 ... Cus_Tab07: the AF speed page and the five cell setting pages.
inline constexpr unsigned IDC_CUS_SAVE = 1013;
inline constexpr unsigned IDC_CUS_RECIPE_LIST = 1023;
inline constexpr unsigned IDC_CUS_LOAD = 1024;
inline constexpr unsigned IDC_CUS_STEP1 = 1122;  // the instruction group boxes: 1122-1125
inline constexpr unsigned IDC_CUS_TAB02_SPEEDS[6] = {1057, 1058, 1077, 1078, 1116, 1117};
inline constexpr unsigned IDC_CUS_TAB02_LABEL1 = 1144;  // six speed labels, then six unit labels: 1144-1155
inline constexpr unsigned IDC_CUS_CELL_LIST1 = 1055;   // one list per revolver address: 1055-1059
inline constexpr unsigned IDC_CUS_CELL_VALUE1 = 1014;  // the value buttons: 1014-1022
inline constexpr unsigned IDC_CUS_TAB07_CONTRAST = 1001;

// Set-up reservations: the reservation form and table (Dlg01_Tab01,
// Dlg01_Tab02) and the progress windows (CPRG01, CPRG02).
inline constexpr unsigned IDC_RESERVE_EXIT = 1010;          // Exit of both pages; Abort of CPRG01
inline constexpr unsigned IDC_RESERVE = 1011;               // Reserve on the form; Setup Start on the table
inline constexpr unsigned IDC_RESERVE_CONTINUE = 1012;
inline constexpr unsigned IDC_RESERVE_GROUP = 1122;
inline constexpr unsigned IDC_RESERVE_VALUE1 = 1057;        // the form's values 1057-1062
inline constexpr unsigned IDC_RESERVE_FOCUS_HEADING = 1123;
inline constexpr unsigned IDC_RESERVE_CALIBRATION_HEADING = 1124;
// The table's cells and Delete buttons, by revolver address 1-5.
inline constexpr unsigned IDC_RESERVE_FOCUS_MARK[5] = {1057, 1058, 1059, 1060, 1061};
inline constexpr unsigned IDC_RESERVE_FOCUS_RESULT[5] = {1062, 1063, 1064, 1078, 1079};
inline constexpr unsigned IDC_RESERVE_CALIBRATION_MARK[5] = {1097, 1098, 1099, 1100, 1101};
inline constexpr unsigned IDC_RESERVE_CALIBRATION_RESULT[5] = {1103, 1104, 1105, 1106, 1107};
inline constexpr unsigned IDC_RESERVE_DELETE[5] = {1108, 1109, 1110, 1111, 1017};
// The progress windows: CPRG01 magnification, title, percentage; CPRG02 title, percentage.
inline constexpr unsigned IDC_PROGRESS_TEXT1 = 1057;
inline constexpr unsigned IDC_PROGRESS_TEXT2 = 1058;
inline constexpr unsigned IDC_PROGRESS_TEXT3 = 1059;
inline constexpr unsigned IDC_PROGRESS_BAR = 1102;
// Objective registration, focus information and calibration (Tab02-Tab05,
// Tab07, Tab08).
inline constexpr unsigned IDC_TAB02_SET = 1010;
inline constexpr unsigned IDC_TAB02_SETUP_FRAME = 1121;
inline constexpr unsigned IDC_TAB02_MOUNTED_FRAME = 1119;
inline constexpr unsigned IDC_TAB02_SELECTED_FRAME = 1120;
// The step pages: title, the group boxes, the set-up condition captions and values.
inline constexpr unsigned IDC_STEP_TITLE = 1122;
inline constexpr unsigned IDC_STEP_GROUP1 = 1123;
inline constexpr unsigned IDC_STEP_GROUP2 = 1124;
inline constexpr unsigned IDC_STEP_GROUP3 = 1125;
inline constexpr unsigned IDC_RECIPE_CAPTION = 1126;
inline constexpr unsigned IDC_MIC_CAPTION = 1127;
inline constexpr unsigned IDC_OBJECTIVE_CAPTION = 1128;
inline constexpr unsigned IDC_RECIPE_VALUE = 1132;
inline constexpr unsigned IDC_MIC_VALUE = 1133;
inline constexpr unsigned IDC_OBJECTIVE_VALUE = 1134;
// Tab03: the recipe table, Inside Setup, recipe 10's name and marks (1057-1061) and headings (1144-1148).
inline constexpr unsigned IDC_TAB03_TABLE = 1055;
inline constexpr unsigned IDC_TAB03_INSIDE = 1012;
inline constexpr unsigned IDC_TAB03_RECIPE10_NAME = 1142;
inline constexpr unsigned IDC_TAB03_RECIPE10_MARK1 = 1057;
inline constexpr unsigned IDC_OBJ_HEADING1 = 1144;
// Tab04 and Tab07: the MIC button and the lamp placeholders 1157-1164.
inline constexpr unsigned IDC_STEP_MIC = 1010;
inline constexpr unsigned IDC_LAMP_BF = 1157;
// Tab05 and Tab08: Set (the jog's speeds, UP and DOWN are the shared jog's ids).
inline constexpr unsigned IDC_STEP_SET = 1010;
// The main dialog's guidance line, which the recipe step writes.
inline constexpr unsigned IDC_HOST_GUIDANCE = 1057;
// Cus_Tab08, recipe copy and transfer.
inline constexpr unsigned IDC_CUS_TAB08_DOWNLOAD = 1013;
inline constexpr unsigned IDC_CUS_TAB08_UPLOAD = 1014;
inline constexpr unsigned IDC_CUS_TAB08_COPY = 1015;
inline constexpr unsigned IDC_CUS_TAB08_SOURCE = 1055;
inline constexpr unsigned IDC_CUS_TAB08_DESTINATION = 1056;
inline constexpr unsigned IDC_CUS_TAB08_COPY_GROUP = 1122;
inline constexpr unsigned IDC_CUS_TAB08_UPLOAD_GROUP = 1123;
inline constexpr unsigned IDC_CUS_TAB08_DOWNLOAD_GROUP = 1124;
inline constexpr unsigned IDC_CUS_TAB08_SOURCE_LABEL = 1125;
inline constexpr unsigned IDC_CUS_TAB08_DESTINATION_LABEL = 1126;
inline constexpr unsigned IDC_CUS_TAB08_UPLOAD_LABEL = 1127;
inline constexpr unsigned IDC_CUS_TAB08_DOWNLOAD_LABEL = 1128;
inline constexpr unsigned IDC_CUS_TAB08_IMAGE1 = 1177;  // the eight image places: 1177-1184
// The transfer pictures.
inline constexpr unsigned IDB_ARROW_LEFT = 174;
inline constexpr unsigned IDB_ARROW_RIGHT = 175;
inline constexpr unsigned IDB_DOCUMENT = 176;
inline constexpr unsigned IDB_COMPUTER = 177;
// CPRG02, the progress window of copies and transfers: title, percentage, bar.
inline constexpr unsigned IDC_CPRG02_TITLE = 1057;
inline constexpr unsigned IDC_CPRG02_PERCENT = 1058;
inline constexpr unsigned IDC_CPRG02_BAR = 1102;
