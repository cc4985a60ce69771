// The recipe-names page, the customise dialog and its soft-limit page.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

// Many items of one dialog share this id, so GetDlgItem cannot pick out a particular one. An item
// whose text or state has to change at run time needs an id of its own.
constexpr WORD kNoId = 0xFFFF;
// ES_AUTOHSCROLL lets the text grow past the right edge of the box; without it typing stops where
// the box is full.
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | kShown;
// The sunken border keeps the field visible while its text is still empty.
constexpr DWORD kValue = SS_LEFT | SS_SUNKEN | kShown;
constexpr DWORD kGroup = BS_GROUPBOX | kShown;
// BS_PUSHLIKE makes the radio button look like a push button that stays down while it is the
// chosen one; Windows releases the others of its group.
constexpr DWORD kPageButton = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP | kShown;

constexpr short kRowTop = 34;
constexpr short kRowStep = 20;
// Top of row i, counted from zero: Row(0) is 34 and Row(9) is 34 + 20 * 9 = 214. With a height of
// 14 the tenth row ends at 228, inside the group box that ends at 247.
constexpr short Row(int i) { return static_cast<short>(kRowTop + kRowStep * i); }

// One row: number, current name, edit box and Set. The index counts from zero while the label
// counts from one, so row 0 is "1.". The Set ids must be consecutive, since they are computed from
// the first; the other two come from arrays. The number sits 3 units lower to line up with the
// text in the boxes.
#define QM_TAB06_ROW(i, label)                                                                          \
    {kNoId, u"Static", label, SS_RIGHT | kShown, 0, 10, static_cast<short>(Row(i) + 3), 16, 9},        \
        {IDC_TAB06_CURRENT[i], u"Static", u"", kValue, 0, 30, Row(i), 120, 14},                         \
        {IDC_TAB06_NEW[i], u"Edit", nullptr, kEdit, 0, 158, Row(i), 120, 14},                           \
        {IDC_TAB06_SET1 + i, u"Button", u"Set", kButton, 0, 286, Row(i), 44, 14}

// The order of the items is also the tab order: each edit box is followed by the Set button of its
// own row.
constexpr DialogItem kTab06Items[] = {
    {IDC_TAB06_GROUP, u"Button", u"Recipe", kGroup, 0, 5, 5, 338, 242},
    {IDC_TAB06_CURRENT_HEADING, u"Static", u"Current Name", kLabel, 0, 30, 20, 120, 10},
    {IDC_TAB06_NEW_HEADING, u"Static", u"New Name", kLabel, 0, 158, 20, 120, 10},
    QM_TAB06_ROW(0, u"1."),
    QM_TAB06_ROW(1, u"2."),
    QM_TAB06_ROW(2, u"3."),
    QM_TAB06_ROW(3, u"4."),
    QM_TAB06_ROW(4, u"5."),
    QM_TAB06_ROW(5, u"6."),
    QM_TAB06_ROW(6, u"7."),
    QM_TAB06_ROW(7, u"8."),
    QM_TAB06_ROW(8, u"9."),
    QM_TAB06_ROW(9, u"10."),
};
#undef QM_TAB06_ROW

// WS_GROUP on the first page button and again on Exit bounds the radio group, so pressing one page
// button releases the other seven. A new page button has to stand between those two. The last item
// lacks kShown and stays invisible; its left edge at 76 is 5 units right of the buttons, which end
// at 71.
constexpr DialogItem kCustomiseItems[] = {
    {IDC_CUS_SOFTLIMIT, u"Button", u"Soft Limit", kPageButton | WS_GROUP, 0, 5, 5, 66, 16},
    {IDC_CUS_SOFTLIMIT + 1, u"Button", u"AF Speed", kPageButton, 0, 5, 24, 66, 16},
    {IDC_CUS_SOFTLIMIT + 2, u"Button", u"Gain Control", kPageButton, 0, 5, 43, 66, 16},
    {IDC_CUS_SOFTLIMIT + 3, u"Button", u"AF DOF", kPageButton, 0, 5, 62, 66, 16},
    {IDC_CUS_SOFTLIMIT + 4, u"Button", u"Indicater DOF", kPageButton, 0, 5, 81, 66, 16},
    {IDC_CUS_SOFTLIMIT + 5, u"Button", u"CCD Mode", kPageButton, 0, 5, 100, 66, 16},
    {IDC_CUS_SOFTLIMIT + 6, u"Button", u"Contrast Ratio", kPageButton, 0, 5, 119, 66, 16},
    {IDC_CUS_RECIPE, u"Button", u"Recipe", kPageButton, 0, 5, 138, 66, 16},
    {IDC_CUS_EXIT, u"Button", u"Exit", kButton | WS_GROUP, 0, 5, 252, 66, 16},
    {IDC_CUS_PAGE_ANCHOR, u"Static", nullptr, SS_LEFT, 0, 76, 0, 1, 1},
};

// With TBS_AUTOTICKS the ticks follow the range the slider is given at run time; the template
// itself sets no range.
constexpr DWORD kSlider = TBS_AUTOTICKS | TBS_BOTTOM | WS_TABSTOP | kShown;

// The value column of the soft-limit group, and the rows of the two limit groups.
constexpr short kValueLeft = 120;
// Everything inside the frame is placed relative to top, so a group moves as a whole. The two end
// labels, -1000 and 20000, are plain text and do not set the slider's range: if the range changes,
// they must be changed here too.
#define QM_LIMIT_GROUP(top, group, caption, slider, edit, set, cancel, cancelText, current)                      \
    {group, u"Button", caption, kGroup, 0, 5, top, 292, 55},                                                      \
        {slider, TRACKBAR_CLASS, nullptr, kSlider, 0, 10, static_cast<short>(top + 10), 180, 16},               \
        {kNoId, u"Static", u"-1000", kLabel, 0, 12, static_cast<short>(top + 27), 30, 8},                       \
        {kNoId, u"Static", u"20000", SS_RIGHT | kShown, 0, 158, static_cast<short>(top + 27), 30, 8},           \
        {edit, u"Edit", nullptr, kEdit | ES_RIGHT, 0, 196, static_cast<short>(top + 11), 44, 13},               \
        {kNoId, u"Static", u"um", kLabel, 0, 242, static_cast<short>(top + 13), 12, 8},                         \
        {set, u"Button", u"Set", kButton, 0, 256, static_cast<short>(top + 10), 36, 14},                        \
        {cancel, u"Button", cancelText, kButton, 0, 10, static_cast<short>(top + 38), 136, 14},                 \
        {current, u"Button", u"Set the current focus as the limit.", kButton, 0, 152, static_cast<short>(top + 38), 140, 14}

// Five group boxes stand one under the other with 2 units between them: 3 to 71, 73 to 128, 130 to
// 185, 187 to 217 and 219 to 265. Making one taller means moving all those below it, and their
// contents with them.
constexpr DialogItem kSoftLimitItems[] = {
    {1122, u"Button", u"Soft Limit", kGroup, 0, 5, 3, 292, 68},
    {1127, u"Static", u"Focus Pos. :", kLabel, 0, 12, 14, 104, 9},
    {1128, u"Static", u"Upper Limit Pos. :", kLabel, 0, 12, 25, 104, 9},
    {1129, u"Static", u"Lower Limit Pos. :", kLabel, 0, 12, 36, 104, 9},
    {1130, u"Static", u"Auto Lower Limit Pos. :", kLabel, 0, 12, 47, 104, 9},
    {1131, u"Static", u"Auto Lower Limit Mode :", kLabel, 0, 12, 58, 104, 9},
    {IDC_CUS_TAB01_FOCUS, u"Static", u"", kValue, 0, kValueLeft, 13, 60, 10},
    {IDC_CUS_TAB01_UPPER, u"Static", u"", kValue, 0, kValueLeft, 24, 60, 10},
    {IDC_CUS_TAB01_LOWER, u"Static", u"", kValue, 0, kValueLeft, 35, 60, 10},
    {IDC_CUS_TAB01_AUTO_POS, u"Static", u"", kValue, 0, kValueLeft, 46, 60, 10},
    {IDC_CUS_TAB01_AUTO_MODE, u"Static", u"", kValue, 0, kValueLeft, 57, 60, 10},
    {IDC_CUS_TAB01_UPPER_STATE, u"Static", u"um", kLabel, 0, kValueLeft + 64, 25, 50, 9},
    {IDC_CUS_TAB01_LOWER_STATE, u"Static", u"um", kLabel, 0, kValueLeft + 64, 36, 50, 9},
    {kNoId, u"Static", u"um", kLabel, 0, kValueLeft + 64, 14, 20, 9},
    {kNoId, u"Static", u"um", kLabel, 0, kValueLeft + 64, 47, 20, 9},
    QM_LIMIT_GROUP(73, 1124, u"Lower Soft Limit", IDC_CUS_TAB01_LOWER_SLIDER, IDC_CUS_TAB01_LOWER_EDIT,
                   IDC_CUS_TAB01_LOWER_SET, IDC_CUS_TAB01_LOWER_CANCEL, u"Cancel the lower soft limit.",
                   IDC_CUS_TAB01_LOWER_CURRENT),
    QM_LIMIT_GROUP(130, 1125, u"Upper Soft Limit", IDC_CUS_TAB01_UPPER_SLIDER, IDC_CUS_TAB01_UPPER_EDIT,
                   IDC_CUS_TAB01_UPPER_SET, IDC_CUS_TAB01_UPPER_CANCEL, u"Cancel the upper soft limit.",
                   IDC_CUS_TAB01_UPPER_CURRENT),
    {1123, u"Button", u"Auto Lower Soft Limit Setup", kGroup, 0, 5, 187, 292, 30},
    {IDC_CUS_TAB01_AUTO_CANCEL, u"Button", u"Cancel the auto lower soft limit.", kButton, 0, 10, 198, 136, 14},
    {IDC_CUS_TAB01_AUTO_SET, u"Button", u"Set the auto lower soft limit..", kButton, 0, 152, 198, 140, 14},
    // The page is a unit taller than the dialog's client area: the last group
    // ends clear of both, its list clear of the group's frame.
    {1126, u"Button", u"Recipe Clear", kGroup, 0, 5, 219, 292, 46},
    {IDC_CUS_TAB01_RECIPES, u"ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown, 0, 10, 229,
     190, 32},
    {IDC_CUS_TAB01_RECIPE_CLEAR, u"Button", u"Set", kButton, 0, 206, 238, 86, 14},
};
#undef QM_LIMIT_GROUP

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_TAB06, kTab06Items),
    Popup(IDD_CUS_DLG01, u"Customize", 378, 274, kCustomiseItems),
    CustomisePage(IDD_CUS_TAB01, kSoftLimitItems),
};

}  // namespace

// The span views a static array, so it stays valid for the whole run. A template added to the
// array is handed out without a change here.
std::span<const DialogTemplate> CustomiseDialogs() { return kDialogs; }

}  // namespace qm::console::templates
