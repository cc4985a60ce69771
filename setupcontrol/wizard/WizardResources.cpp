/*
 * Keeps the wizard's dialog templates and pictures in static tables and hands them out as spans. A
 * layout is written once as a macro over its captions and expanded for English and for Japanese
 * into two item arrays, so both languages share ids, order and positions. kDialogs then ties a
 * dialog id and a language to a size, a style and one of these arrays. The frame, the small
 * dialogs and the Interlock and Ending pages are laid out here; the items of the other pages come
 * from the included template headers.
 */
#include "setupcontrol/wizard/WizardResources.h"

#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "setupcontrol/wizard/ControlPageTemplate.h"
#include "setupcontrol/wizard/InterlockPageIds.h"
#include "setupcontrol/wizard/ObjectiveCubeTemplates.h"
#include "setupcontrol/wizard/SmallPageTemplates.h"
#include "setupcontrol/wizard/WizardIds.h"

// An extern array without a bound has no sizeof here, so each picture comes with its length in a
// variable of its own.
extern const unsigned char kImage_busy_png[];
extern const unsigned int kImage_busy_pngSize;
extern const unsigned char kImage_lamp_off_png[];
extern const unsigned int kImage_lamp_off_pngSize;
extern const unsigned char kImage_lamp_on_png[];
extern const unsigned int kImage_lamp_on_pngSize;

namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr WORD kPoints = 9;  // makes the frame's 430 x 303 units measure 752 x 418 pixels
// Windows language ids. kDialogs holds each dialog once under either id, so a new dialog needs two
// entries.
constexpr LANGID kEnglish = 0x0409;
constexpr LANGID kJapanese = 0x0411;

// A control whose style lacks this bit is created hidden and has to be shown at run time.
constexpr DWORD kShown = WS_VISIBLE;
// Every button of the frame is a push-like radio; a command button starts a
// group of its own, the page buttons share one.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP;
// As the single radio of its group, a command stays pressed after a click until code clears its
// check; no other button releases it.
constexpr DWORD kCommand = kRadio | WS_GROUP | kShown;
// Has no WS_GROUP, so a page button joins the group opened before it. The first page button adds
// the flag itself.
constexpr DWORD kPageButton = kRadio | kShown;
constexpr DWORD kArea = SS_LEFT;  // hidden: the frame paints these rectangles itself
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kShown;
// Enter presses this button while no other push button has the focus.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | kShown;
constexpr DWORD kLabel = SS_LEFT | kShown;
// ES_AUTOHSCROLL lets the text run past the visible width; without it typing would stop at the
// edge of the field.
constexpr DWORD kPasswordEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// DS_SETFONT says that the template names a font size, which is the kPoints given in kDialogs.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Captions of the frame, in the order of its controls below.
struct FrameTexts {
    // The two caption tables fill these members by position. A caption added or moved here must be
    // added or moved in both tables: a swap still compiles and puts the wrong text on a button,
    // and one missing at the end leaves a null caption.
    const WCHAR *connect, *accessories, *systemName, *setupMode, *objective, *filterCube, *illuminator, *interlock,
        *control, *ending, *password, *quit, *previous, *next, *finish, *reset, *afSetting;
};

// The error area reaches under the page buttons and up to the status area:
// the longest message, the refused name's two lines in Japanese, fits whole.
#define QM_FRAME_ITEMS(t)                                                                         \
    {IDC_CONNECT, WC_BUTTON, t.connect, kCommand, 0, 4, 4, 53, 18},                               \
    {IDC_PAGE_ACCESSORIES, WC_BUTTON, t.accessories, kPageButton | WS_GROUP, 0, 4, 28, 53, 18},   \
    {IDC_PAGE_SYSTEMNAME, WC_BUTTON, t.systemName, kPageButton, 0, 4, 50, 53, 18},                \
    {IDC_PAGE_SETUPMODE, WC_BUTTON, t.setupMode, kPageButton, 0, 4, 72, 53, 18},                  \
    {IDC_PAGE_OBJECTIVE, WC_BUTTON, t.objective, kPageButton, 0, 4, 94, 53, 18},                  \
    {IDC_PAGE_FILTERCUBE, WC_BUTTON, t.filterCube, kPageButton, 0, 4, 116, 53, 18},               \
    {IDC_PAGE_LAMP, WC_BUTTON, t.illuminator, kPageButton, 0, 4, 138, 53, 18},                    \
    {IDC_PAGE_INTERLOCK, WC_BUTTON, t.interlock, kPageButton, 0, 4, 160, 53, 18},                 \
    {IDC_PAGE_CONTROL, WC_BUTTON, t.control, kPageButton, 0, 4, 182, 53, 18},                     \
    {IDC_PAGE_ENDING, WC_BUTTON, t.ending, kPageButton, 0, 4, 206, 53, 18},                       \
    {IDC_CHANGE_PASSWORD, WC_BUTTON, t.password, kCommand, 0, 4, 230, 53, 18},                    \
    {IDC_QUIT, WC_BUTTON, t.quit, kCommand, 0, 4, 254, 53, 18},                                   \
    {IDC_PREVIOUS, WC_BUTTON, t.previous, kCommand, 0, 264, 280, 40, 20},                         \
    {IDC_NEXT, WC_BUTTON, t.next, kCommand, 0, 312, 280, 40, 20},                                 \
    {IDC_FINISH, WC_BUTTON, t.finish, kCommand, 0, 385, 280, 40, 20},                             \
    {IDC_RESET_SYSTEM, WC_BUTTON, t.reset, kCommand & ~kShown, 0, 66, 4, 68, 18},                 \
    {IDC_SUBPAGE1, WC_BUTTON, nullptr, kRadio | WS_GROUP, 0, 66, 4, 68, 18},                      \
    {IDC_SUBPAGE2, WC_BUTTON, nullptr, kRadio, 0, 142, 4, 68, 18},                                \
    {IDC_SUBPAGE3, WC_BUTTON, nullptr, kRadio, 0, 218, 4, 68, 18},                                \
    {IDC_AF_SETTING, WC_BUTTON, t.afSetting, kCommand, 0, 294, 4, 68, 18},                        \
    {IDC_BAND_LEFT, WC_STATIC, nullptr, kArea | WS_GROUP, 0, 0, 0, 61, 277},                      \
    {IDC_BAND_TOP, WC_STATIC, nullptr, kArea, 0, 61, 0, 369, 27},                                 \
    {IDC_PAGE_FRAME, WC_STATIC, nullptr, kArea, 0, 61, 27, 369, 218},                             \
    {IDC_STATUS_AREA, WC_STATIC, nullptr, kArea, 0, 65, 247, 360, 30},                            \
    {IDC_ERROR_AREA, WC_STATIC, nullptr, kArea, 0, 4, 278, 255, 23}

constexpr FrameTexts kFrameEnglish = {u"Connect",  u"Accessories", u"System Name", u"Setup Mode", u"Objective",
                                      u"Filter Cube", u"Illuminator", u"Interlock", u"Control", u"Ending",
                                      u"Password", u"Quit",        u"Previous",    u"Next",       u"Finish",
                                      u"Reset System", u"AF Setting"};
// The Japanese captions use the same rectangles as the English ones, 53 units wide for the page
// buttons and 68 in the top row, so a wider button has to be changed for both languages.
constexpr FrameTexts kFrameJapanese = {u"接続",     u"アクセサリ", u"システム名", u"設定モード", u"対物レンズ",
                                       u"キューブ", u"照明",       u"連動設定",   u"制御",       u"送信・保存",
                                       u"パスワード", u"終了",     u"戻る",       u"次へ",       u"完了",
                                       u"システムリセット", u"AF設定"};

// The order of the items sets the radio groups: Accessories opens the group of page buttons, and
// Password, with its own WS_GROUP, ends it after Ending. The areas tile the frame: the left band's
// 61 units and the page frame's 369 give the full width of 430, and the top band's 27 and the page
// frame's 218 end at 245, just above the status area at 247.
const DialogItem kFrameEn[] = {QM_FRAME_ITEMS(kFrameEnglish)};
// In both languages the reset button and the three sub-page buttons start hidden. Reset and the
// first sub-page button share the rectangle at 66, 4, so showing both at once would make them
// overlap. The sub-page buttons have no caption here and need one at run time.
const DialogItem kFrameJa[] = {QM_FRAME_ITEMS(kFrameJapanese)};
#undef QM_FRAME_ITEMS

// The small dialogs; `ok` and `cancel` are the two buttons' captions.
#define QM_CONNECT_ITEMS(ok, cancel)                                                                         \
    {IDC_DEVICE_LIST, WC_LISTBOX, nullptr, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown, \
     0, 7, 7, 172, 84},                                                                                      \
    {IDOK, WC_BUTTON, ok, kDefault | WS_DISABLED, 0, 75, 98, 50, 14},                                       \
    {IDCANCEL, WC_BUTTON, cancel, kButton, 0, 129, 98, 50, 14}
// OK starts disabled and must be enabled at run time, while Cancel works from the start.
// LBS_NOTIFY makes the list report clicks and double clicks to the dialog.
const DialogItem kConnectEn[] = {QM_CONNECT_ITEMS(u"OK", u"Cancel")};
const DialogItem kConnectJa[] = {QM_CONNECT_ITEMS(u"OK", u"キャンセル")};

// CDialog already routes IDOK and IDCANCEL to OnOK and OnCancel, so the two buttons need no
// message map entries. The label's 0xFFFF is an id shared with other labels and frames, so it does
// not identify one control.
#define QM_INPUT_PASSWORD_ITEMS(label, ok, cancel)                            \
    {0xFFFF, WC_STATIC, label, kLabel, 0, 7, 10, 60, 8},                      \
    {IDC_PASSWORD_EDIT, WC_EDIT, nullptr, kPasswordEdit, 0, 70, 8, 109, 12}, \
    {IDOK, WC_BUTTON, ok, kDefault, 0, 75, 30, 50, 14},                       \
    {IDCANCEL, WC_BUTTON, cancel, kButton, 0, 129, 30, 50, 14}
const DialogItem kInputPasswordEn[] = {QM_INPUT_PASSWORD_ITEMS(u"Password", u"OK", u"Cancel")};
const DialogItem kInputPasswordJa[] = {QM_INPUT_PASSWORD_ITEMS(u"パスワード", u"OK", u"キャンセル")};

// The input dialog's layout with one more row, 18 units lower: the edits stand at y 8 and 26, the
// buttons move from 30 to 48, and the dialog grows from 51 to 69. Item order is also tab order, so
// the old password comes before the new one.
#define QM_PASSWORD_ITEMS(oldLabel, newLabel, ok, cancel)                    \
    {0xFFFF, WC_STATIC, oldLabel, kLabel, 0, 7, 10, 60, 8},                  \
    {IDC_OLD_PASSWORD, WC_EDIT, nullptr, kPasswordEdit, 0, 70, 8, 109, 12}, \
    {0xFFFF, WC_STATIC, newLabel, kLabel, 0, 7, 28, 60, 8},                  \
    {IDC_NEW_PASSWORD, WC_EDIT, nullptr, kPasswordEdit, 0, 70, 26, 109, 12}, \
    {IDOK, WC_BUTTON, ok, kDefault, 0, 75, 48, 50, 14},                      \
    {IDCANCEL, WC_BUTTON, cancel, kButton, 0, 129, 48, 50, 14}
const DialogItem kPasswordEn[] = {QM_PASSWORD_ITEMS(u"Old Password", u"New Password", u"OK", u"Cancel")};
const DialogItem kPasswordJa[] = {QM_PASSWORD_ITEMS(u"旧パスワード", u"新パスワード", u"OK", u"キャンセル")};

// LBS_EXTENDEDSEL allows several rows to be chosen with Shift and Ctrl, so the result is a set of
// rows and not one index. OK is enabled from the start here, even with nothing chosen.
#define QM_SELECT_SETUP_ITEMS(ok, cancel)                                                                         \
    {IDC_SETUP_ITEMS, WC_LISTBOX, nullptr,                                                                        \
     LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown, 0, 7, 7, 172, 104},   \
    {IDOK, WC_BUTTON, ok, kDefault, 0, 75, 118, 50, 14},                                                          \
    {IDCANCEL, WC_BUTTON, cancel, kButton, 0, 129, 118, 50, 14}
const DialogItem kSelectSetupEn[] = {QM_SELECT_SETUP_ITEMS(u"OK", u"Cancel")};
const DialogItem kSelectSetupJa[] = {QM_SELECT_SETUP_ITEMS(u"OK", u"キャンセル")};

// Neither button has kShown, so the window opens with its text alone. That text is a filler:
// CQMMessageBox replaces it with its own message when the dialog initialises.
#define QM_MESSAGE_ITEMS(text, close, cancel)                                                \
    {IDC_MESSAGE_TEXT, WC_STATIC, text, SS_CENTER | kShown, 0, 7, 10, 186, 24},               \
    {IDOK, WC_BUTTON, close, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 45, 40, 50, 14},               \
    {IDCANCEL, WC_BUTTON, cancel, BS_PUSHBUTTON | WS_TABSTOP, 0, 105, 40, 50, 14}
const DialogItem kMessageEn[] = {QM_MESSAGE_ITEMS(u"QM Message", u"Close", u"Cancel")};
const DialogItem kMessageJa[] = {QM_MESSAGE_ITEMS(u"QM メッセージ", u"閉じる", u"キャンセル")};

#undef QM_CONNECT_ITEMS
#undef QM_INPUT_PASSWORD_ITEMS
#undef QM_PASSWORD_ITEMS
#undef QM_SELECT_SETUP_ITEMS
#undef QM_MESSAGE_ITEMS

// ---- the Interlock page (711) ----

struct InterlockTexts {
    // Filled by position, as the frame's captions are. The lamp names, ON, OFF, ND and DIC are
    // written straight into the layout, as they read the same in both languages.
    const WCHAR *interlockMode, *byDefault, *optional, *illuminations, *observation, *fixObjective, *interlock,
        *defaultCheck, *defaultButton, *calibration, *clear, *aperture;
};

// Carries no WS_GROUP; the layout adds it to the first radio of each set.
constexpr DWORD kIlRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | kShown;
// Looks like a push button but is a radio in a group of its own, so clicking it leaves the mode,
// illumination and ON/OFF radios as they are.
constexpr DWORD kIlCommand = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP | WS_TABSTOP | kShown;
// ES_WANTRETURN, which works together with ES_MULTILINE, sends Enter to the edit; without it Enter
// would go to the dialog's default button.
constexpr DWORD kIlEdit = ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// CBS_DROPDOWNLIST allows a choice from the list but no typing. The height in an item includes the
// dropped list, which is why a box of one visible row is given 120 or 300 units.
constexpr DWORD kIlList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown;
// TBS_AUTOTICKS draws the tick marks from the slider's range. The DIC slider is made without it
// and has the five scale texts below it instead.
constexpr DWORD kIlSlider = TBS_AUTOTICKS | WS_TABSTOP | kShown;
constexpr DWORD kIlGroup = BS_GROUPBOX | kShown;

// The tab and the frames lie under the controls they surround and draw
// around them (WS_CLIPSIBLINGS).
// One row of a value: label, edit, unit, lower limit, slider, upper limit.
#define QM_IL_VALUE_ROW(label, text, edit, unit, lower, slider, upper, y)                 \
    {label, WC_STATIC, text, kLabel, 0, 14, y + 2, 46, 8},                                 \
    {edit, WC_EDIT, nullptr, kIlEdit, 0, 62, y, 34, 12},                                   \
    {unit, WC_STATIC, nullptr, kLabel, 0, 98, y + 2, 18, 8},                               \
    {lower, WC_STATIC, nullptr, SS_RIGHT | kShown, 0, 114, y + 2, 22, 8},                  \
    {slider, TRACKBAR_CLASS, nullptr, kIlSlider, 0, 138, y - 2, 148, 16},                  \
    {upper, WC_STATIC, nullptr, kLabel, 0, 288, y + 2, 26, 8}

// The order of the items matters twice. WS_GROUP cuts the radios into three sets, interlock mode,
// illumination and ON/OFF, and the static text or check box after a set closes it. The frames and
// the tab come last, which puts them below the earlier controls in the stacking order. A value row
// takes the top of its edit as y: with 104 the edit stands at 104, its texts at 106 and the slider
// at 102.
#define QM_INTERLOCK_ITEMS(t)                                                                                \
    {IDC_IL_MODE_DEFAULT, WC_BUTTON, t.byDefault, kIlRadio | WS_GROUP, 0, 10, 14, 38, 10},                   \
    {IDC_IL_MODE_OPTIONAL, WC_BUTTON, t.optional, kIlRadio, 0, 50, 14, 40, 10},                              \
    {IDC_IL_EPIDIA, WC_BUTTON, u"EPI+DIA", kIlRadio | WS_GROUP, 0, 104, 14, 44, 10},                         \
    {IDC_IL_ILLUM_EPI, WC_BUTTON, u"EPI", kIlRadio, 0, 152, 14, 32, 10},                                     \
    {IDC_IL_ILLUM_DIA, WC_BUTTON, u"DIA", kIlRadio, 0, 188, 14, 32, 10},                                     \
    {0xFFFF, WC_STATIC, t.observation, kLabel | WS_GROUP, 0, 6, 40, 62, 8},                                  \
    {IDC_IL_OBSERVATION, WC_COMBOBOX, nullptr, kIlList, 0, 70, 38, 100, 120},                                \
    {0xFFFF, WC_STATIC, u"->", kLabel, 0, 174, 40, 10, 8},                                                   \
    {IDC_IL_LAMP, WC_COMBOBOX, nullptr, kIlList, 0, 186, 38, 124, 300},                                      \
    {IDC_IL_FIX_OBJECTIVE, WC_BUTTON, t.fixObjective, BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 14, 84, 80, 10}, \
    {IDC_IL_ON, WC_BUTTON, u"ON", kIlRadio | WS_GROUP, 0, 108, 85, 30, 10},                                  \
    {IDC_IL_OFF, WC_BUTTON, u"OFF", kIlRadio, 0, 142, 85, 34, 10},                                           \
    {IDC_IL_DEFAULT_CHECK, WC_BUTTON, t.defaultCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | kShown, 0, 192, 85, 60, 10}, \
    {IDC_IL_DEFAULT_BUTTON, WC_BUTTON, t.defaultButton, kIlCommand, 0, 300, 82, 58, 14},                     \
    QM_IL_VALUE_ROW(IDC_IL_EPI_LABEL, u"EPI", IDC_IL_EPI, IDC_IL_EPI_UNIT, IDC_IL_EPI_LOWER, IDC_IL_EPI_SLIDER, \
                    IDC_IL_EPI_UPPER, 104),                                                                  \
    {IDC_IL_ND_LABEL, WC_STATIC, u"ND", kLabel, 0, 14, 124, 46, 8},                                          \
    {IDC_IL_ND, WC_COMBOBOX, nullptr, kIlList, 0, 62, 122, 34, 80},                                          \
    {IDC_IL_ND_UNIT, WC_STATIC, nullptr, kLabel, 0, 98, 124, 18, 8},                                         \
    QM_IL_VALUE_ROW(IDC_IL_APERTURE_LABEL, t.aperture, IDC_IL_APERTURE, IDC_IL_APERTURE_UNIT,                \
                    IDC_IL_APERTURE_LOWER, IDC_IL_APERTURE_SLIDER, IDC_IL_APERTURE_UPPER, 140),              \
    {IDC_IL_APERTURE_PRESET, WC_COMBOBOX, nullptr, kIlList & ~kShown, 0, 62, 140, 80, 60},                   \
    QM_IL_VALUE_ROW(IDC_IL_DIA_LABEL, u"DIA", IDC_IL_DIA, IDC_IL_DIA_UNIT, IDC_IL_DIA_LOWER, IDC_IL_DIA_SLIDER, \
                    IDC_IL_DIA_UPPER, 158),                                                                  \
    {IDC_IL_DIC_LABEL, WC_STATIC, u"DIC", kLabel, 0, 14, 178, 46, 8},                                        \
    {IDC_IL_DIC, WC_EDIT, nullptr, kIlEdit, 0, 62, 176, 34, 12},                                             \
    {IDC_IL_DIC_UNIT, WC_STATIC, nullptr, kLabel, 0, 98, 178, 18, 10},                                       \
    {IDC_IL_DIC_LOWER, WC_STATIC, u"min", SS_RIGHT, 0, 114, 178, 22, 8},                                     \
    {IDC_IL_DIC_SLIDER, TRACKBAR_CLASS, nullptr, WS_TABSTOP | kShown, 0, 138, 172, 148, 21},                 \
    {IDC_IL_DIC_UPPER, WC_STATIC, u"max", SS_LEFT, 0, 288, 178, 26, 8},                                      \
    {IDC_IL_SCALE1, WC_STATIC, nullptr, SS_CENTER | kShown, 0, 140, 194, 20, 8},                             \
    {IDC_IL_SCALE2, WC_STATIC, nullptr, SS_CENTER | kShown, 0, 174, 194, 20, 8},                             \
    {IDC_IL_SCALE3, WC_STATIC, nullptr, SS_CENTER | kShown, 0, 208, 194, 20, 8},                             \
    {IDC_IL_SCALE4, WC_STATIC, nullptr, SS_CENTER | kShown, 0, 242, 194, 20, 8},                             \
    {IDC_IL_SCALE5, WC_STATIC, nullptr, SS_CENTER | kShown, 0, 276, 194, 20, 8},                             \
    {IDC_IL_CALIBRATION, WC_BUTTON, t.calibration, kIlCommand, 0, 316, 158, 44, 14},                         \
    {IDC_IL_INDICATOR, WC_STATIC, nullptr, SS_BITMAP | kShown, 0, 332, 176, 12, 12},                         \
    {IDC_IL_CLEAR, WC_BUTTON, t.clear, kIlCommand, 0, 316, 192, 44, 14},                                     \
    {0xFFFF, WC_BUTTON, t.interlock, kIlGroup | WS_CLIPSIBLINGS, 0, 102, 76, 80, 22},                        \
    {0xFFFF, WC_BUTTON, t.interlockMode, kIlGroup | WS_CLIPSIBLINGS, 0, 4, 3, 90, 28},                       \
    {0xFFFF, WC_BUTTON, t.illuminations, kIlGroup | WS_CLIPSIBLINGS, 0, 98, 3, 128, 28},                     \
    {IDC_IL_TAB, WC_TABCONTROL, nullptr, WS_CLIPSIBLINGS | WS_TABSTOP | kShown, 0, 8, 62, 353, 148},         \
    {IDC_IL_POSITION_GROUP, WC_BUTTON, nullptr, kIlGroup | WS_CLIPSIBLINGS, 0, 4, 54, 361, 160}

// Three captions read Default here: the mode radio, the check box and the button. They are
// separate members because a translation may tell them apart.
constexpr InterlockTexts kInterlockEnglish = {u"Interlock Mode", u"Default", u"Optional", u"Illuminations",
                                              u"Observation Mode", u"Fix the objective", u"Interlock", u"Default",
                                              u"Default", u"Calibration", u"Clear", u"Aperture Stop"};
// The button's caption differs here from that of the mode radio and the check box, so the three
// members must not be merged.
constexpr InterlockTexts kInterlockJapanese = {u"連動モード", u"標準", u"任意", u"照明", u"観察法",
                                               u"対物レンズを固定", u"連動", u"標準", u"初期値", u"校正",
                                               u"クリア", u"開口絞り"};

// The aperture preset box starts hidden at 62, 140, on the spot of the aperture edit, so showing
// both would make them overlap. The min and max texts beside the DIC slider start hidden as well,
// and the unit and limit texts of the value rows are empty until they are filled at run time.
const DialogItem kInterlockEn[] = {QM_INTERLOCK_ITEMS(kInterlockEnglish)};
const DialogItem kInterlockJa[] = {QM_INTERLOCK_ITEMS(kInterlockJapanese)};
#undef QM_INTERLOCK_ITEMS
#undef QM_IL_VALUE_ROW

// ---- end of the Interlock page ----

constexpr DWORD kFrameStyle = WS_CHILD | DS_CONTROL | DS_SETFONT;
// A page fills the frame's page area.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL | DS_SETFONT;

// A page with its own items in both languages.
#define QM_PAGE_WITH(id, en, ja) \
    {id, kEnglish, kPageStyle, 0, 0, 0, 369, 218, nullptr, kPoints, nullptr, en}, \
    {id, kJapanese, kPageStyle, 0, 0, 0, 369, 218, nullptr, kPoints, nullptr, ja}
// ---- the Ending page (709) ----
#define QM_ENDING_ITEMS(group, save, send)                                                                       \
    {0xFFFF, WC_BUTTON, group, BS_GROUPBOX | kShown, 0, 7, 3, 355, 176},                                        \
    {IDC_ENDING_LIST, WC_LISTBOX, nullptr,                                                                       \
     LBS_NOINTEGRALHEIGHT | LBS_NOSEL | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | kShown, 0, 14, 15, 341, 158}, \
    {IDC_ENDING_SAVE, WC_BUTTON, save, kCommand, 0, 250, 185, 52, 16},                                           \
    {IDC_ENDING_SEND, WC_BUTTON, send, kCommand, 0, 310, 185, 52, 16}
// LBS_NOSEL makes the list something to read and scroll, not to choose from. WS_HSCROLL alone does
// not make long lines reachable: a list box scrolls sideways once it has been given a horizontal
// extent wider than itself.
const DialogItem kEndingEn[] = {QM_ENDING_ITEMS(u"Setup List", u"Save", u"Send")};
const DialogItem kEndingJa[] = {QM_ENDING_ITEMS(u"設定一覧", u"保存", u"送信")};
#undef QM_ENDING_ITEMS
// Written out instead of using QM_PAGE_WITH because the height differs, 207 against 218. The Save
// and Send buttons still fit, as they end at 185 + 16 = 201.
#define QM_ENDING_PAGE                                                                              \
    {IDD_SETUP_ENDING, kEnglish, kPageStyle, 0, 0, 0, 369, 207, nullptr, kPoints, nullptr, kEndingEn}, \
    {IDD_SETUP_ENDING, kJapanese, kPageStyle, 0, 0, 0, 369, 207, nullptr, kPoints, nullptr, kEndingJa}
// ---- end of the Ending page ----

const DialogTemplate kDialogs[] = {
    {IDD_MAIN_CONTROL, kEnglish, kFrameStyle, 0, 0, 0, 430, 303, nullptr, kPoints, nullptr, kFrameEn},
    {IDD_MAIN_CONTROL, kJapanese, kFrameStyle, 0, 0, 0, 430, 303, nullptr, kPoints, nullptr, kFrameJa},
    {IDD_CONNECT, kEnglish, kPopup, 0, 0, 0, 186, 119, u"Connect", kPoints, nullptr, kConnectEn},
    {IDD_CONNECT, kJapanese, kPopup, 0, 0, 0, 186, 119, u"接続", kPoints, nullptr, kConnectJa},
    {IDD_INPUT_PASSWORD, kEnglish, kPopup, 0, 0, 0, 186, 51, u"Input Password", kPoints, nullptr, kInputPasswordEn},
    {IDD_INPUT_PASSWORD, kJapanese, kPopup, 0, 0, 0, 186, 51, u"パスワード入力", kPoints, nullptr, kInputPasswordJa},
    {IDD_PASSWORD, kEnglish, kPopup, 0, 0, 0, 186, 69, u"Password", kPoints, nullptr, kPasswordEn},
    {IDD_PASSWORD, kJapanese, kPopup, 0, 0, 0, 186, 69, u"パスワード変更", kPoints, nullptr, kPasswordJa},
    {IDD_SELECT_SETUP, kEnglish, kPopup, 0, 0, 0, 186, 139, u"Select File Items", kPoints, nullptr, kSelectSetupEn},
    {IDD_SELECT_SETUP, kJapanese, kPopup, 0, 0, 0, 186, 139, u"ファイル項目の選択", kPoints, nullptr, kSelectSetupJa},
    // A pop-up with a caption and a modal frame but no system menu.
    {IDD_QM_MESSAGEBOX, kEnglish, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 200, 60, u"QM Setup",
     kPoints, nullptr, kMessageEn},
    {IDD_QM_MESSAGEBOX, kJapanese, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 200, 60, u"QM Setup",
     kPoints, nullptr, kMessageJa},
    QM_PAGE_WITH(IDD_SETUP_COMPOSE, small_pages::kComposeEn, small_pages::kComposeJa),
    QM_PAGE_WITH(IDD_SETUP_CONTROL, control_page::kControlEn, control_page::kControlJa),
    QM_ENDING_PAGE,
    QM_PAGE_WITH(IDD_SETUP_FILTERCUBES, objective_cube_templates::kFilterCubeEn, objective_cube_templates::kFilterCubeJa),
    QM_PAGE_WITH(IDD_SETUP_INTERLOCK, kInterlockEn, kInterlockJa),
    QM_PAGE_WITH(IDD_SETUP_LIMITCONTROL, small_pages::kLimitEn, small_pages::kLimitJa),
    QM_PAGE_WITH(IDD_SETUP_OBJECTIVE, objective_cube_templates::kObjectiveEn, objective_cube_templates::kObjectiveJa),
    QM_PAGE_WITH(IDD_SETUP_OPTIONALCUBE, objective_cube_templates::kOptionalCubeEn, objective_cube_templates::kOptionalCubeJa),
    QM_PAGE_WITH(IDD_SETUP_OPTIONALITEM, objective_cube_templates::kOptionalItemEn, objective_cube_templates::kOptionalItemJa),
    QM_PAGE_WITH(IDD_SETUP_OPTIONALOBJ, objective_cube_templates::kOptionalObjEn, objective_cube_templates::kOptionalObjJa),
    QM_PAGE_WITH(IDD_SETUP_SETUPMODE, small_pages::kSetupModeEn, small_pages::kSetupModeJa),
    QM_PAGE_WITH(IDD_SETUP_SYSTEMNAME, small_pages::kSystemNameEn, small_pages::kSystemNameJa),
    QM_PAGE_WITH(IDD_SETUP_LAMP, small_pages::kLampEn, small_pages::kLampJa),
};
#undef QM_PAGE_WITH
#undef QM_ENDING_PAGE

}  // namespace

// The span refers to the static table and copies nothing, so it stays valid for as long as the
// program runs. A dialog is in it twice, so a lookup needs the language as well as the id.
std::span<const qm::res::DialogTemplate> WizardDialogs() { return kDialogs; }
// Hands out the busy picture and the two lamp pictures of the Interlock page, with the ids they
// are loaded by.
std::span<const qm::res::ImageResource> WizardImages() {
    // Made on the first call: the picture's size comes from another file, so
    // a table at namespace scope could be read empty by another file's
    // static initialisation (the module's joined table).
    static const qm::res::ImageResource images[] = {
        {IDB_BUSY, qm::res::ImageKind::Bitmap, {kImage_busy_png, kImage_busy_pngSize}},
        {IDB_IL_LAMP_OFF, qm::res::ImageKind::Bitmap, {kImage_lamp_off_png, kImage_lamp_off_pngSize}},
        {IDB_IL_LAMP_ON, qm::res::ImageKind::Bitmap, {kImage_lamp_on_png, kImage_lamp_on_pngSize}},
    };
    // The span outlives this call because the array is static; with a local array it would point
    // to dead storage.
    return images;
}
