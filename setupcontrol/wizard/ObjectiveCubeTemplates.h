/*
 * Holds the control tables of five wizard pages, each in English and Japanese. A macro per page
 * lists the controls once and takes its labels from the PageTexts passed to it. Expanding it with
 * kEnglish and then kJapanese gives two tables with the same ids, styles and positions, so a
 * layout change is made once and reaches both languages. Each macro is undefined after its two
 * uses.
 */
#pragma once
// The controls of the objective pages (713, 716) and the filter cube pages
// (710, 714, 715) in English and Japanese, for the wizard's dialog table.
// Constant, so that the table stays constant-initialised.
#include "platform/base/Resources.h"

#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "setupcontrol/wizard/ObjectiveCubeIds.h"

namespace objective_cube_templates {

using qm::res::DialogItem;

// Part of every style below; a control without WS_VISIBLE would be created hidden.
inline constexpr DWORD kShown = WS_VISIBLE;
inline constexpr DWORD kTab = WS_TABSTOP | kShown;
// Frames and labels have no WS_TABSTOP, so the Tab key passes over them.
inline constexpr DWORD kGroup = BS_GROUPBOX | kShown;
inline constexpr DWORD kLabel = SS_LEFT | kShown;
// LBS_NOTIFY makes the list tell its parent about selections and double clicks.
// LBS_NOINTEGRALHEIGHT keeps the height given in the table, where a list box would otherwise
// shrink to a whole number of rows.
inline constexpr DWORD kList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// ES_AUTOHSCROLL lets the text scroll sideways; without it typing would stop at the field's right
// edge.
inline constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// Still a tab stop, as it builds on kEdit: the text can be selected and copied but not typed over.
inline constexpr DWORD kReadOnly = kEdit | ES_READONLY;
// Only aligns to the right. ES_NUMBER is not set, so a decimal point can be typed, as in 0.75.
inline constexpr DWORD kNumber = kEdit | ES_RIGHT;

// Labels of the five pages, in the order of this structure's members.
struct PageTexts {
    // The texts below are matched to these members by position alone, and all have the same type,
    // so a swapped pair compiles without a warning. A new member needs its text at the same place
    // in both languages; one left off the end would be a null pointer.
    const WCHAR *series, *type, *name, *mag, *wd, *na, *dic, *objective, *optionalObj, *filterCube, *optionalCube, *optionalItem, *exciter, *dichroic, *barrier;
};
inline constexpr PageTexts kEnglish = {u"Series", u"Type", u"Name", u"Mag.", u"WD", u"NA", u"DIC", u"Objective", u"Optional Obj.", u"Filter Cube", u"Optional Cube", u"Optional Item", u"Exciter", u"Dichroic", u"Barrier"};
// The labels share the rectangles of the English ones. An SS_LEFT text wider than its label wraps,
// and with a height of 8 the second line is not seen, so a new text has to fit the width in the
// table.
inline constexpr PageTexts kJapanese = {u"シリーズ", u"タイプ", u"名称", u"倍率", u"WD", u"NA", u"DIC", u"対物レンズ", u"オプション対物", u"フィルタキューブ", u"オプションキューブ", u"オプション項目", u"励起フィルタ", u"ダイクロイック", u"吸収フィルタ"};

// Each row ends in left, top, width and height in dialog units. 0xFFFF is the usual id of controls
// that are never looked up. The order of the rows is also the Tab order, here tabs, list, then the
// fields from series to DIC. All fields are read-only. Labels start two units below their field's
// top, 150 against 148, to line up the texts. A // comment cannot stand between the rows, since
// the joined lines would all become part of it.
#define QM_OBJECTIVE_ITEMS(t) \
    {0xFFFF, WC_BUTTON, t.objective, kGroup, 0, 6, 134, 357, 78}, \
    {IDC_OBJECTIVE_TAB, WC_TABCONTROL, nullptr, kTab, 0, 6, 4, 357, 16}, \
    {IDC_OBJECTIVE_LIST, WC_LISTBOX, nullptr, kList, 0, 6, 22, 357, 108}, \
    {0xFFFF, WC_STATIC, t.series, kLabel, 0, 12, 150, 36, 8}, \
    {IDC_OBJECTIVE_SERIES, WC_EDIT, nullptr, kReadOnly, 0, 46, 148, 90, 12}, \
    {0xFFFF, WC_STATIC, t.type, kLabel, 0, 142, 150, 26, 8}, \
    {IDC_OBJECTIVE_TYPE, WC_EDIT, nullptr, kReadOnly, 0, 170, 148, 56, 12}, \
    {0xFFFF, WC_STATIC, t.name, kLabel, 0, 232, 150, 26, 8}, \
    {IDC_OBJECTIVE_NAME, WC_EDIT, nullptr, kReadOnly, 0, 260, 148, 96, 12}, \
    {0xFFFF, WC_STATIC, t.mag, kLabel, 0, 12, 172, 36, 8}, \
    {IDC_OBJECTIVE_MAG, WC_EDIT, nullptr, kReadOnly | ES_RIGHT, 0, 46, 170, 46, 12}, \
    {0xFFFF, WC_STATIC, t.wd, kLabel, 0, 100, 172, 20, 8}, \
    {IDC_OBJECTIVE_WD, WC_EDIT, nullptr, kReadOnly | ES_RIGHT, 0, 122, 170, 46, 12}, \
    {0xFFFF, WC_STATIC, t.na, kLabel, 0, 176, 172, 20, 8}, \
    {IDC_OBJECTIVE_NA, WC_EDIT, nullptr, kReadOnly | ES_RIGHT, 0, 198, 170, 46, 12}, \
    {0xFFFF, WC_STATIC, t.dic, kLabel, 0, 252, 172, 20, 8}, \
    {IDC_OBJECTIVE_DIC, WC_EDIT, nullptr, kReadOnly, 0, 274, 170, 20, 12}
// The array's size comes from the rows, so a control added to the macro needs no count changed.
inline constexpr DialogItem kObjectiveEn[] = {QM_OBJECTIVE_ITEMS(kEnglish)};
inline constexpr DialogItem kObjectiveJa[] = {QM_OBJECTIVE_ITEMS(kJapanese)};
#undef QM_OBJECTIVE_ITEMS

// Series and type are read-only fields with a list two units below (60 + 12 + 2 = 74), while the
// magnification has a list and can also be typed. Its list is 50 wide, to reach under the "x"
// beside the 40 wide field. The "x" is the same in both languages and so is written here, not in
// PageTexts. The frame ends at 24 + 188 = 212, level with the objective page's 134 + 78.
#define QM_OPTIONAL_OBJ_ITEMS(t) \
    {0xFFFF, WC_BUTTON, t.optionalObj, kGroup, 0, 6, 24, 357, 188}, \
    {IDC_OPTOBJ_TAB, WC_TABCONTROL, nullptr, kTab, 0, 6, 4, 357, 16}, \
    {0xFFFF, WC_STATIC, t.name, kLabel, 0, 14, 42, 36, 8}, \
    {IDC_OPTOBJ_NAME, WC_EDIT, nullptr, kEdit, 0, 60, 40, 120, 12}, \
    {0xFFFF, WC_STATIC, t.series, kLabel, 0, 14, 62, 36, 8}, \
    {IDC_OPTOBJ_SERIES, WC_EDIT, nullptr, kReadOnly, 0, 60, 60, 96, 12}, \
    {IDC_OPTOBJ_SERIES_LIST, WC_LISTBOX, nullptr, kList, 0, 60, 74, 96, 66}, \
    {0xFFFF, WC_STATIC, t.type, kLabel, 0, 166, 62, 30, 8}, \
    {IDC_OPTOBJ_TYPE, WC_EDIT, nullptr, kReadOnly, 0, 198, 60, 64, 12}, \
    {IDC_OPTOBJ_TYPE_LIST, WC_LISTBOX, nullptr, kList, 0, 198, 74, 64, 66}, \
    {0xFFFF, WC_STATIC, t.mag, kLabel, 0, 270, 62, 26, 8}, \
    {IDC_OPTOBJ_MAG, WC_EDIT, nullptr, kNumber, 0, 298, 60, 40, 12}, \
    {0xFFFF, WC_STATIC, u"x", kLabel, 0, 341, 62, 8, 8}, \
    {IDC_OPTOBJ_MAG_LIST, WC_LISTBOX, nullptr, kList, 0, 298, 74, 50, 66}, \
    {0xFFFF, WC_STATIC, t.wd, kLabel, 0, 14, 152, 36, 8}, \
    {IDC_OPTOBJ_WD, WC_EDIT, nullptr, kNumber, 0, 60, 150, 50, 12}, \
    {0xFFFF, WC_STATIC, t.na, kLabel, 0, 120, 152, 20, 8}, \
    {IDC_OPTOBJ_NA, WC_EDIT, nullptr, kNumber, 0, 142, 150, 50, 12}, \
    {0xFFFF, WC_STATIC, t.dic, kLabel, 0, 202, 152, 20, 8}, \
    {IDC_OPTOBJ_DIC, WC_EDIT, nullptr, kNumber, 0, 224, 150, 20, 12}
inline constexpr DialogItem kOptionalObjEn[] = {QM_OPTIONAL_OBJ_ITEMS(kEnglish)};
inline constexpr DialogItem kOptionalObjJa[] = {QM_OPTIONAL_OBJ_ITEMS(kJapanese)};
#undef QM_OPTIONAL_OBJ_ITEMS

// Tabs and list have the same rectangles as on the objective page. The four read-only fields stand
// in two rows, and Tab goes along the rows: name, exciter, dichroic, barrier.
#define QM_FILTER_CUBE_ITEMS(t) \
    {0xFFFF, WC_BUTTON, t.filterCube, kGroup, 0, 6, 134, 357, 64}, \
    {IDC_CUBE_TAB, WC_TABCONTROL, nullptr, kTab, 0, 6, 4, 357, 16}, \
    {IDC_CUBE_LIST, WC_LISTBOX, nullptr, kList, 0, 6, 22, 357, 108}, \
    {0xFFFF, WC_STATIC, t.name, kLabel, 0, 14, 152, 44, 8}, \
    {IDC_CUBE_NAME, WC_EDIT, nullptr, kReadOnly, 0, 60, 150, 80, 12}, \
    {0xFFFF, WC_STATIC, t.exciter, kLabel, 0, 160, 152, 50, 8}, \
    {IDC_CUBE_EXCITER, WC_EDIT, nullptr, kReadOnly, 0, 212, 150, 80, 12}, \
    {0xFFFF, WC_STATIC, t.dichroic, kLabel, 0, 14, 174, 44, 8}, \
    {IDC_CUBE_DICHROIC, WC_EDIT, nullptr, kReadOnly, 0, 60, 172, 80, 12}, \
    {0xFFFF, WC_STATIC, t.barrier, kLabel, 0, 160, 174, 50, 8}, \
    {IDC_CUBE_BARRIER, WC_EDIT, nullptr, kReadOnly, 0, 212, 172, 80, 12}
inline constexpr DialogItem kFilterCubeEn[] = {QM_FILTER_CUBE_ITEMS(kEnglish)};
inline constexpr DialogItem kFilterCubeJa[] = {QM_FILTER_CUBE_ITEMS(kJapanese)};
#undef QM_FILTER_CUBE_ITEMS

// Three columns 114 apart, at 14, 128 and 242, each 100 wide, with a heading, a read-only field
// and a list. The lists end at 86 + 118 = 204, inside the frame's 212. Only the name can be typed.
#define QM_OPTIONAL_CUBE_ITEMS(t) \
    {0xFFFF, WC_BUTTON, t.optionalCube, kGroup, 0, 6, 24, 357, 188}, \
    {IDC_OPTCUBE_TAB, WC_TABCONTROL, nullptr, kTab, 0, 6, 4, 357, 16}, \
    {0xFFFF, WC_STATIC, t.name, kLabel, 0, 14, 42, 44, 8}, \
    {IDC_OPTCUBE_NAME, WC_EDIT, nullptr, kEdit, 0, 60, 40, 80, 12}, \
    {0xFFFF, WC_STATIC, t.exciter, kLabel, 0, 14, 62, 100, 8}, \
    {IDC_OPTCUBE_EXCITER, WC_EDIT, nullptr, kReadOnly, 0, 14, 72, 100, 12}, \
    {IDC_OPTCUBE_EXCITER_LIST, WC_LISTBOX, nullptr, kList, 0, 14, 86, 100, 118}, \
    {0xFFFF, WC_STATIC, t.dichroic, kLabel, 0, 128, 62, 100, 8}, \
    {IDC_OPTCUBE_DICHROIC, WC_EDIT, nullptr, kReadOnly, 0, 128, 72, 100, 12}, \
    {IDC_OPTCUBE_DICHROIC_LIST, WC_LISTBOX, nullptr, kList, 0, 128, 86, 100, 118}, \
    {0xFFFF, WC_STATIC, t.barrier, kLabel, 0, 242, 62, 100, 8}, \
    {IDC_OPTCUBE_BARRIER, WC_EDIT, nullptr, kReadOnly, 0, 242, 72, 100, 12}, \
    {IDC_OPTCUBE_BARRIER_LIST, WC_LISTBOX, nullptr, kList, 0, 242, 86, 100, 118}
inline constexpr DialogItem kOptionalCubeEn[] = {QM_OPTIONAL_CUBE_ITEMS(kEnglish)};
inline constexpr DialogItem kOptionalCubeJa[] = {QM_OPTIONAL_CUBE_ITEMS(kJapanese)};
#undef QM_OPTIONAL_CUBE_ITEMS

// A grid of nine rows by three kinds, without a tab control. With row and column counted from 0, a
// field's id is IDC_OPTITEM_FIRST + 3 * row + column, and its top is 30 + 19 * row. The dichroic
// field of the row labelled 7 has row 6 and column 1: offset 19, top 144. The 27 ids from
// IDC_OPTITEM_FIRST on must therefore stay free for this page, and the columns must keep the order
// exciter, dichroic, barrier.
#define QM_OPTIONAL_ITEM_ITEMS(t) \
    {0xFFFF, WC_BUTTON, t.optionalItem, kGroup, 0, 6, 4, 357, 208}, \
    {0xFFFF, WC_STATIC, t.exciter, kLabel, 0, 40, 18, 90, 8}, \
    {0xFFFF, WC_STATIC, t.dichroic, kLabel, 0, 140, 18, 90, 8}, \
    {0xFFFF, WC_STATIC, t.barrier, kLabel, 0, 240, 18, 90, 8}, \
    {0xFFFF, WC_STATIC, u"1", kLabel, 0, 20, 32, 12, 8}, \
    {IDC_OPTITEM_FIRST + 0, WC_EDIT, nullptr, kEdit, 0, 40, 30, 90, 12}, \
    {IDC_OPTITEM_FIRST + 1, WC_EDIT, nullptr, kEdit, 0, 140, 30, 90, 12}, \
    {IDC_OPTITEM_FIRST + 2, WC_EDIT, nullptr, kEdit, 0, 240, 30, 90, 12}, \
    {0xFFFF, WC_STATIC, u"2", kLabel, 0, 20, 51, 12, 8}, \
    {IDC_OPTITEM_FIRST + 3, WC_EDIT, nullptr, kEdit, 0, 40, 49, 90, 12}, \
    {IDC_OPTITEM_FIRST + 4, WC_EDIT, nullptr, kEdit, 0, 140, 49, 90, 12}, \
    {IDC_OPTITEM_FIRST + 5, WC_EDIT, nullptr, kEdit, 0, 240, 49, 90, 12}, \
    {0xFFFF, WC_STATIC, u"3", kLabel, 0, 20, 70, 12, 8}, \
    {IDC_OPTITEM_FIRST + 6, WC_EDIT, nullptr, kEdit, 0, 40, 68, 90, 12}, \
    {IDC_OPTITEM_FIRST + 7, WC_EDIT, nullptr, kEdit, 0, 140, 68, 90, 12}, \
    {IDC_OPTITEM_FIRST + 8, WC_EDIT, nullptr, kEdit, 0, 240, 68, 90, 12}, \
    {0xFFFF, WC_STATIC, u"4", kLabel, 0, 20, 89, 12, 8}, \
    {IDC_OPTITEM_FIRST + 9, WC_EDIT, nullptr, kEdit, 0, 40, 87, 90, 12}, \
    {IDC_OPTITEM_FIRST + 10, WC_EDIT, nullptr, kEdit, 0, 140, 87, 90, 12}, \
    {IDC_OPTITEM_FIRST + 11, WC_EDIT, nullptr, kEdit, 0, 240, 87, 90, 12}, \
    {0xFFFF, WC_STATIC, u"5", kLabel, 0, 20, 108, 12, 8}, \
    {IDC_OPTITEM_FIRST + 12, WC_EDIT, nullptr, kEdit, 0, 40, 106, 90, 12}, \
    {IDC_OPTITEM_FIRST + 13, WC_EDIT, nullptr, kEdit, 0, 140, 106, 90, 12}, \
    {IDC_OPTITEM_FIRST + 14, WC_EDIT, nullptr, kEdit, 0, 240, 106, 90, 12}, \
    {0xFFFF, WC_STATIC, u"6", kLabel, 0, 20, 127, 12, 8}, \
    {IDC_OPTITEM_FIRST + 15, WC_EDIT, nullptr, kEdit, 0, 40, 125, 90, 12}, \
    {IDC_OPTITEM_FIRST + 16, WC_EDIT, nullptr, kEdit, 0, 140, 125, 90, 12}, \
    {IDC_OPTITEM_FIRST + 17, WC_EDIT, nullptr, kEdit, 0, 240, 125, 90, 12}, \
    {0xFFFF, WC_STATIC, u"7", kLabel, 0, 20, 146, 12, 8}, \
    {IDC_OPTITEM_FIRST + 18, WC_EDIT, nullptr, kEdit, 0, 40, 144, 90, 12}, \
    {IDC_OPTITEM_FIRST + 19, WC_EDIT, nullptr, kEdit, 0, 140, 144, 90, 12}, \
    {IDC_OPTITEM_FIRST + 20, WC_EDIT, nullptr, kEdit, 0, 240, 144, 90, 12}, \
    {0xFFFF, WC_STATIC, u"8", kLabel, 0, 20, 165, 12, 8}, \
    {IDC_OPTITEM_FIRST + 21, WC_EDIT, nullptr, kEdit, 0, 40, 163, 90, 12}, \
    {IDC_OPTITEM_FIRST + 22, WC_EDIT, nullptr, kEdit, 0, 140, 163, 90, 12}, \
    {IDC_OPTITEM_FIRST + 23, WC_EDIT, nullptr, kEdit, 0, 240, 163, 90, 12}, \
    {0xFFFF, WC_STATIC, u"9", kLabel, 0, 20, 184, 12, 8}, \
    {IDC_OPTITEM_FIRST + 24, WC_EDIT, nullptr, kEdit, 0, 40, 182, 90, 12}, \
    {IDC_OPTITEM_FIRST + 25, WC_EDIT, nullptr, kEdit, 0, 140, 182, 90, 12}, \
    {IDC_OPTITEM_FIRST + 26, WC_EDIT, nullptr, kEdit, 0, 240, 182, 90, 12}
inline constexpr DialogItem kOptionalItemEn[] = {QM_OPTIONAL_ITEM_ITEMS(kEnglish)};
// Only the frame's title and the three headings differ from the English table; the row numbers are
// written in the macro.
inline constexpr DialogItem kOptionalItemJa[] = {QM_OPTIONAL_ITEM_ITEMS(kJapanese)};
#undef QM_OPTIONAL_ITEM_ITEMS

}  // namespace objective_cube_templates
