// The AF speed page and the five cell setting pages.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

constexpr DWORD kGroup = BS_GROUPBOX | kShown;
// The height of 120 given to the recipe box is that of the opened list, not of the closed box.
constexpr DWORD kRecipes = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown;
// TBS_AUTOTICKS is needed for the tick frequency that the customise dialog sets later; without it
// TBM_SETTICFREQ has no effect.
constexpr DWORD kSpeed = TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP | kShown;
// LVS_SHOWSELALWAYS keeps the chosen cell marked when the focus moves on to a value button.
// LVS_SINGLESEL works within one list only; the page code clears the other lists itself.
constexpr DWORD kCells = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSCROLL | WS_BORDER | WS_TABSTOP | kShown;
constexpr DWORD kRight = SS_RIGHT | kShown;

// The recipe choice, the same on every page.
#define QM_CUS_RECIPE_ITEMS                                                                                    \
    {IDC_CUS_STEP1, WC_BUTTON, u"STEP1. Select the recipe, and load.", kGroup, 0, 5, 3, 340, 32},               \
        {IDC_CUS_RECIPE, WC_COMBOBOX, nullptr, kRecipes, 0, 15, 15, 110, 120},                                  \
        {IDC_CUS_LOAD, WC_BUTTON, u"Load", kButton, 0, 135, 14, 50, 14}

// One speed row: label, slider, speed and unit.
#define QM_CUS_SPEED_ROW(index, label, y)                                                                       \
    {IDC_CUS_TAB02_LABEL1 + index, WC_STATIC, label, kLabel, 0, 20, y + 3, 40, 10},                             \
        {IDC_CUS_TAB02_SLIDER1 + index, TRACKBAR_CLASS, nullptr, kSpeed, 0, 62, y, 180, 16},                    \
        {IDC_CUS_TAB02_SPEEDS[index], WC_STATIC, nullptr, kRight, 0, 248, y + 3, 40, 10},                       \
        {IDC_CUS_TAB02_LABEL1 + 6 + index, WC_STATIC, u"um/s", kLabel, 0, 292, y + 3, 30, 10}

// A row's index offsets its ids: row 2 (Far 4) takes caption LABEL1 + 2, slider SLIDER1 + 2 and
// unit label LABEL1 + 8, so the unit ids follow the six captions. The rows lie 21 apart, and the
// last slider ends at 177 + 16 = 193, inside the tab body that ends at 52 + 150 = 202.
constexpr DialogItem kSpeedItems[] = {
    QM_CUS_RECIPE_ITEMS,
    QM_CUS_SPEED_ROW(0, u"Far 6:", 72),
    QM_CUS_SPEED_ROW(1, u"Far 5:", 93),
    QM_CUS_SPEED_ROW(2, u"Far 4:", 114),
    QM_CUS_SPEED_ROW(3, u"Near 3:", 135),
    QM_CUS_SPEED_ROW(4, u"Near 2:", 156),
    QM_CUS_SPEED_ROW(5, u"Near 1:", 177),
    {IDC_CUS_STEP1 + 2, WC_BUTTON, u"STEP3. Save.", kGroup, 0, 5, 213, 340, 32},
    {IDC_CUS_SAVE, WC_BUTTON, u"Save", kButton, 0, 15, 225, 50, 14},
    // Below the sliders, which lie on its body; the frame below both.
    {IDC_CUS_TAB02_TABS_FRAME, WC_STATIC, nullptr, SS_LEFT, 0, 12, 52, 326, 150},
    {IDC_CUS_TAB02_TABS, WC_TABCONTROL, nullptr, WS_CLIPSIBLINGS | WS_TABSTOP | kShown, 0, 12, 52, 326, 150},
    {IDC_CUS_STEP1 + 1, WC_BUTTON, u"STEP2. Select the tab of revo, and set the speed.", kGroup, 0, 5, 40, 340, 168},
};

// The five address lists with their labels, and the row labels "BF", "DF", "OP".
#define QM_CUS_CELL_LIST(index, cy)                                                                            \
    {0xFFFF, WC_STATIC, u"OBJ. " #index, kLabel, 0, static_cast<short>(40 + 60 * (index - 1)), 52, 55, 10},     \
        {IDC_CUS_CELL_LIST1 + index - 1, WC_LISTVIEW, nullptr, kCells, 0, static_cast<short>(40 + 60 * (index - 1)), \
         62, 55, cy}
// The indices must be plain digits, because QM_CUS_CELL_LIST also turns them into caption text.
// List 5 starts at x = 40 + 60 * 4 = 280 and ends at 335, inside the STEP2 frame that ends at 345.
#define QM_CUS_CELL_LISTS(cy)                                                                                  \
    QM_CUS_CELL_LIST(1, cy), QM_CUS_CELL_LIST(2, cy), QM_CUS_CELL_LIST(3, cy), QM_CUS_CELL_LIST(4, cy),        \
        QM_CUS_CELL_LIST(5, cy)
// The order must be that of methods 1 to 3, since the page code takes a row's index plus one as
// the method. The labels start at y = 76 rather than at the lists' 62, which leaves room for the
// column header.
#define QM_CUS_ROW_LABELS                                                                                      \
    {0xFFFF, WC_STATIC, u"BF", kLabel, 0, 20, 76, 15, 10}, {0xFFFF, WC_STATIC, u"DF", kLabel, 0, 20, 86, 15, 10}, \
        {0xFFFF, WC_STATIC, u"OP", kLabel, 0, 20, 96, 15, 10}
// The cell pages' SetJapaneseLabels rewrites the frames by these ids, so STEP1 + 2 must stay the
// value step here. On the speed page the same id is the save frame, as that page has three steps.
#define QM_CUS_CELL_STEPS(step3)                                                                               \
    {IDC_CUS_STEP1 + 1, WC_BUTTON, u"STEP2. Select the cell.", kGroup, 0, 5, 40, 340, 80},                      \
        {IDC_CUS_STEP1 + 2, WC_BUTTON, step3, kGroup, 0, 5, 125, 340, 80},                                      \
        {IDC_CUS_STEP1 + 3, WC_BUTTON, u"STEP4. Save.", kGroup, 0, 5, 210, 340, 35},                            \
        {IDC_CUS_SAVE, WC_BUTTON, u"Save", kButton, 0, 15, 224, 50, 14}
// The index ties the button to its family's value array, and the caption plays no part in what is
// written: index 3 of the depth pages reads "0.5 DOF" and sends kDepths[3] = 50. Caption and array
// entry must be changed together.
#define QM_CUS_VALUE(index, caption, x, y, cx) \
    {IDC_CUS_CELL_VALUE1 + index, WC_BUTTON, caption, kButton, 0, x, y, cx, 16}

// In dialog units, so the lists grow with the dialog font. A list ends at 62 + 52 = 114, above the
// STEP2 frame's lower edge at 120.
constexpr short kThreeRows = 52;
constexpr short kOneRow = 28;

constexpr DialogItem kGainItems[] = {
    QM_CUS_RECIPE_ITEMS,
    QM_CUS_CELL_LISTS(kThreeRows),
    QM_CUS_ROW_LABELS,
    QM_CUS_CELL_STEPS(u"STEP3. Select either [ON] or [OFF]."),
    QM_CUS_VALUE(0, u"ON", 20, 140, 60),
    QM_CUS_VALUE(1, u"OFF", 90, 140, 60),
};

// Five buttons fit in a row at a pitch of 64: the fifth ends at 276 + 58 = 334, and the other four
// go to y = 165. Index 8, plain "DOF", sends 100.
#define QM_CUS_DOF_ITEMS(step3)                                                                                \
    QM_CUS_RECIPE_ITEMS, QM_CUS_CELL_LISTS(kThreeRows), QM_CUS_ROW_LABELS, QM_CUS_CELL_STEPS(step3),           \
        QM_CUS_VALUE(0, u"0.25 DOF", 20, 140, 58), QM_CUS_VALUE(1, u"0.3 DOF", 84, 140, 58),                   \
        QM_CUS_VALUE(2, u"0.4 DOF", 148, 140, 58), QM_CUS_VALUE(3, u"0.5 DOF", 212, 140, 58),                  \
        QM_CUS_VALUE(4, u"0.6 DOF", 276, 140, 58), QM_CUS_VALUE(5, u"0.7 DOF", 20, 165, 58),                   \
        QM_CUS_VALUE(6, u"0.8 DOF", 84, 165, 58), QM_CUS_VALUE(7, u"0.9 DOF", 148, 165, 58),                   \
        QM_CUS_VALUE(8, u"DOF", 212, 165, 58)

constexpr DialogItem kAfDofItems[] = {QM_CUS_DOF_ITEMS(u"STEP3. Select the DOF.")};
constexpr DialogItem kIndicatorDofItems[] = {QM_CUS_DOF_ITEMS(u"STEP3. Select the DOF..")};

// This family has one row, hence the low lists and no BF, DF and OP labels.
constexpr DialogItem kCcdItems[] = {
    QM_CUS_RECIPE_ITEMS,
    QM_CUS_CELL_LISTS(kOneRow),
    QM_CUS_CELL_STEPS(u"STEP3. Select the button."),
    QM_CUS_VALUE(0, u"Normal Mode", 20, 140, 100),
    QM_CUS_VALUE(1, u"Low Reflectivity Mode", 130, 140, 100),
};

// UDS_AUTOBUDDY makes the spin control adopt the control just before it, so the edit must stay
// directly ahead of it. UDS_ALIGNRIGHT then places the spin at the edit's right edge, whatever
// position is given here.
constexpr DialogItem kContrastItems[] = {
    QM_CUS_RECIPE_ITEMS,
    QM_CUS_CELL_LISTS(kThreeRows),
    QM_CUS_ROW_LABELS,
    QM_CUS_CELL_STEPS(u"STEP3. Set the contrast ratio."),
    {IDC_CUS_TAB07_CONTRAST, WC_EDIT, nullptr, ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown, 0, 20, 141, 40, 14},
    {IDC_CUS_TAB07_SPIN, UPDOWN_CLASS, nullptr,
     UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | kShown, 0, 60, 141, 10, 14},
    {0xFFFF, WC_STATIC, u"%", kLabel, 0, 64, 144, 10, 10},
    QM_CUS_VALUE(0, u"Set", 80, 140, 50),
};

// The ids + 1 to + 6 follow the order of the customise dialog's page buttons, from AF speed to
// contrast ratio.
constexpr DialogTemplate kDialogs[] = {
    Page(IDD_CUS_TAB01 + 1, kSpeedItems),        Page(IDD_CUS_TAB01 + 2, kGainItems),
    Page(IDD_CUS_TAB01 + 3, kAfDofItems),        Page(IDD_CUS_TAB01 + 4, kIndicatorDofItems),
    Page(IDD_CUS_TAB01 + 5, kCcdItems),          Page(IDD_CUS_TAB01 + 6, kContrastItems),
};

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run and
// callers own nothing.
std::span<const DialogTemplate> CellPageDialogs() { return kDialogs; }

}  // namespace qm::console::templates
