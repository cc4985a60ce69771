#include "afconsole/pages/PageResources.h"

#include "afconsole/pages/PageIds.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr LANGID kEnglish = 0x0409;
constexpr WORD kPoints = 9;
constexpr const WCHAR* kFace = u"MS UI Gothic";
// Pages are hidden children until the console shows one; the dialogs owned pop-ups.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | kShown;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kShown;
// Between the left column and the console pane, above the guidance line.
constexpr short kPageWidth = 350;
constexpr short kPageHeight = 255;

constexpr DialogItem kTab01Items[] = {
    {IDC_TAB01_INHIBIT, u"Button", u"Inhibition of objective rotation", BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 10,
     10, 160, 12},
    {IDC_TAB01_OFFSET, TRACKBAR_CLASS, nullptr, TBS_HORZ | WS_TABSTOP | kShown, 0, 10, 30, 200, 20},
    {IDC_TAB01_SEARCH1, u"Button", u"Search 1", kButton, 0, 10, 60, 60, 14},
    {IDC_TAB01_SEARCH1 + 1, u"Button", u"Search 1 Stop", kButton, 0, 75, 60, 60, 14},
    {IDC_TAB01_SEARCH1 + 2, u"Button", u"Search 2", kButton, 0, 140, 60, 60, 14},
    {IDC_TAB01_SEARCH1 + 3, u"Button", u"Search 2 Stop", kButton, 0, 205, 60, 60, 14},
    {IDC_TAB01_SPIN1, UPDOWN_CLASS, nullptr, kShown, 0, 10, 80, 10, 14},
    {IDC_TAB01_SPIN2, UPDOWN_CLASS, nullptr, kShown, 0, 30, 80, 10, 14},
    {IDC_TAB01_SPIN3, UPDOWN_CLASS, nullptr, kShown, 0, 50, 80, 10, 14},
};

constexpr DialogItem kTab02Items[] = {
    {IDC_TAB02_TABS_FRAME, u"Static", u"", SS_LEFT, 0, 10, 10, 200, 14},
    {IDC_TAB02_TABS, WC_TABCONTROL, nullptr, WS_TABSTOP | kShown, 0, 10, 10, 200, 14},
    {IDC_TAB02_LIST_FRAME, u"Static", u"", SS_LEFT, 0, 10, 26, 200, 180},
    {IDC_TAB02_LIST1, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 26, 200, 180},
    {IDC_TAB02_LIST1 + 1, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 26, 200, 180},
    {IDC_TAB02_LIST1 + 2, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 26, 200, 180},
    {IDC_TAB02_LIST1 + 3, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 26, 200, 180},
    {IDC_TAB02_LIST1 + 4, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 10, 26, 200, 180},
    {IDC_TAB02_NAMES1, u"Static", u"", kLabel, 0, 220, 10, 125, 60},
    {IDC_TAB02_NAMES2, u"Static", u"", kLabel, 0, 220, 80, 125, 60},
};

constexpr DialogItem kTab06Items[] = {
    {IDC_TAB06_NAME_EDIT, u"Edit", nullptr, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | kShown, 0, 10, 10, 120, 14},
};

// The revolver-address buttons first: Tab04 has those alone.
constexpr DialogItem kTab07Items[] = {
    {IDC_ADDRESS1, u"Button", u"", kButton, 0, 10, 10, 40, 14},
    {IDC_ADDRESS1 + 1, u"Button", u"", kButton, 0, 55, 10, 40, 14},
    {IDC_ADDRESS1 + 2, u"Button", u"", kButton, 0, 100, 10, 40, 14},
    {IDC_ADDRESS1 + 3, u"Button", u"", kButton, 0, 145, 10, 40, 14},
    {IDC_ADDRESS1 + 4, u"Button", u"", kButton, 0, 190, 10, 40, 14},
    {IDC_TAB07_LABELS[0], u"Static", u"-", kLabel, 0, 10, 30, 40, 12},
    {IDC_TAB07_LABELS[1], u"Static", u"-", kLabel, 0, 55, 30, 40, 12},
    {IDC_TAB07_LABELS[2], u"Static", u"-", kLabel, 0, 100, 30, 40, 12},
    {IDC_TAB07_LABELS[3], u"Static", u"-", kLabel, 0, 145, 30, 40, 12},
    {IDC_TAB07_LABELS[4], u"Static", u"-", kLabel, 0, 190, 30, 40, 12},
};

constexpr DialogItem kReservationTableItems[] = {
    {IDC_DLG01_TAB02_LABEL1, u"Static", u"-", kLabel, 0, 10, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 1, u"Static", u"-", kLabel, 0, 55, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 2, u"Static", u"-", kLabel, 0, 100, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 3, u"Static", u"-", kLabel, 0, 145, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 4, u"Static", u"-", kLabel, 0, 190, 10, 40, 12},
};

constexpr DialogItem kCustomiseButtons[] = {
    {IDC_CUS_SOFTLIMIT, u"Button", u"Soft Limit", kButton, 0, 5, 5, 60, 14},
    {IDC_CUS_SOFTLIMIT + 1, u"Button", u"AF Speed", kButton, 0, 5, 22, 60, 14},
    {IDC_CUS_SOFTLIMIT + 2, u"Button", u"Gain Control", kButton, 0, 5, 39, 60, 14},
    {IDC_CUS_SOFTLIMIT + 3, u"Button", u"AF DOF", kButton, 0, 5, 56, 60, 14},
    {IDC_CUS_SOFTLIMIT + 4, u"Button", u"Indicator DOF", kButton, 0, 5, 73, 60, 14},
    {IDC_CUS_SOFTLIMIT + 5, u"Button", u"CCD Mode", kButton, 0, 5, 90, 60, 14},
    {IDC_CUS_SOFTLIMIT + 6, u"Button", u"Contrast Ratio", kButton, 0, 5, 107, 60, 14},
    {IDC_CUS_SOFTLIMIT + 7, u"Button", u"Recipe Copy", kButton, 0, 5, 124, 60, 14},
};

constexpr DialogTemplate Page(UINT id, std::span<const DialogItem> items = {}) {
    return {id, kEnglish, kPage, 0, 0, 0, kPageWidth, kPageHeight, nullptr, kPoints, kFace, items};
}
constexpr DialogTemplate Popup(UINT id, const WCHAR* caption, short cx, short cy,
                               std::span<const DialogItem> items = {}) {
    return {id, kEnglish, kPopup, 0, 0, 0, cx, cy, caption, kPoints, kFace, items};
}

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_TAB01, kTab01Items),
    Page(IDD_TAB02, kTab02Items),
    Page(IDD_TAB03),
    Page(IDD_TAB04, std::span(kTab07Items).first(5)),
    Page(IDD_TAB05),
    Page(IDD_TAB06, kTab06Items),
    Page(IDD_TAB07, kTab07Items),
    Page(IDD_TAB08),
    Popup(IDD_DLG01, u"Setup Reservation", 460, 320),
    Page(IDD_DLG01_TAB01),
    Page(IDD_DLG01_TAB02, kReservationTableItems),
    Popup(IDD_CPRG01, u"Progress", 200, 60),
    Popup(IDD_CPRG02, u"Progress", 200, 60),
    Popup(IDD_CUS_DLG01, u"Customize", 520, 320, kCustomiseButtons),
    Page(IDD_CUS_TAB01),
    Page(IDD_CUS_TAB01 + 1),
    Page(IDD_CUS_TAB01 + 2),
    Page(IDD_CUS_TAB01 + 3),
    Page(IDD_CUS_TAB01 + 4),
    Page(IDD_CUS_TAB01 + 5),
    Page(IDD_CUS_TAB01 + 6),
    Page(IDD_CUS_TAB01 + 7),
};

}  // namespace

std::span<const qm::res::DialogTemplate> ConsolePageDialogs() { return kDialogs; }
