// The recipe-names page, the customise dialog and its soft-limit page.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

constexpr DialogItem kTab06Items[] = {
    {IDC_TAB06_NAME_EDIT, u"Edit", nullptr, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | kShown, 0, 10, 10, 120, 14},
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

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_TAB06, kTab06Items),
    Popup(IDD_CUS_DLG01, u"Customize", 520, 320, kCustomiseButtons),
    Page(IDD_CUS_TAB01),
};

}  // namespace

std::span<const DialogTemplate> CustomiseDialogs() { return kDialogs; }

}  // namespace qm::console::templates
