// The recipe copy and transfer page.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

constexpr DialogTemplate kDialogs[] = {
    Page(IDD_CUS_TAB01 + 7),
};

}  // namespace

std::span<const DialogTemplate> TransferDialogs() { return kDialogs; }

}  // namespace qm::console::templates
