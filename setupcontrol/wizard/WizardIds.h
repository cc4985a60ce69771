#pragma once
// Resource ids of the set-up wizard (dialogs, controls, the busy picture)
// and the window and thread messages its windows exchange.
#include "platform/ui/UiConstants.h"
#include "setupcontrol/core/SetupMessages.h"

// Dialogs; a page's id is its dialog's id.
enum : int {
    IDD_CONNECT = 700,
    IDD_INPUT_PASSWORD = 701,
    IDD_QM_MESSAGEBOX = 702,
    IDD_MAIN_CONTROL = 703,
    IDD_PASSWORD = 704,
    IDD_SELECT_SETUP = 706,
    IDD_SETUP_COMPOSE = 707,
    IDD_SETUP_CONTROL = 708,
    IDD_SETUP_ENDING = 709,
    IDD_SETUP_FILTERCUBES = 710,
    IDD_SETUP_INTERLOCK = 711,
    IDD_SETUP_LIMITCONTROL = 712,
    IDD_SETUP_OBJECTIVE = 713,
    IDD_SETUP_OPTIONALCUBE = 714,
    IDD_SETUP_OPTIONALITEM = 715,
    IDD_SETUP_OPTIONALOBJ = 716,
    IDD_SETUP_SETUPMODE = 717,
    IDD_SETUP_SYSTEMNAME = 718,
    IDD_SETUP_LAMP = 719,
};

// Controls of the frame (703).
enum : int {
    IDC_CONNECT = 300,
    IDC_FINISH = 301,
    IDC_NEXT = 302,
    IDC_CHANGE_PASSWORD = 303,
    IDC_PREVIOUS = 304,
    IDC_QUIT = 305,
    IDC_RESET_SYSTEM = 306,
    IDC_AF_SETTING = 307,
    IDC_PAGE_ACCESSORIES = 308,
    IDC_PAGE_CONTROL = 309,
    IDC_PAGE_ENDING = 310,
    IDC_PAGE_FILTERCUBE = 311,
    IDC_PAGE_INTERLOCK = 312,
    IDC_PAGE_OBJECTIVE = 313,
    IDC_PAGE_SETUPMODE = 314,
    IDC_SUBPAGE1 = 315,
    IDC_SUBPAGE2 = 316,
    IDC_SUBPAGE3 = 317,
    IDC_PAGE_SYSTEMNAME = 318,
    IDC_STATUS_AREA = 319,
    IDC_ERROR_AREA = 320,
    IDC_PAGE_LAMP = 321,
    IDC_BAND_LEFT = 691,
    IDC_PAGE_FRAME = 692,
    IDC_BAND_TOP = 693,
};

// Controls of the small dialogs.
enum : int {
    IDC_DEVICE_LIST = 240,
    IDC_PASSWORD_EDIT = 290,
    IDC_NEW_PASSWORD = 340,
    IDC_OLD_PASSWORD = 341,
    IDC_SETUP_ITEMS = 650,
    IDC_MESSAGE_TEXT = 686,
};

// Controls of the Accessories (707), System Name (718), Setup Mode (717),
// Illuminator (719) and Limit Control (712) pages.
enum : int {
    IDC_ACCESSORY_LIST = 350,
    IDC_COMPOSE_AUTO = 351,
    IDC_COMPOSE_MANUAL = 352,
    IDC_SYSTEM_NAME = 360,
    IDC_CONNECTED_LIST = 361,
    IDC_MODE_NORMAL = 365,
    IDC_MODE_FILE = 366,
    IDC_SECTION_LIST = 367,
    IDC_EPI_HALOGEN = 370,
    IDC_EPI_LED = 371,
    IDC_DIA_HALOGEN = 372,
    IDC_DIA_LED = 373,
    IDC_ALWAYS_ROTATES = 375,
    IDC_NO_ROTATION = 376,
};

// Controls of the Ending page (709).
enum : int {
    IDC_ENDING_SAVE = 420,
    IDC_ENDING_SEND = 421,
    IDC_ENDING_LIST = 422,
};

// The busy window's picture.
inline constexpr int IDB_BUSY = 911;

// Messages to the frame. WM_USER+6 goes to the Ending page instead.
inline constexpr UINT WM_USER_STATUS = WM_USER + 1;
inline constexpr UINT WM_USER_ERROR = WM_USER + 2;
inline constexpr UINT WM_USER_ERRORNOTICE = WM_USER + 3;
inline constexpr UINT WM_USER_RESHOWPAGE = WM_USER + 4;
inline constexpr UINT WM_USER_AFSETUPFIN = WM_USER + 5;
inline constexpr UINT WM_USER_SENDFIN = WM_USER + 6;
inline constexpr UINT WM_USER_LOADFIN = WM_USER + 7;
inline constexpr UINT WM_USER_BUSYON = WM_USER + 8;
inline constexpr UINT WM_USER_BUSYOFF = WM_USER + 9;
// WM_USER+10, WM_USER_PROGRESS, is the exchange's (SetupMessages.h).
inline constexpr UINT WM_USER_LAMPCHANGED = WM_USER + 11;

// Thread messages to the busy window's thread.
inline constexpr UINT WM_USER_SPLASH_END = WM_USER + 1000;
inline constexpr UINT WM_USER_SPLASH_SHOW = WM_USER + 1001;
inline constexpr UINT WM_USER_SPLASH_PERCENT = WM_USER + 1002;
inline constexpr UINT WM_USER_SPLASH_TEXT = WM_USER + 1003;
inline constexpr UINT WM_USER_SPLASH_OWNER = WM_USER + 1004;
inline constexpr UINT WM_USER_SPLASH_CENTER = WM_USER + 1005;

// Text kinds of WM_USER_PROGRESS: the busy window's string ids.
inline constexpr WPARAM kProgressReading = 0x300;
inline constexpr WPARAM kProgressSending = 0x301;
