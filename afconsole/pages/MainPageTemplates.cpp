// The main operation page.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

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

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_TAB01, kTab01Items),
};

}  // namespace

std::span<const DialogTemplate> MainPageDialogs() { return kDialogs; }

}  // namespace qm::console::templates
