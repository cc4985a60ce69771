// The set-up reservation dialog, its pages and the progress windows.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

constexpr DialogItem kReservationTableItems[] = {
    {IDC_DLG01_TAB02_LABEL1, u"Static", u"-", kLabel, 0, 10, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 1, u"Static", u"-", kLabel, 0, 55, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 2, u"Static", u"-", kLabel, 0, 100, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 3, u"Static", u"-", kLabel, 0, 145, 10, 40, 12},
    {IDC_DLG01_TAB02_LABEL1 + 4, u"Static", u"-", kLabel, 0, 190, 10, 40, 12},
};

constexpr DialogTemplate kDialogs[] = {
    Popup(IDD_DLG01, u"Setup Reservation", 460, 320),
    Page(IDD_DLG01_TAB01),
    Page(IDD_DLG01_TAB02, kReservationTableItems),
    Popup(IDD_CPRG01, u"Progress", 200, 60),
    Popup(IDD_CPRG02, u"Progress", 200, 60),
};

}  // namespace

std::span<const DialogTemplate> ReservationDialogs() { return kDialogs; }

}  // namespace qm::console::templates
