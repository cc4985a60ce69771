// The main operation page.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

constexpr DWORD kGroup = BS_GROUPBOX | kShown;
// An auto radio button drawn as a push button: checking one clears the others of its group, so an
// ON/OFF pair stays exclusive without code. A group runs from an item with WS_GROUP to the next
// one that has it, which is why the first button of each pair adds that style.
constexpr DWORD kPushRadio = BS_AUTORADIOBUTTON | BS_PUSHLIKE | kShown;
constexpr DWORD kRangeEdit = ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// UDS_AUTOBUDDY ties the spin to the window created just before it, so each spin must directly
// follow its edit in the table; an item placed between them would become the buddy instead.
// UDS_SETBUDDYINT writes the spin's position into that edit, and UDS_ARROWKEYS lets the up and
// down keys step it.
constexpr DWORD kRangeSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | kShown;
// Only the rectangle matters. Item 1160 at 127,71, for example, lies just under the BF label at
// 126,60, so moving a label or button means moving its anchor as well.
constexpr DWORD kAnchor = SS_LEFT;  // hidden: the paint draws over it
// The jog finds these buttons as IDC_JOG_SPEED1 plus an index and never reads their captions, so
// id order and caption order must agree with DefaultJogSpeedIndex. A 20x objective gives index 4,
// the button captioned 125 um/s.
constexpr DWORD kSpeed = BS_AUTORADIOBUTTON | kShown;

// The order of the items is the tab order and also sets the radio groups, so rows can't be moved
// freely. The BF label carries WS_GROUP to close the AF ON/OFF pair, the SEARCH2 and FOCUS boxes
// close the search pairs before them, and UP closes the nine speeds. Labels and boxes share one
// id, so a lookup by id can't single one out. The recipe list's height of 100 includes its
// dropped-down part, which is why it exceeds the 33 of its box.
constexpr DialogItem kTab01Items[] = {
    {IDC_TAB01_LABEL, u"Button", u"RECIPE", kGroup, 0, 0, 7, 180, 33},
    {IDC_TAB01_RECIPE, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown, 0, 7, 19, 121, 100},
    {IDC_TAB01_LOAD, u"Button", u"Load", kButton, 0, 133, 18, 37, 13},
    {IDC_TAB01_LABEL, u"Button", u"AUTO FOCUS", kGroup, 0, 0, 42, 112, 81},
    {IDC_TAB01_LABEL, u"Button", u"AUTO FOCUS", kGroup, 0, 116, 42, 64, 81},
    {IDC_TAB01_LABEL, u"Static", u"DISABLE", kLabel, 0, 37, 54, 30, 9},
    {IDC_TAB01_AF_ON, u"Button", u"ON", kPushRadio | WS_GROUP | WS_TABSTOP, 0, 63, 81, 37, 14},
    {IDC_TAB01_AF_OFF, u"Button", u"OFF", kPushRadio, 0, 63, 99, 38, 15},
    {IDC_TAB01_LABEL, u"Static", u"BF", kLabel | WS_GROUP, 0, 126, 60, 12, 9},
    {IDC_TAB01_LABEL, u"Static", u"DF", kLabel, 0, 143, 60, 12, 9},
    {IDC_TAB01_LABEL, u"Static", u"OP", kLabel, 0, 160, 60, 12, 9},
    {IDC_TAB01_MIC, u"Button", u"MIC", kButton, 0, 134, 88, 27, 24},
    {IDC_TAB01_LABEL, u"Button", u"OBJECTIVE", kGroup, 0, 187, 7, 151, 75},
    {IDC_TAB01_INHIBIT, u"Button", u"Inhibition of objective rotation", BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 200,
     17, 124, 9},
    {IDC_TAB01_ADDRESS1, u"Button", u"", kButton, 0, 196, 49, 23, 25},
    {IDC_TAB01_ADDRESS1 + 1, u"Button", u"", kButton, 0, 223, 49, 23, 25},
    {IDC_TAB01_ADDRESS1 + 2, u"Button", u"", kButton, 0, 250, 49, 23, 25},
    {IDC_TAB01_ADDRESS1 + 3, u"Button", u"", kButton, 0, 277, 49, 23, 25},
    {IDC_TAB01_ADDRESS1 + 4, u"Button", u"", kButton, 0, 304, 49, 23, 25},
    {IDC_TAB01_LABEL, u"Button", u"OFFSET", kGroup, 0, 187, 84, 151, 38},
    {IDC_TAB01_OFFSET, TRACKBAR_CLASS, nullptr, TBS_HORZ | TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP | kShown, 0, 193, 97,
     75, 20},
    {IDC_TAB01_OFFSET_ON, u"Button", u"ON", kPushRadio | WS_GROUP | WS_TABSTOP, 0, 273, 102, 27, 16},
    {IDC_TAB01_OFFSET_OFF, u"Button", u"OFF", kPushRadio, 0, 303, 102, 27, 16},
    {IDC_TAB01_LABEL, u"Button", u"SEARCH1", kGroup | WS_GROUP, 0, 0, 126, 180, 57},
    {IDC_TAB01_RANGE1, WC_EDIT, u"", kRangeEdit, 0, 47, 156, 40, 15},
    {IDC_TAB01_SPIN1, UPDOWN_CLASS, nullptr, kRangeSpin, 0, 87, 156, 11, 16},
    {IDC_TAB01_SEARCH1, u"Button", u"ON", kPushRadio | WS_GROUP | WS_TABSTOP, 0, 107, 156, 31, 15},
    {IDC_TAB01_SEARCH1 + 1, u"Button", u"OFF", kPushRadio, 0, 143, 156, 31, 15},
    {IDC_TAB01_LABEL, u"Button", u"SEARCH2", kGroup | WS_GROUP, 0, 0, 185, 180, 66},
    {IDC_TAB01_UPPER2, WC_EDIT, u"", kRangeEdit, 0, 47, 201, 40, 15},
    {IDC_TAB01_SPIN2, UPDOWN_CLASS, nullptr, kRangeSpin, 0, 87, 201, 11, 16},
    {IDC_TAB01_LOWER2, WC_EDIT, u"", kRangeEdit, 0, 47, 222, 40, 15},
    {IDC_TAB01_SPIN3, UPDOWN_CLASS, nullptr, kRangeSpin, 0, 87, 222, 11, 16},
    {IDC_TAB01_SEARCH1 + 2, u"Button", u"ON", kPushRadio | WS_GROUP | WS_TABSTOP, 0, 107, 222, 31, 15},
    {IDC_TAB01_SEARCH1 + 3, u"Button", u"OFF", kPushRadio, 0, 143, 222, 31, 15},
    {IDC_TAB01_LABEL, u"Button", u"FOCUS", kGroup | WS_GROUP, 0, 187, 126, 151, 125},
    {IDC_JOG_SPEED1, u"Button", u"2500 um/s", kSpeed | WS_GROUP | WS_TABSTOP, 0, 209, 137, 45, 12},
    {IDC_JOG_SPEED1 + 1, u"Button", u"1250 um/s", kSpeed, 0, 209, 149, 45, 12},
    {IDC_JOG_SPEED1 + 2, u"Button", u"625 um/s", kSpeed, 0, 209, 161, 45, 12},
    {IDC_JOG_SPEED1 + 3, u"Button", u"313 um/s", kSpeed, 0, 209, 173, 45, 12},
    {IDC_JOG_SPEED1 + 4, u"Button", u"125 um/s", kSpeed, 0, 209, 185, 45, 12},
    {IDC_JOG_SPEED1 + 5, u"Button", u"63 um/s", kSpeed, 0, 209, 197, 45, 12},
    {IDC_JOG_SPEED1 + 6, u"Button", u"38 um/s", kSpeed, 0, 209, 209, 45, 12},
    {IDC_JOG_SPEED1 + 7, u"Button", u"10 um/s", kSpeed, 0, 209, 221, 45, 12},
    {IDC_JOG_SPEED1 + 8, u"Button", u"1 um/s", kSpeed, 0, 209, 233, 45, 12},
    {IDC_JOG_UP, u"Button", u"UP", kButton | WS_GROUP, 0, 272, 176, 42, 28},
    {IDC_JOG_DOWN, u"Button", u"DOWN", kButton, 0, 272, 210, 42, 31},
    // Where the lamps, bars and arrow pictures are drawn.
    {1156, u"Static", u"", kAnchor, 0, 13, 59, 10, 6},
    {1157, u"Static", u"", kAnchor, 0, 13, 106, 10, 6},
    {1158, u"Static", u"", kAnchor, 0, 45, 67, 10, 6},
    {1159, u"Static", u"", kAnchor, 0, 75, 67, 10, 6},
    {1160, u"Static", u"", kAnchor, 0, 127, 71, 10, 6},
    {1161, u"Static", u"", kAnchor, 0, 143, 71, 10, 6},
    {1162, u"Static", u"", kAnchor, 0, 160, 71, 10, 6},
    {1163, u"Static", u"", kAnchor, 0, 201, 38, 10, 6},
    {1164, u"Static", u"", kAnchor, 0, 227, 38, 10, 6},
    {1165, u"Static", u"", kAnchor, 0, 255, 38, 10, 6},
    {1166, u"Static", u"", kAnchor, 0, 282, 38, 10, 6},
    {1167, u"Static", u"", kAnchor, 0, 309, 38, 10, 6},
    {1168, u"Static", u"", kAnchor, 0, 296, 94, 10, 6},
    {1169, u"Static", u"", kAnchor, 0, 136, 142, 10, 6},
    {1170, u"Static", u"", kAnchor, 0, 136, 211, 10, 6},
    {1171, u"Static", u"", kAnchor, 0, 6, 147, 36, 2},
    {1172, u"Static", u"", kAnchor, 0, 12, 94, 13, 9},
    {1173, u"Static", u"", kAnchor, 0, 6, 152, 15, 15},
    {1174, u"Static", u"", kAnchor, 0, 13, 80, 10, 11},
    {1175, u"Static", u"", kAnchor, 0, 7, 198, 36, 2},
    {1176, u"Static", u"", kAnchor, 0, 12, 68, 13, 9},
    {1177, u"Static", u"", kAnchor, 0, 9, 202, 15, 15},
    {1178, u"Static", u"", kAnchor, 0, 25, 225, 15, 15},
    {1179, u"Static", u"", kAnchor, 0, 7, 221, 36, 2},
    {1180, u"Static", u"", kAnchor, 0, 7, 244, 36, 2},
};

// The page is 351 by 258 dialog units. The right-hand boxes end at 187 + 151 = 338 and the lowest
// at 126 + 125 = 251, so a wider or taller box soon needs a larger page.
constexpr DialogTemplate kDialogs[] = {
    {IDD_TAB01, kEnglish, kPage, 0, 0, 0, 351, 258, nullptr, kPoints, kFace, kTab01Items},
};

}  // namespace

// The span views an array that lives as long as the program, so callers may keep it and have
// nothing to free. Its length comes from the array, so a template added there is included without
// a change here.
std::span<const DialogTemplate> MainPageDialogs() { return kDialogs; }

}  // namespace qm::console::templates
