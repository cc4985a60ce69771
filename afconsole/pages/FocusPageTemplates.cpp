// The objective registration, recipe, focus-information and calibration pages.
#include <algorithm>
#include <array>

#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

// Labels nothing reaches.
constexpr UINT kUnnamed = static_cast<UINT>(-1);
constexpr DWORD kGroup = BS_GROUPBOX | kShown;
// Without kShown the control is created invisible. It still has a rectangle, already scaled from
// dialog units to pixels, that marks a place on the page.
constexpr DWORD kHidden = SS_LEFT;
// Leaves out kShown on purpose of its use below: the five lists lie in the same rectangle, so they
// all start hidden and one has to be shown at run time.
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
// Has neither WS_GROUP nor WS_TABSTOP. The first speed button adds both and UP opens the next
// group, so the nine speeds clear one another and the Tab key stops at them once. A speed added
// after UP would fall outside the group.
constexpr DWORD kSpeed = BS_AUTORADIOBUTTON | kShown;

// The pages are built from these pieces; one template is their concatenation.
template <std::size_t... N>
constexpr auto Join(const DialogItem (&... parts)[N]) {
    // The length is the sum of the lengths of the parts, worked out at compile time: kTab08 joins
    // 1, 14 and 4 items into 19.
    std::array<DialogItem, (N + ...)> items{};
    // Where the next part begins. The comma fold runs from left to right, so the parts land in the
    // order of the arguments; for kTab08 the value goes 0, 1, 15 and ends at 19.
    std::size_t at = 0;
    ((std::copy(std::begin(parts), std::end(parts), items.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return items;
}

// The five lists and the static that frames them share one rectangle, 170 by 212 at (12, 30),
// right under the tab control. Moving or resizing one means doing the same to the other five. The
// list ids are consecutive, counted from IDC_TAB02_LIST1.
constexpr DialogItem kTab02Items[] = {
    {IDC_TAB02_SETUP_FRAME, u"Button", u"Objective Lens Setup", kGroup, 0, 4, 2, 342, 248},
    {IDC_TAB02_TABS_FRAME, u"Static", u"", kHidden, 0, 12, 14, 170, 14},
    {IDC_TAB02_TABS, WC_TABCONTROL, nullptr, WS_TABSTOP | kShown, 0, 12, 14, 170, 14},
    {IDC_TAB02_LIST_FRAME, u"Static", u"", kHidden, 0, 12, 30, 170, 212},
    {IDC_TAB02_LIST1, WC_LISTBOX, nullptr, kList, 0, 12, 30, 170, 212},
    {IDC_TAB02_LIST1 + 1, WC_LISTBOX, nullptr, kList, 0, 12, 30, 170, 212},
    {IDC_TAB02_LIST1 + 2, WC_LISTBOX, nullptr, kList, 0, 12, 30, 170, 212},
    {IDC_TAB02_LIST1 + 3, WC_LISTBOX, nullptr, kList, 0, 12, 30, 170, 212},
    {IDC_TAB02_LIST1 + 4, WC_LISTBOX, nullptr, kList, 0, 12, 30, 170, 212},
    {IDC_TAB02_MOUNTED_FRAME, u"Button", u"Mounted Objective Lens", kGroup, 0, 190, 12, 150, 104},
    {IDC_TAB02_NAMES1, u"Static", u"", kLabel, 0, 196, 24, 140, 88},
    {IDC_TAB02_SELECTED_FRAME, u"Button", u"Selected Objective Lens", kGroup, 0, 190, 120, 150, 104},
    {IDC_TAB02_NAMES2, u"Static", u"", kLabel, 0, 196, 132, 140, 88},
    {IDC_TAB02_SET, u"Button", u"Set", kButton, 0, 290, 230, 50, 14},
};

// The set-up condition of every step page: recipe (focus information only), MIC and objective.
constexpr DialogItem kRecipeCondition[] = {
    {IDC_RECIPE_CAPTION, u"Static", u"Recipe", kLabel, 0, 20, 198, 60, 10},
    {IDC_RECIPE_VALUE, u"Static", u"", kLabel, 0, 84, 198, 200, 10},
};
// These rows stand at 212 and 226, under the recipe row at 198, inside a frame from 186 to 244
// that the page's own items supply. That frame is IDC_STEP_GROUP1 on the table and focus steps,
// but IDC_STEP_GROUP3 on the MIC and address step, where IDC_STEP_GROUP1 is the MIC frame. The
// calibration pages leave the recipe row out, and its place stays empty.
constexpr DialogItem kCondition[] = {
    {IDC_MIC_CAPTION, u"Static", u"MIC", kLabel, 0, 20, 212, 60, 10},
    {IDC_MIC_VALUE, u"Static", u"", kLabel, 0, 84, 212, 200, 10},
    {IDC_OBJECTIVE_CAPTION, u"Static", u"Objective Lens", kLabel, 0, 20, 226, 60, 10},
    {IDC_OBJECTIVE_VALUE, u"Static", u"", kLabel, 0, 84, 226, 200, 10},
};

// The headings and the row of marks under them share five columns that begin at 100 and lie 48
// apart: 100, 148, 196, 244 and 292. A column has to be moved in both rows at once. The table
// above ends at 132, clear of the headings at 138.
constexpr DialogItem kTab03Items[] = {
    {IDC_STEP_TITLE, u"Button", u"Focus Info. Setup 1", kGroup, 0, 4, 2, 342, 248},
    {IDC_TAB03_TABLE, WC_LISTVIEW, nullptr,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSCROLL | WS_BORDER | WS_TABSTOP | kShown, 0, 12, 14, 326,
     118},
    {IDC_OBJ_HEADING1, u"Static", u"OBJ. 1", kLabel, 0, 100, 138, 46, 10},
    {IDC_OBJ_HEADING1 + 1, u"Static", u"OBJ. 2", kLabel, 0, 148, 138, 46, 10},
    {IDC_OBJ_HEADING1 + 2, u"Static", u"OBJ. 3", kLabel, 0, 196, 138, 46, 10},
    {IDC_OBJ_HEADING1 + 3, u"Static", u"OBJ. 4", kLabel, 0, 244, 138, 46, 10},
    {IDC_OBJ_HEADING1 + 4, u"Static", u"OBJ. 5", kLabel, 0, 292, 138, 46, 10},
    {IDC_TAB03_RECIPE10_NAME, u"Static", u"", kLabel, 0, 12, 150, 86, 12},
    {IDC_TAB03_RECIPE10_MARK1, u"Static", u"", kLabel, 0, 100, 150, 46, 12},
    {IDC_TAB03_RECIPE10_MARK1 + 1, u"Static", u"", kLabel, 0, 148, 150, 46, 12},
    {IDC_TAB03_RECIPE10_MARK1 + 2, u"Static", u"", kLabel, 0, 196, 150, 46, 12},
    {IDC_TAB03_RECIPE10_MARK1 + 3, u"Static", u"", kLabel, 0, 244, 150, 46, 12},
    {IDC_TAB03_RECIPE10_MARK1 + 4, u"Static", u"", kLabel, 0, 292, 150, 46, 12},
    {IDC_TAB03_INSIDE, u"Button", u"Inside Setup", BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 12, 168, 100, 12},
    // Radio buttons the page keeps hidden.
    {1112, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1113, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1023, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1024, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1025, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1026, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1114, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1115, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1029, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {1044, u"Button", u"", BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {IDC_STEP_GROUP1, u"Button", u"Setup Condition", kGroup, 0, 12, 186, 326, 58},
};

// The MIC and revolver-address step; the lamp placeholders are hidden.
constexpr DialogItem kMicAddressItems[] = {
    {IDC_STEP_GROUP1, u"Button", u"MIC", kGroup, 0, 12, 14, 326, 54},
    {IDC_STEP_MIC, u"Button", u"MIC", kButton, 0, 20, 30, 50, 14},
    {kUnnamed, u"Static", u"BF", kLabel, 0, 104, 26, 20, 10},
    {kUnnamed, u"Static", u"DF", kLabel, 0, 144, 26, 20, 10},
    {kUnnamed, u"Static", u"OP", kLabel, 0, 184, 26, 20, 10},
    {IDC_LAMP_BF, u"Static", u"", kHidden, 0, 102, 40, 16, 10},
    {IDC_LAMP_BF + 1, u"Static", u"", kHidden, 0, 142, 40, 16, 10},
    {IDC_LAMP_BF + 2, u"Static", u"", kHidden, 0, 182, 40, 16, 10},
    {IDC_STEP_GROUP2, u"Button", u"OBJECTIVE", kGroup, 0, 12, 74, 326, 100},
    {IDC_ADDRESS1, u"Button", u"", kButton, 0, 20, 88, 50, 14},
    {IDC_ADDRESS1 + 1, u"Button", u"", kButton, 0, 82, 88, 50, 14},
    {IDC_ADDRESS1 + 2, u"Button", u"", kButton, 0, 144, 88, 50, 14},
    {IDC_ADDRESS1 + 3, u"Button", u"", kButton, 0, 206, 88, 50, 14},
    {IDC_ADDRESS1 + 4, u"Button", u"", kButton, 0, 268, 88, 50, 14},
    {IDC_LAMP_BF + 3, u"Static", u"", kHidden, 0, 37, 106, 16, 10},
    {IDC_LAMP_BF + 7, u"Static", u"", kHidden, 0, 285, 106, 16, 10},
    {IDC_LAMP_BF + 6, u"Static", u"", kHidden, 0, 223, 106, 16, 10},
    {IDC_STEP_GROUP3, u"Button", u"Setup Condition", kGroup, 0, 12, 186, 326, 58},
};
// Where the lamps of addresses 2 and 3 stand: Tab07 has their placeholders the other way round.
constexpr DialogItem kTab04Lamps[] = {
    {IDC_LAMP_BF + 4, u"Static", u"", kHidden, 0, 99, 106, 16, 10},
    {IDC_LAMP_BF + 5, u"Static", u"", kHidden, 0, 161, 106, 16, 10},
};
// Each lamp is 16 wide and stands centred under a button 50 wide, 17 units in from its left edge:
// 82 + 17 = 99 for address 2 and 144 + 17 = 161 for address 3. Code that finds a lamp by address
// must tell the pages apart: address 2 is IDC_LAMP_BF + 4 on Tab04 and IDC_LAMP_BF + 5 here.
constexpr DialogItem kTab07Lamps[] = {
    {IDC_LAMP_BF + 5, u"Static", u"", kHidden, 0, 99, 106, 16, 10},
    {IDC_LAMP_BF + 4, u"Static", u"", kHidden, 0, 161, 106, 16, 10},
};
// Kept apart from the shared items because the caption belongs to one page. The frame itself, 342
// by 248 at (4, 2), is the same on all the step pages.
constexpr DialogItem kTab04Title[] = {
    {IDC_STEP_TITLE, u"Button", u"Focus Info. Setup 2", kGroup, 0, 4, 2, 342, 248},
};
// Calibration shows the short labels of the registered objectives under the buttons.
constexpr DialogItem kTab07Extra[] = {
    {IDC_STEP_TITLE, u"Button", u"Calibration 1", kGroup, 0, 4, 2, 342, 248},
    {IDC_OBJ_HEADING1, u"Static", u"OBJ. 1", kLabel, 0, 20, 122, 50, 10},
    {IDC_OBJ_HEADING1 + 1, u"Static", u"OBJ. 2", kLabel, 0, 82, 122, 50, 10},
    {IDC_OBJ_HEADING1 + 2, u"Static", u"OBJ. 3", kLabel, 0, 144, 122, 50, 10},
    {IDC_OBJ_HEADING1 + 3, u"Static", u"OBJ. 4", kLabel, 0, 206, 122, 50, 10},
    {IDC_OBJ_HEADING1 + 4, u"Static", u"OBJ. 5", kLabel, 0, 268, 122, 50, 10},
    {IDC_TAB07_LABELS[0], u"Static", u"-", kLabel, 0, 20, 136, 50, 10},
    {IDC_TAB07_LABELS[1], u"Static", u"-", kLabel, 0, 82, 136, 50, 10},
    {IDC_TAB07_LABELS[2], u"Static", u"-", kLabel, 0, 144, 136, 50, 10},
    {IDC_TAB07_LABELS[3], u"Static", u"-", kLabel, 0, 206, 136, 50, 10},
    {IDC_TAB07_LABELS[4], u"Static", u"-", kLabel, 0, 268, 136, 50, 10},
};

// The focus step: jog speeds, UP, DOWN and the reservation's Set.
constexpr DialogItem kFocusItems[] = {
    {IDC_STEP_GROUP2, u"Button", u"FOCUS", kGroup, 0, 12, 14, 326, 166},
    {IDC_JOG_SPEED1, u"Button", u"2500 um/s", kSpeed | WS_GROUP | WS_TABSTOP, 0, 20, 28, 70, 12},
    {IDC_JOG_SPEED1 + 1, u"Button", u"1250 um/s", kSpeed, 0, 20, 44, 70, 12},
    {IDC_JOG_SPEED1 + 2, u"Button", u"625 um/s", kSpeed, 0, 20, 60, 70, 12},
    {IDC_JOG_SPEED1 + 3, u"Button", u"313 um/s", kSpeed, 0, 20, 76, 70, 12},
    {IDC_JOG_SPEED1 + 4, u"Button", u"125 um/s", kSpeed, 0, 20, 92, 70, 12},
    {IDC_JOG_SPEED1 + 5, u"Button", u"63 um/s", kSpeed, 0, 20, 108, 70, 12},
    {IDC_JOG_SPEED1 + 6, u"Button", u"38 um/s", kSpeed, 0, 20, 124, 70, 12},
    {IDC_JOG_SPEED1 + 7, u"Button", u"10 um/s", kSpeed, 0, 20, 140, 70, 12},
    {IDC_JOG_SPEED1 + 8, u"Button", u"1 um/s", kSpeed, 0, 20, 156, 70, 12},
    {IDC_JOG_UP, u"Button", u"UP", kButton | WS_GROUP, 0, 120, 40, 60, 30},
    {IDC_JOG_DOWN, u"Button", u"DOWN", kButton, 0, 120, 110, 60, 30},
    {IDC_STEP_SET, u"Button", u"Set", kButton, 0, 250, 160, 80, 14},
    {IDC_STEP_GROUP1, u"Button", u"Setup Condition", kGroup, 0, 12, 186, 326, 58},
};
// Tab05 and Tab08 share kFocusItems whole, so a change there reaches both; only the title and the
// recipe row set them apart.
constexpr DialogItem kTab05Title[] = {
    {IDC_STEP_TITLE, u"Button", u"Focus Info. Setup 3", kGroup, 0, 4, 2, 342, 248},
};
constexpr DialogItem kTab08Title[] = {
    {IDC_STEP_TITLE, u"Button", u"Calibration 2", kGroup, 0, 4, 2, 342, 248},
};

// Declared auto because every joined array has its own length and so its own type. The order of
// the parts is the order in which the controls are created, and the Tab key follows it.
constexpr auto kTab03 = Join(kTab03Items, kRecipeCondition, kCondition);
constexpr auto kTab04 = Join(kTab04Title, kMicAddressItems, kTab04Lamps, kRecipeCondition, kCondition);
constexpr auto kTab05 = Join(kTab05Title, kFocusItems, kRecipeCondition, kCondition);
// Must be joined with its own lamp part: with kTab04Lamps the placeholders of addresses 2 and 3
// would change places. There is no recipe part, as the recipe is shown for focus information only.
constexpr auto kTab07 = Join(kTab07Extra, kMicAddressItems, kTab07Lamps, kCondition);
constexpr auto kTab08 = Join(kTab08Title, kFocusItems, kCondition);

// IDD_TAB06 is not in this list because CustomiseDialogs supplies it.
constexpr DialogTemplate kDialogs[] = {
    Page(IDD_TAB02, kTab02Items), Page(IDD_TAB03, kTab03), Page(IDD_TAB04, kTab04),
    Page(IDD_TAB05, kTab05),      Page(IDD_TAB07, kTab07), Page(IDD_TAB08, kTab08),
};

}  // namespace

// Views the static array above, so the span stays valid for as long as the program runs.
std::span<const DialogTemplate> FocusPageDialogs() { return kDialogs; }

}  // namespace qm::console::templates
