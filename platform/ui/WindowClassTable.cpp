/*
 * Keeps the registered classes in one list, in order of registration, and numbers them from a
 * counter that only goes up. Add turns away a name that would clash, and Find picks among
 * same-named classes of different modules. A class's window count, kept by window creation and
 * destruction, decides whether Remove may drop it. The table takes no lock of its own, so the user
 * lock must be held around each call.
 */
#include "platform/ui/WindowClassTable.h"

#include "platform/base/Errors.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/UiText.h"

namespace qm::ui {

// A non-zero atom decides alone and the name is ignored; with atom 0 the names are compared
// without regard to case.
bool WindowClassTable::Matches(const WindowClass& cls, const std::u16string& name, ATOM atom) {
    return atom != 0 ? cls.m_atom == atom : EqualsIgnoreCase(cls.m_name, name);
}

ATOM WindowClassTable::Add(std::shared_ptr<WindowClass> cls) {
    if (cls->m_name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const auto& c : m_classes) {
        if (!Matches(*c, cls->m_name, 0)) continue;
        // If either class is global the name clashes across modules; two local classes clash only
        // within one module.
        bool global = (c->m_style & CS_GLOBALCLASS) || (cls->m_style & CS_GLOBALCLASS);
        if (global || c->m_instance == cls->m_instance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // Atoms run from 0xC000 to 0xFFFE and are not reused after Remove, which allows 16383
    // registrations in all.
    if (m_nextAtom == 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    cls->m_atom = m_nextAtom++;
    m_classes.push_back(std::move(cls));
    return m_classes.back()->m_atom;
}

std::shared_ptr<WindowClass> WindowClassTable::Find(const std::u16string& name, ATOM atom,
                                                    HINSTANCE instance) const {
    // A match in the caller's own module returns at once; the fallbacks wait until the whole list
    // has been seen.
    std::shared_ptr<WindowClass> global, any;
    for (const auto& c : m_classes) {
        if (!Matches(*c, name, atom)) continue;
        if (c->m_instance == instance) return c;
        if (c->m_style & CS_GLOBALCLASS) global = c;
        if (!any) any = c;
    }
    if (global) return global;
    return instance == nullptr ? any : nullptr;
}

bool WindowClassTable::Remove(const std::u16string& name, ATOM atom, HINSTANCE instance) {
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        const WindowClass& c = **it;
        if (!Matches(c, name, atom) || (c.m_instance != instance && !(c.m_style & CS_GLOBALCLASS))) continue;
        if (c.m_windowCount > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return false;
        }
        m_classes.erase(it);
        return true;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
}

}  // namespace qm::ui
