/*
 * Joins the templates of six areas into one vector for the program's resource table, copying them
 * in the order the areas are listed.
 */
#include "afconsole/pages/PageResources.h"

#include "afconsole/pages/PageTemplates.h"

std::vector<qm::res::DialogTemplate> ConsolePageDialogs() {
    using namespace qm::console::templates;
    std::vector<DialogTemplate> all;
    for (auto area : {MainPageDialogs(), FocusPageDialogs(), ReservationDialogs(), CustomiseDialogs(),
                      CellPageDialogs(), TransferDialogs()})
        all.insert(all.end(), area.begin(), area.end());
    return all;
}
