/*
 * Describes one dialog page's layout once and expands it for two languages. QM_CONTROL_ITEMS lists
 * the items with their ids, styles and places and takes the translated captions from a Texts
 * object, so kControlEn and kControlJa can differ in wording only. The order of the items is also
 * the tab order and, with WS_GROUP, sets which radio buttons exclude each other, so moving a line
 * changes behaviour as well as looks.
 */
#pragma once
// The items of the Control page (708) in English and Japanese, for the
// wizard's dialog table. Constants, so that the table stays
// constant-initialised.
#include "platform/base/DialogResources.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "setupcontrol/wizard/ControlPageIds.h"

namespace control_page {

using qm::res::DialogItem;

// Part of each style constant below, because a dialog item without WS_VISIBLE starts hidden.
inline constexpr DWORD kShown = WS_VISIBLE;
inline constexpr DWORD kGroupBox = BS_GROUPBOX | kShown;
inline constexpr DWORD kLabel = SS_LEFT | kShown;
// The user can choose but not type, so a selection is an item's index. The heights given to these
// boxes, 80 or 120, include the opened list, not just the closed field.
inline constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown;
// BS_PUSHLIKE makes the radio look like a button that stays down while checked. A click on it
// checks it and unchecks the others in its group; a second click does not release it.
inline constexpr DWORD kPushRadio = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP | kShown;
inline constexpr DWORD kPushCheck = BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP | kShown;
inline constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | kShown;
// Without BS_OWNERDRAW the button would get no DrawItem call and CArrowButton could not paint its
// chevron.
inline constexpr DWORD kArrow = BS_OWNERDRAW | WS_TABSTOP | kShown;
inline constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP | kShown;
// Shared by several frames, so it cannot be used to find one of them; an item the page must reach
// needs an id of its own.
inline constexpr UINT kNoId = 0xFFFF;

// The step pitches, in the order the page's pitch table indexes them.
inline constexpr const WCHAR* kPitchItems[] = {u"1um", u"10um", u"100um", u"500um"};

// Holds just the captions that are translated; ON, OFF, EPI and the like are fixed in the layout.
// The two language objects fill it by position, so a new member must go into both at the same
// place.
struct Texts {
    const WCHAR *control, *focus, *stepPitch, *memory, *clear, *initializeMode, *switchGroup, *buzzer,
        *illumination;
};

// One address row: the radio, its compensation and the unit.
#define QM_CT_ROW(a, first)                                                                             \
    {IDC_CT_ADDRESS1 + a - 1, WC_BUTTON, u"" #a, kPushRadio | (first), 0, 16, 40 + 12 * (a - 1), 18, 11},  \
    {IDC_CT_VALUE1 + a - 1, WC_STATIC, u"0", SS_RIGHT | kShown, 0, 38, 42 + 12 * (a - 1), 44, 8},       \
    {IDC_CT_UNIT1 + a - 1, WC_STATIC, u"um", kLabel, 0, 84, 42 + 12 * (a - 1), 14, 8}

// QM_CT_ROW counts from 1 and derives ids and heights: row 3 has radio 373 at y = 64, value 382
// and unit 389. An eighth row would take id 378, which is IDC_CT_SWITCH_OFF. WS_GROUP opens a
// group that runs to the next WS_GROUP: row 1 opens that of the seven address radios and the
// pitch-up arrow closes it. Memory and Clear each open their own, so pressing one does not release
// the other or an address. The buzzer frame has it to close the switch's ON/OFF pair.
#define QM_CONTROL_ITEMS(t)                                                                              \
    {kNoId, WC_BUTTON, t.control, kGroupBox, 0, 4, 2, 361, 212},                                         \
    {IDC_CT_FOCUS_GROUP, WC_BUTTON, t.focus, kGroupBox, 0, 10, 12, 200, 122},                            \
    {IDC_CT_PITCH_LABEL, WC_STATIC, t.stepPitch, kLabel, 0, 16, 26, 52, 8},                              \
    {IDC_CT_PITCH, WC_COMBOBOX, nullptr, kList | WS_GROUP, 0, 70, 24, 46, 80, kPitchItems},              \
    {IDC_CT_ALF, WC_BUTTON, u"ALF", BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 124, 25, 40, 10},          \
    QM_CT_ROW(1, WS_GROUP), QM_CT_ROW(2, 0), QM_CT_ROW(3, 0), QM_CT_ROW(4, 0), QM_CT_ROW(5, 0),          \
    QM_CT_ROW(6, 0), QM_CT_ROW(7, 0),                                                                    \
    {IDC_CT_PITCH_UP, WC_BUTTON, nullptr, kArrow | WS_GROUP, 0, 112, 44, 22, 18},                        \
    {IDC_CT_STEP_UP, WC_BUTTON, nullptr, kArrow, 0, 112, 64, 22, 18},                                    \
    {IDC_CT_STEP_DOWN, WC_BUTTON, nullptr, kArrow, 0, 112, 88, 22, 18},                                  \
    {IDC_CT_PITCH_DOWN, WC_BUTTON, nullptr, kArrow, 0, 112, 108, 22, 18},                                \
    {IDC_CT_MEMORY, WC_BUTTON, t.memory, kPushRadio | WS_GROUP, 0, 146, 56, 56, 16},                     \
    {IDC_CT_CLEAR, WC_BUTTON, t.clear, kPushRadio | WS_GROUP, 0, 146, 92, 56, 16},                       \
    {IDC_CT_INITIAL_GROUP, WC_BUTTON, t.initializeMode, kGroupBox | WS_GROUP, 0, 10, 138, 200, 32},      \
    {IDC_CT_INITIAL_MODE, WC_COMBOBOX, nullptr, kList, 0, 18, 151, 130, 120},                            \
    {kNoId, WC_BUTTON, t.switchGroup, kGroupBox, 0, 10, 174, 96, 32},                                    \
    {IDC_CT_SWITCH_ON, WC_BUTTON, u"ON", kRadio | WS_GROUP, 0, 18, 188, 36, 10},                         \
    {IDC_CT_SWITCH_OFF, WC_BUTTON, u"OFF", kRadio, 0, 58, 188, 40, 10},                                  \
    {kNoId, WC_BUTTON, t.buzzer, kGroupBox | WS_GROUP, 0, 114, 174, 96, 32},                             \
    {IDC_CT_BUZZER_ON, WC_BUTTON, u"ON", kRadio | WS_GROUP, 0, 122, 188, 36, 10},                        \
    {IDC_CT_BUZZER_OFF, WC_BUTTON, u"OFF", kRadio, 0, 162, 188, 40, 10},                                 \
    {IDC_CT_ILLUMINATION_GROUP, WC_BUTTON, t.illumination, kGroupBox | WS_GROUP, 0, 218, 12, 140, 194},  \
    {IDC_CT_CHECK_EPI, WC_BUTTON, u"EPI", kPushCheck | WS_GROUP, 0, 226, 26, 40, 14},                    \
    {IDC_CT_CHECK_SHUTTER, WC_BUTTON, u"Shutter", kPushCheck, 0, 272, 26, 48, 14},                       \
    {IDC_CT_EPI_MIN, WC_STATIC, u"min", kLabel, 0, 226, 48, 50, 8},                                      \
    {IDC_CT_EPI_MAX, WC_STATIC, u"max", SS_RIGHT | kShown, 0, 300, 48, 50, 8},                           \
    {IDC_CT_SLIDER_EPI, TRACKBAR_CLASS, nullptr, kSlider, 0, 222, 58, 132, 18},                          \
    {IDC_CT_ND_LABEL, WC_STATIC, u"ND", kLabel, 0, 226, 86, 20, 8},                                      \
    {IDC_CT_ND, WC_COMBOBOX, nullptr, kList, 0, 250, 84, 60, 80},                                        \
    {IDC_CT_CHECK_DIA, WC_BUTTON, u"DIA", kPushCheck, 0, 226, 116, 40, 14},                              \
    {IDC_CT_DIA_MIN, WC_STATIC, u"min", kLabel, 0, 226, 138, 50, 8},                                     \
    {IDC_CT_DIA_MAX, WC_STATIC, u"max", SS_RIGHT | kShown, 0, 300, 138, 50, 8},                          \
    {IDC_CT_SLIDER_DIA, TRACKBAR_CLASS, nullptr, kSlider, 0, 222, 148, 132, 18}

// Has to be constexpr, as the item tables below read its pointers at compile time.
inline constexpr Texts kEnglish = {u"Control", u"Focus",  u"Step Pitch", u"Memory",      u"Clear",
                                   u"Initialize Mode", u"Switch", u"Buzzer", u"Illumination"};
inline constexpr Texts kJapanese = {u"制御", u"フォーカス", u"ステップピッチ", u"記憶", u"クリア",
                                    u"初期化モード", u"スイッチ", u"ブザー", u"照明"};

// Being inline, each table is one object however many sources include the header.
inline constexpr DialogItem kControlEn[] = {QM_CONTROL_ITEMS(kEnglish)};
inline constexpr DialogItem kControlJa[] = {QM_CONTROL_ITEMS(kJapanese)};
#undef QM_CONTROL_ITEMS
#undef QM_CT_ROW

}  // namespace control_page
