// The set-up reservation dialog, its pages and the progress windows.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

// Several labels share this id, so none of them can be addressed on its own; a static whose text
// changes at run time needs an id of its own.
constexpr UINT kNoId = 0xFFFF;
// The dialog and the progress windows have a caption but no system menu.
constexpr DWORD kCaptionOnly = kPopup & ~WS_SYSMENU;
// The dialog and its pages share this size, so a page laid at the dialog's origin covers its whole
// client area.
constexpr short kDialogWidth = 340;
constexpr short kDialogHeight = 188;
constexpr DWORD kGroup = BS_GROUPBOX | kShown;
constexpr DWORD kCell = SS_CENTER | SS_SUNKEN | kShown;

constexpr DialogTemplate ReservationPage(UINT id, std::span<const DialogItem> items) {
    return {id, kEnglish, kPage, 0, 0, 0, kDialogWidth, kDialogHeight, nullptr, kPoints, kFace, items};
}
// The width is fixed and only the height varies: the bars end at 10 + 180 = 190, which leaves 10
// units free on either side.
constexpr DialogTemplate ProgressWindow(UINT id, short cy, std::span<const DialogItem> items) {
    return {id, kEnglish, kCaptionOnly, 0, 0, 0, 200, cy, u"Progress", kPoints, kFace, items};
}

// The form: the recorded position, Reserve and Exit.
constexpr DialogItem kFormItems[] = {
    {IDC_RESERVE_GROUP, u"Button", u"Setup Condition", kGroup, 0, 7, 7, 326, 130},
    {kNoId, u"Static", u"Recipe :", kLabel, 0, 30, 24, 100, 10},
    {kNoId, u"Static", u"Revo :", kLabel, 0, 30, 42, 100, 10},
    {kNoId, u"Static", u"Mag :", kLabel, 0, 30, 60, 100, 10},
    {kNoId, u"Static", u"MIC :", kLabel, 0, 30, 78, 100, 10},
    {kNoId, u"Static", u"Z Pos. : ", kLabel, 0, 30, 96, 100, 10},
    {kNoId, u"Static", u"Inner Surface Setup :", kLabel, 0, 30, 114, 100, 10},
    {IDC_RESERVE_VALUE1, u"Static", u"", kLabel, 0, 140, 24, 120, 10},
    {IDC_RESERVE_VALUE1 + 1, u"Static", u"", kLabel, 0, 140, 42, 120, 10},
    {IDC_RESERVE_VALUE1 + 2, u"Static", u"", kLabel, 0, 140, 60, 120, 10},
    {IDC_RESERVE_VALUE1 + 3, u"Static", u"", kLabel, 0, 140, 78, 120, 10},
    {IDC_RESERVE_VALUE1 + 4, u"Static", u"", kLabel, 0, 140, 96, 120, 10},
    {IDC_RESERVE_VALUE1 + 5, u"Static", u"", kLabel, 0, 140, 114, 120, 10},
    {IDC_RESERVE, u"Button", u"Reserve", kButton, 0, 60, 150, 130, 18},
    {IDC_RESERVE_EXIT, u"Button", u"Exit", kButton, 0, 220, 150, 70, 18},
};

// One row of the table: address label, objective label, focus-information
// mark and result, calibration mark and result, Delete.
constexpr short RowY(int row) { return static_cast<short>(38 + row * 20); }
// A macro because one row expands to seven neighbouring initialisers of the array. n sets the
// row's height and also indexes the id tables: row 2 sits at 38 + 2 * 20 = 78. Delete starts one
// unit higher and is 14 tall against 12, so it stays centred on its row.
#define RESERVATION_ROW(n, name)                                                                   \
    {kNoId, u"Static", name, kLabel, 0, 14, RowY(n), 30, 12},                                      \
    {IDC_DLG01_TAB02_LABEL1 + (n), u"Static", u"-", kLabel, 0, 46, RowY(n), 46, 12},               \
    {IDC_RESERVE_FOCUS_MARK[n], u"Static", u"", kCell, 0, 96, RowY(n), 16, 12},                    \
    {IDC_RESERVE_FOCUS_RESULT[n], u"Static", u"", kCell, 0, 114, RowY(n), 56, 12},                 \
    {IDC_RESERVE_CALIBRATION_MARK[n], u"Static", u"", kCell, 0, 178, RowY(n), 16, 12},             \
    {IDC_RESERVE_CALIBRATION_RESULT[n], u"Static", u"", kCell, 0, 196, RowY(n), 56, 12},           \
    {IDC_RESERVE_DELETE[n], u"Button", u"Delete", kButton, 0, 262, RowY(n) - 1, 64, 14}

// Each heading spans the mark and result cells beneath it: 96 to 170 for focus information, 178 to
// 252 for calibration. The group box, Reserve and Exit ids are the same as in the form, so a
// control must be looked up through the page that holds it.
constexpr DialogItem kTableItems[] = {
    {IDC_RESERVE_GROUP, u"Button", u"Setup Condition", kGroup, 0, 7, 7, 326, 144},
    {IDC_RESERVE_FOCUS_HEADING, u"Static", u"Focus Info.", SS_CENTER | kShown, 0, 96, 22, 74, 12},
    {IDC_RESERVE_CALIBRATION_HEADING, u"Static", u"Calibration", SS_CENTER | kShown, 0, 178, 22, 74, 12},
    RESERVATION_ROW(0, u"OBJ. 1"),
    RESERVATION_ROW(1, u"OBJ. 2"),
    RESERVATION_ROW(2, u"OBJ. 3"),
    RESERVATION_ROW(3, u"OBJ. 4"),
    RESERVATION_ROW(4, u"OBJ. 5"),
    {IDC_RESERVE_CONTINUE, u"Button", u"Continue", kButton, 0, 7, 162, 120, 18},
    {IDC_RESERVE, u"Button", u"Setup Start", kButton, 0, 135, 162, 110, 18},
    {IDC_RESERVE_EXIT, u"Button", u"Exit", kButton, 0, 263, 162, 70, 18},
};
#undef RESERVATION_ROW

// Abort carries IDC_RESERVE_EXIT, the id the pages give to Exit, so the window it sits in tells
// the two apart.
constexpr DialogItem kProgress1Items[] = {
    {IDC_PROGRESS_TEXT1, u"Static", u"", kLabel, 0, 10, 8, 40, 10},
    {IDC_PROGRESS_TEXT2, u"Static", u"", kLabel, 0, 54, 8, 100, 10},
    {IDC_PROGRESS_TEXT3, u"Static", u"", SS_RIGHT | kShown, 0, 156, 8, 34, 10},
    {IDC_PROGRESS_BAR, PROGRESS_CLASS, nullptr, WS_BORDER | kShown, 0, 10, 22, 180, 12},
    {IDC_RESERVE_EXIT, u"Button", u"Abort", kButton, 0, 70, 40, 60, 16},
};

// The right-aligned static is IDC_PROGRESS_TEXT2 here but IDC_PROGRESS_TEXT3 in the taller window,
// so code serving both must be told which id to write.
constexpr DialogItem kProgress2Items[] = {
    {IDC_PROGRESS_TEXT1, u"Static", u"", kLabel, 0, 10, 8, 140, 10},
    {IDC_PROGRESS_TEXT2, u"Static", u"", SS_RIGHT | kShown, 0, 156, 8, 34, 10},
    {IDC_PROGRESS_BAR, PROGRESS_CLASS, nullptr, WS_BORDER | kShown, 0, 10, 22, 180, 12},
};

constexpr DialogTemplate kDialogs[] = {
    {IDD_DLG01, kEnglish, kCaptionOnly, 0, 0, 0, kDialogWidth, kDialogHeight, u"Setup Reservation", kPoints, kFace, {}},
    ReservationPage(IDD_DLG01_TAB01, kFormItems),
    ReservationPage(IDD_DLG01_TAB02, kTableItems),
    ProgressWindow(IDD_CPRG01, 62, kProgress1Items),
    ProgressWindow(IDD_CPRG02, 42, kProgress2Items),
};

}  // namespace

// The span points at an array with static storage, so it stays valid after the call.
std::span<const DialogTemplate> ReservationDialogs() { return kDialogs; }

}  // namespace qm::console::templates
