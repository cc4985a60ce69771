/*
 * Describes the console's dialogs, strings, version data and pictures as tables in code and joins
 * them in kQMRMXResources. The main, status and About dialogs are laid out here, and the templates
 * from ConsolePageDialogs are appended to them. Some tables are built by functions during static
 * initialisation, so their order in the file matters: each must stand below those it draws on.
 * LoadConsoleIcon is the one function offered to other code, and it finds the icon by the id given
 * in the picture table.
 */
#include "afconsole/core/QMRMXResources.h"

#include <iterator>
#include <vector>

#include "afconsole/core/QMRMXIds.h"
#include "afconsole/pages/PageIds.h"
#include "afconsole/pages/PageResources.h"
#include "platform/base/Module.h"
#include "platform/mfc/Mfc.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

// The pictures are embedded as PNG bytes defined elsewhere. Each needs its own size variable,
// because sizeof cannot be applied to an array declared without a bound.
extern const unsigned char kImage_qmrmx_png[];
extern const unsigned int kImage_qmrmx_pngSize;
extern const unsigned char kImage_arrow_up_png[];
extern const unsigned int kImage_arrow_up_pngSize;
extern const unsigned char kImage_arrow_down_png[];
extern const unsigned int kImage_arrow_down_pngSize;
// The recipe page's pictures.
extern const unsigned char kImage_arrow_left_png[];
extern const unsigned int kImage_arrow_left_pngSize;
extern const unsigned char kImage_arrow_right_png[];
extern const unsigned int kImage_arrow_right_pngSize;
extern const unsigned char kImage_document_png[];
extern const unsigned int kImage_document_pngSize;
extern const unsigned char kImage_computer_png[];
extern const unsigned int kImage_computer_pngSize;

namespace {

using qm::res::DialogItem;

constexpr DWORD kShown = WS_VISIBLE;
// Navigation and the left column stay hidden until the device is connected.
constexpr DWORD kPageButton = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP;
// Has no WS_VISIBLE, and neither does kColumnText below; code has to show these controls. The
// pane's items add WS_VISIBLE themselves.
constexpr DWORD kNavigation = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kColumnText = SS_LEFT;
// The console pane starts here, right of the pages.
constexpr short kPane = 459;

// The order of the items is also the tab order. WS_GROUP on Main opens the radio group and
// WS_GROUP on Exit closes it, so the five page buttons between them exclude one another; a button
// inserted there joins the group. Coordinates are dialog units, which scale with the font. The
// pane's widest rows end at kPane + 330 = 789, just inside the dialog's width of 795.
const DialogItem kMainItems[] = {
    {IDC_MAIN, u"Button", u"Main", kPageButton | WS_GROUP, 0, 7, 44, 91, 16},
    {IDC_OBJ_INFO, u"Button", u"Obj. Info.", kPageButton, 0, 7, 84, 91, 15},
    {IDC_FOCUS_INFO, u"Button", u"Focus Info.", kPageButton, 0, 7, 102, 91, 15},
    {IDC_RECIPE, u"Button", u"Recipe", kPageButton, 0, 7, 121, 91, 15},
    {IDC_CALIBRATION, u"Button", u"Calibration", kPageButton, 0, 7, 139, 91, 15},
    {IDC_EXIT, u"Button", u"Exit", kNavigation | WS_GROUP, 0, 7, 288, 91, 16},
    {IDC_CUSTOMIZE, u"Button", u"Customize", kNavigation, 0, 105, 288, 69, 16},
    {IDC_RETURN, u"Button", u"Return", kNavigation, 0, 282, 288, 52, 16},
    {IDC_NEXT, u"Button", u"Next", kNavigation, 0, 335, 288, 53, 16},
    {IDC_FINISH, u"Button", u"Finish", kNavigation, 0, 389, 288, 54, 16},
    {IDC_GUIDANCE, u"Static", u"", SS_LEFT | WS_BORDER, 0, 105, 257, 338, 26},
    {IDC_SETUP_MENU, u"Static", u"SETUP MENU", kColumnText, 0, 7, 32, 91, 10},
    {IDC_VERSION_LABEL, u"Static", u"QM-RMX Ver.", kColumnText, 0, 7, 7, 45, 10},
    {IDC_VERSION_COLON1, u"Static", u":", kColumnText, 0, 52, 7, 4, 10},
    {IDC_CONSOLE_VERSION, u"Static", u"", kColumnText, 0, 57, 7, 41, 10},
    {IDC_SETUP_VERSION_LABEL, u"Static", u"Setup Ver.", kColumnText, 0, 7, 18, 45, 10},
    {IDC_VERSION_COLON2, u"Static", u":", kColumnText, 0, 52, 18, 4, 10},
    {IDC_DEVICE_VERSION, u"Static", u"", kColumnText, 0, 57, 18, 41, 10},
    {IDC_DEVICE_STATUS, u"Static", u"DEVICE STATUS", kColumnText, 0, 7, 162, 91, 10},
    {IDC_INHIBIT_LABEL, u"Static", u"Inhibition of Obj. Rot", kColumnText, 0, 18, 175, 80, 10},
    {IDC_GAIN_LABEL, u"Static", u"Gain Control", kColumnText, 0, 18, 188, 80, 10},
    {IDC_AF_DOF_LABEL, u"Static", u"AF DOF", kColumnText, 0, 7, 201, 45, 10},
    {IDC_CELL_VALUE1, u"Static", u"0.25", kColumnText, 0, 52, 201, 25, 10},
    {IDC_DOF_UNIT1, u"Static", u"DOF", kColumnText, 0, 78, 201, 20, 10},
    {IDC_INDICATOR_DOF_LABEL, u"Static", u"Indicator DOF", kColumnText, 0, 7, 214, 45, 10},
    {IDC_CELL_VALUE1 + 1, u"Static", u"0.5", kColumnText, 0, 52, 214, 25, 10},
    {IDC_DOF_UNIT2, u"Static", u"DOF", kColumnText, 0, 78, 214, 20, 10},
    {IDC_CCD_LABEL, u"Static", u"CCD Mode", kColumnText, 0, 7, 227, 45, 10},
    {IDC_CELL_VALUE1 + 2, u"Static", u"Normal", kColumnText, 0, 52, 227, 45, 10},
    {IDC_CONTRAST_LABEL, u"Static", u"Contrast Ratio", kColumnText, 0, 7, 240, 45, 10},
    {IDC_CELL_VALUE1 + 3, u"Static", u"100", kColumnText, 0, 52, 240, 25, 10},
    {IDC_PERCENT_UNIT, u"Static", u"%", kColumnText, 0, 78, 240, 20, 10},
    {IDC_INHIBIT_LAMP, u"Static", u"", SS_LEFT, 0, 7, 175, 8, 8},
    {IDC_GAIN_LAMP, u"Static", u"", SS_LEFT, 0, 7, 188, 8, 8},
    {IDC_REDRAW_AREA, u"Static", u"", SS_LEFT, 0, 0, 0, 105, 255},
    {IDC_BUTTON8, u"Button", u"Button8", kNavigation, 0, 7, 270, 40, 12},
    // The console pane. The service code that uncovers it widens the window
    // to 15 pixels past Send, so nothing of the pane lies further right.
    {IDC_CLEAR1, u"Button", u"Clear1", WS_VISIBLE | WS_TABSTOP, 0, kPane + 110, 232, 40, 14},
    {IDC_CLEAR2, u"Button", u"Clear2", WS_VISIBLE | WS_TABSTOP, 0, kPane + 155, 232, 40, 14},
    {IDC_BUTTON1, u"Button", u"Button1", WS_VISIBLE | WS_TABSTOP, 0, kPane + 200, 232, 40, 14},
    {IDC_COMMAND, u"Edit", nullptr, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, kPane, 250, 285, 14},
    {IDC_SEND, u"Button", u"Send", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, kPane + 290, 250, 40, 14},
    {IDC_DEVICE, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, kPane, 268, 90, 12},
    {IDC_EXCHANGE_STATUS, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, kPane + 95, 268, 235, 12},
    {IDC_REPLY, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, kPane, 284, 330, 12},
    {IDC_REPLY2, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, kPane, 300, 330, 12},
    {IDC_EDIT_SPARE, u"Edit", nullptr, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, kPane, 316, 330, 14},
    {IDC_RETURN_SIZE, u"Button", u"Return Size", WS_VISIBLE | WS_TABSTOP, 0, kPane + 245, 232, 85, 14},
};
// DS_SETFONT makes the dialog use the font named in its template; without it the system font would
// apply and change the size of every dialog unit.
constexpr DWORD kMainStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;

// 0xFFFF is the customary id for statics that no code addresses. IDOK lets the standard dialog
// handling close the box.
const DialogItem kAboutItems[] = {
    {IDC_ABOUT_ICON, u"Static", nullptr, SS_ICON | kShown, 0, 11, 17, 20, 20},
    {0xFFFF, u"Static", u"QM-RMX, Version 2.21", SS_LEFT | SS_NOPREFIX | kShown, 0, 40, 10, 119, 8},
    {0xFFFF, u"Static", u"The autofocus unit's console", SS_LEFT | kShown, 0, 40, 25, 119, 8},
    {IDOK, u"Button", u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | kShown, 0, 178, 7, 50, 14},
};
// The status monitor: never shown, its statics mirror the decoded block.
const char16_t* const kStatusLabels[] = {
    u"03h Bit0-3 : Mic ",      u"05h Bit0-2: Revo Address",   u"10h Bit0-16: Offset Pos", u"12h Bit2: AF Mode",
    u"12h Bit3: Revo/Offset Mode", u"12h Bit4: Search Mode",  u"12h Bit5-6: Limit Status", u"13h Bit0-1: Search Mode2",
    u"13h Bit2: Offset Mode",  u"1Ah Bit0-7: Progress",       u"1Bh Bit0-7: Procedure",   u"1Fh Bit0-7: AF Status",
    u"38h Bit0-31: Z Pos",
};
// Builds one label and one value static per entry of kStatusLabels, then the two dump rows. The 13
// labels take ids 1062 to 1074, and the next id, 1075, is already IDC_STATUS_DUMP1, so a further
// label would collide with it. Rows start at 18 and step by 11, so the last is at 150 and ends at
// 159, inside the group box that ends at 165.
std::vector<DialogItem> StatusItems() {
    std::vector<DialogItem> items = {{0xFFFF, u"Button", u"Microscope Status", BS_GROUPBOX | kShown, 0, 7, 5, 190, 160}};
    short y = 18;
    UINT value = IDC_STATUS_VALUE1;
    for (const char16_t* label : kStatusLabels) {
        items.push_back({0xFFFF, u"Static", label, SS_LEFT | kShown, 0, 14, y, 110, 9});
        items.push_back({value++, u"Static", u"--", SS_LEFT | kShown, 0, 128, y, 60, 9});
        // Adding an int to a short gives an int, hence the cast back to the coordinate type.
        y = static_cast<short>(y + 11);
    }
    const DialogItem dump[] = {
        {0xFFFF, u"Static", u"0", SS_LEFT | kShown, 0, 7, 170, 10, 9},
        {IDC_STATUS_DUMP1, u"Static", u"", SS_LEFT | kShown, 0, 20, 170, 260, 9},
        {0xFFFF, u"Static", u"32", SS_LEFT | kShown, 0, 283, 170, 12, 9},
        {0xFFFF, u"Static", u"33", SS_LEFT | kShown, 0, 7, 182, 12, 9},
        {IDC_STATUS_DUMP2, u"Static", u"", SS_LEFT | kShown, 0, 20, 182, 260, 9},
        {0xFFFF, u"Static", u"64", SS_LEFT | kShown, 0, 283, 182, 12, 9},
    };
    items.insert(items.end(), std::begin(dump), std::end(dump));
    return items;
}
// Must stay above kDialogs: globals of one file are initialised from top to bottom, and AllDialogs
// uses this list.
const std::vector<DialogItem> kStatusItems = StatusItems();
// A child window without WS_VISIBLE, so creating it shows nothing.
constexpr DWORD kStatusStyle = WS_CHILD | DS_SETFONT;

constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// One template per dialog for both languages: the Japanese captions are set in code.
std::vector<qm::res::DialogTemplate> AllDialogs() {
    std::vector<qm::res::DialogTemplate> dialogs = {
        {IDD_QMRMX_DIALOG, 0x0409, kMainStyle, WS_EX_APPWINDOW, 0, 0, 795, 337, u"QM-RMX", 9, u"MS UI Gothic",
         kMainItems},
        {IDD_STATUS, 0x0409, kStatusStyle, 0, 0, 0, 300, 195, u"Status", 9, u"MS UI Gothic", kStatusItems},
        {IDD_ABOUTBOX, 0x0409, kAboutStyle, 0, 0, 0, 235, 55, u"Version Information QM-RMX", 9, u"MS UI Gothic",
         kAboutItems},
    };
    // Called during static initialisation, when the order between source files is not fixed.
    // ConsolePageDialogs must therefore not depend on another file's global that is itself built
    // at run time.
    const auto pages = ConsolePageDialogs();
    dialogs.insert(dialogs.end(), pages.begin(), pages.end());
    return dialogs;
}
const std::vector<qm::res::DialogTemplate> kDialogs = AllDialogs();

// Both languages carry the same three ids, so a string added here needs its entry in kJapanese
// too. The ampersand marks the menu's access key.
const qm::res::StringEntry kEnglish[] = {
    {IDS_ABOUTBOX, u"&About QM-RMX..."},
    {IDS_CONNECT_DEVICE, u"Please connect with a device."},
    {IDS_INPUT_COMMAND, u"Please input a send command."},
};
const qm::res::StringEntry kJapanese[] = {
    {IDS_ABOUTBOX, u"バージョン情報 QM-RMX(&A)..."},
    {IDS_CONNECT_DEVICE, u"デバイスに接続してください"},
    {IDS_INPUT_COMMAND, u"送信コマンドを入力してください。"},
};
// 0x0409 is US English and 0x0411 is Japanese.
const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};

// The version is written out several times: in FileVersion and ProductVersion here, as numbers in
// kVersion, and as 2.21 in the About box. Change them together.
const qm::res::VersionString kVersionStrings[] = {
    {u"FileDescription", u"QM-RMX"},
    {u"FileVersion", u"2, 2, 1, 0"},
    {u"InternalName", u"QM-RMX"},
    {u"OriginalFilename", u"QM-RMX.exe"},
    {u"ProductName", u"QM-RMX"},
    {u"ProductVersion", u"2, 2, 1, 0"},
};
// The strings are filed under Japanese, with code page 1200, which is UTF-16.
const qm::res::VersionBlock kVersionBlocks[] = {{0x0411, 1200, kVersionStrings}};
const qm::res::VersionInfo kVersion = {{2, 2, 1, 0}, {2, 2, 1, 0}, VFT_APP, kVersionBlocks};

// Code loads a picture by its id and kind, so both must match the loading call; LoadConsoleIcon
// asks for IDR_MAINFRAME as an icon.
const qm::res::ImageResource kImages[] = {
    {IDR_MAINFRAME, qm::res::ImageKind::Icon, {kImage_qmrmx_png, kImage_qmrmx_pngSize}},
    // The main operation page's arrows.
    {143, qm::res::ImageKind::Bitmap, {kImage_arrow_up_png, kImage_arrow_up_pngSize}},
    {145, qm::res::ImageKind::Bitmap, {kImage_arrow_down_png, kImage_arrow_down_pngSize}},
    // The recipe page.
    {IDB_ARROW_LEFT, qm::res::ImageKind::Bitmap, {kImage_arrow_left_png, kImage_arrow_left_pngSize}},
    {IDB_ARROW_RIGHT, qm::res::ImageKind::Bitmap, {kImage_arrow_right_png, kImage_arrow_right_pngSize}},
    {IDB_DOCUMENT, qm::res::ImageKind::Bitmap, {kImage_document_png, kImage_document_pngSize}},
    {IDB_COMPUTER, qm::res::ImageKind::Bitmap, {kImage_computer_png, kImage_computer_pngSize}},
};

}  // namespace

// Stands last because it refers to the tables above, some of which are only filled during static
// initialisation.
const qm::res::ModuleResources kQMRMXResources = {kStrings, {}, &kVersion, kDialogs, kImages};

HICON LoadConsoleIcon() {
    // A program's own table is found through its module handle.
    HINSTANCE resources = AfxGetResourceHandle();
    // LoadIconW treats a null instance as a request for one of the system's predefined icons, so
    // the handle of the running program is put in its place. MAKEINTRESOURCEW then passes the
    // number as the resource name.
    if (resources == nullptr) resources = ::GetModuleHandleW(nullptr);
    return ::LoadIconW(resources, MAKEINTRESOURCEW(IDR_MAINFRAME));
}
