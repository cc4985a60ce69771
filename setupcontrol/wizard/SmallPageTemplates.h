/*
 * Lays out five wizard pages as constant arrays of dialog items. A macro holds the positions,
 * styles and ids of one page and takes the captions as arguments; the En and Ja arrays expand it
 * once each, so the two languages cannot drift apart in layout. An item gives the control id,
 * window class, caption and style, then a 0, and last its x, y, width and height in dialog units.
 * The macros are undefined at the end, so just the arrays and style constants remain for the
 * including file.
 */
#pragma once
// The items of the Accessories, System Name, Setup Mode, Illuminator and
// Limit Control pages in English and Japanese, for the wizard's dialog
// table. Constants, so that the table stays constant-initialised.
#include "platform/base/DialogResources.h"
#include "platform/ui/controls/Controls.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace small_pages {

using qm::res::DialogItem;

inline constexpr DWORD kShown = WS_VISIBLE;
inline constexpr DWORD kGroup = BS_GROUPBOX | kShown;
// WS_GROUP is left out on purpose of grouping: it is added to the first radio of a set, and the
// radios from there to the next WS_GROUP exclude one another.
inline constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | kShown;
inline constexpr DWORD kLabel = SS_LEFT | kShown;
// LBS_NOINTEGRALHEIGHT keeps the height given in the item; without it the list would shrink to
// whole rows.
inline constexpr DWORD kList = LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// Shared by frames and labels, so it cannot be used to find one of them.
inline constexpr UINT kNoId = 0xFFFF;

// Accessories: only the list is shown; the page always works on the
// composition chosen by hand, so the mode radios stay hidden.
#define QM_COMPOSE_ITEMS(accessories, mode, autoText, manual)                                                    \
    {kNoId, WC_BUTTON, accessories, kGroup, 0, 7, 4, 240, 206},                                                   \
    {IDC_ACCESSORY_LIST, WC_LISTBOX, nullptr, kList | LBS_NOTIFY | LBS_EXTENDEDSEL, 0, 15, 16, 224, 186},         \
    {kNoId, WC_BUTTON, mode, BS_GROUPBOX | WS_DISABLED, 0, 256, 4, 100, 50},                                     \
    {IDC_COMPOSE_AUTO, WC_BUTTON, autoText, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP | WS_DISABLED, 0, 264, 18, \
     80, 12},                                                                                                     \
    {IDC_COMPOSE_MANUAL, WC_BUTTON, manual, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_DISABLED, 0, 264, 34, 80, 12}
// The three mode items are disabled besides being hidden, so the keyboard cannot reach them in
// spite of their WS_TABSTOP.
inline constexpr DialogItem kComposeEn[] = {QM_COMPOSE_ITEMS(u"Accessories", u"Setup Mode", u"Auto", u"Manual")};
inline constexpr DialogItem kComposeJa[] = {QM_COMPOSE_ITEMS(u"アクセサリ", u"設定モード", u"自動", u"手動")};

// The list is made without LBS_NOTIFY, so it does not report clicks to the page.
#define QM_SYSTEMNAME_ITEMS(group, label)                                                                     \
    {kNoId, WC_BUTTON, group, kGroup, 0, 7, 4, 355, 206},                                                     \
    {kNoId, WC_STATIC, label, kLabel, 0, 17, 21, 70, 10},                                                      \
    {IDC_SYSTEM_NAME, WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown, 0, 90, 19, 110, 13}, \
    {IDC_CONNECTED_LIST, WC_LISTBOX, nullptr, kList, 0, 17, 42, 260, 158}
inline constexpr DialogItem kSystemNameEn[] = {QM_SYSTEMNAME_ITEMS(u"System Name", u"System Name")};
inline constexpr DialogItem kSystemNameJa[] = {QM_SYSTEMNAME_ITEMS(u"システム名", u"システム名")};

// The section list stands between the two radios without breaking their group, because neither it
// nor IDC_MODE_FILE has WS_GROUP. LBS_NOSEL lets the rows be read but not selected.
#define QM_SETUPMODE_ITEMS(group, normal, file)                                              \
    {kNoId, WC_BUTTON, group, kGroup, 0, 7, 4, 355, 206},                                    \
    {IDC_MODE_NORMAL, WC_BUTTON, normal, kRadio | WS_GROUP, 0, 17, 20, 90, 12},              \
    {IDC_SECTION_LIST, WC_LISTBOX, nullptr, kList | LBS_NOSEL, 0, 33, 36, 160, 90},          \
    {IDC_MODE_FILE, WC_BUTTON, file, kRadio, 0, 17, 134, 90, 12}
inline constexpr DialogItem kSetupModeEn[] = {QM_SETUPMODE_ITEMS(u"Setup Mode", u"Normal", u"File")};
inline constexpr DialogItem kSetupModeJa[] = {QM_SETUPMODE_ITEMS(u"設定モード", u"通常", u"ファイル")};

// Two separate radio pairs. The WS_GROUP on the DIA frame ends the EPI pair and the one on
// IDC_DIA_HALOGEN opens the next; without them, choosing a DIA lamp would clear the EPI choice.
#define QM_LAMP_ITEMS(group, epi, dia, halogen, led)                                 \
    {kNoId, WC_BUTTON, group, kGroup, 0, 7, 4, 355, 206},                            \
    {kNoId, WC_BUTTON, epi, kGroup, 0, 17, 20, 150, 50},                             \
    {IDC_EPI_HALOGEN, WC_BUTTON, halogen, kRadio | WS_GROUP, 0, 27, 34, 60, 12},     \
    {IDC_EPI_LED, WC_BUTTON, led, kRadio, 0, 97, 34, 60, 12},                        \
    {kNoId, WC_BUTTON, dia, kGroup | WS_GROUP, 0, 17, 80, 150, 50},                  \
    {IDC_DIA_HALOGEN, WC_BUTTON, halogen, kRadio | WS_GROUP, 0, 27, 94, 60, 12},     \
    {IDC_DIA_LED, WC_BUTTON, led, kRadio, 0, 97, 94, 60, 12}
inline constexpr DialogItem kLampEn[] = {QM_LAMP_ITEMS(u"Illuminator", u"EPI", u"DIA", u"Halogen", u"LED")};
inline constexpr DialogItem kLampJa[] = {QM_LAMP_ITEMS(u"照明", u"落射", u"透過", u"ハロゲン", u"LED")};

// The second radio's caption is set from the string table when the page is shown.
#define QM_LIMIT_ITEMS(group, safety, always, noRotation)                                   \
    {kNoId, WC_BUTTON, group, kGroup, 0, 7, 4, 355, 206},                                   \
    {kNoId, WC_BUTTON, safety, kGroup, 0, 17, 20, 335, 56},                                 \
    {IDC_ALWAYS_ROTATES, WC_BUTTON, always, kRadio | WS_GROUP, 0, 27, 34, 315, 12},         \
    {IDC_NO_ROTATION, WC_BUTTON, noRotation, kRadio, 0, 27, 54, 315, 12}
// The radios are 315 units wide for their long captions: they end at 27 + 315 = 342, inside the
// frame's right edge at 17 + 335 = 352.
inline constexpr DialogItem kLimitEn[] = {QM_LIMIT_ITEMS(u"Limit Control", u"Safety Setting", u"Always rotates.",
                                                         u"No rotation when change from 5x/Lower Obj. to 1mm/Less WD Obj.")};
inline constexpr DialogItem kLimitJa[] = {QM_LIMIT_ITEMS(u"リミット制御", u"安全設定", u"常に回転する。",
                                                         u"5x以下の対物からWD 1mm以下の対物へは回転しない")};

#undef QM_COMPOSE_ITEMS
#undef QM_SYSTEMNAME_ITEMS
#undef QM_SETUPMODE_ITEMS
#undef QM_LAMP_ITEMS
#undef QM_LIMIT_ITEMS

}  // namespace small_pages
