// The objective registration, recipe, focus-information and calibration pages.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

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

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_TAB02, kTab02Items),
    Page(IDD_TAB03),
    Page(IDD_TAB04, std::span(kTab07Items).first(5)),
    Page(IDD_TAB05),
    Page(IDD_TAB07, kTab07Items),
    Page(IDD_TAB08),
};

}  // namespace

std::span<const DialogTemplate> FocusPageDialogs() { return kDialogs; }

}  // namespace qm::console::templates
