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
inline constexpr unsigned IDC_TAB01_INHIBIT = 1015;
inline constexpr unsigned IDC_TAB01_OFFSET = 1026;
inline constexpr unsigned IDC_TAB01_SPIN1 = 1034;
inline constexpr unsigned IDC_TAB01_SEARCH1 = 1035;  // the four search buttons: 1035-1038
inline constexpr unsigned IDC_TAB01_SPIN2 = 1040;
inline constexpr unsigned IDC_TAB01_SPIN3 = 1042;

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
