// The AF speed page and the five cell setting pages.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_CUS_TAB01 + 1),
    Page(IDD_CUS_TAB01 + 2),
    Page(IDD_CUS_TAB01 + 3),
    Page(IDD_CUS_TAB01 + 4),
    Page(IDD_CUS_TAB01 + 5),
    Page(IDD_CUS_TAB01 + 6),
};

}  // namespace

std::span<const DialogTemplate> CellPageDialogs() { return kDialogs; }

}  // namespace qm::console::templates
