#include "simsetup/SimSetupResources.h"

#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

extern const unsigned char kImage_simsetup_png[];
extern const unsigned int kImage_simsetup_pngSize;

namespace {

using qm::res::DialogItem;

constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT;

// Rows: label and list side by side, hidden until a type shows them. A label
// is as tall as the font's cell, so letters with tails keep them, and starts
// two units below its list, level with the list's text.
#define QM_ROW(n, label, y)                                                                \
    DialogItem{IDC_ROW_LABEL_FIRST + (n), WC_STATIC, label, kLabel, 0, 7, y + 2, 70, 11}, \
        DialogItem { IDC_ROW_LIST_FIRST + (n), WC_COMBOBOX, nullptr, kList, 0, 80, y, 110, 80 }

const DialogItem kItems[] = {
    {0xFFFF, WC_STATIC, u"Device", kLabel | WS_VISIBLE, 0, 7, 9, 70, 11},
    {IDC_DEVICE, WC_COMBOBOX, nullptr, kList | WS_VISIBLE, 0, 80, 7, 110, 100},
    QM_ROW(0, u"ACC 01", 27),
    QM_ROW(1, u"ACC 02", 43),
    QM_ROW(2, u"ACC 03", 59),
    QM_ROW(3, u"ACC 04", 75),
    QM_ROW(4, u"ACC 05", 91),
    QM_ROW(5, u"ACC 06", 107),
    QM_ROW(6, u"ACC 07", 123),
    {IDC_DEFAULT, WC_BUTTON, u"Default", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 146, 50, 14},
    {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 146, 50, 14},
};
#undef QM_ROW

const qm::res::DialogTemplate kDialogs[] = {
    {IDD_MAINDLG, 0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0,
     197, 167, u"OrvekQmSimSetup", 8, u"MS Shell Dlg", kItems}};

const qm::res::ImageResource kImages[] = {
    {IDR_MAINFRAME, qm::res::ImageKind::Icon, {kImage_simsetup_png, kImage_simsetup_pngSize}},
};

}  // namespace

const qm::res::ModuleResources kSimSetupResources = {{}, {}, nullptr, kDialogs, kImages};
