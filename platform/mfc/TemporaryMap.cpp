/*
 * Tells whether a handle of unknown kind is still in use by asking in turn for a GDI object, a
 * device context and a menu.
 */
#include "platform/mfc/TemporaryMap.h"

#include "platform/ui/Menus.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::mfc {

bool HandleAlive(void* handle) {
    return ::GetObjectType(handle) != 0 || ::GetMapMode(static_cast<HDC>(handle)) != 0 ||
           ::IsMenu(static_cast<HMENU>(handle));
}

}  // namespace qm::mfc
