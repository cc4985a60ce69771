#pragma once
// The process's registered window classes. Local classes belong to the module
// that registered them; CS_GLOBALCLASS ones are found from every module.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WindowClass.h"

namespace qm::ui {

class WindowClassTable {
public:
    // Takes the class; returns its atom, or 0 with the last error set.
    ATOM Add(std::shared_ptr<WindowClass> cls);
    // A name (or atom) as CreateWindowEx looks it up: the module's own class
    // first, then a global one; a caller without a module finds any.
    std::shared_ptr<WindowClass> Find(const std::u16string& name, ATOM atom, HINSTANCE instance) const;
    // Fails with the last error set when missing or still in use.
    bool Remove(const std::u16string& name, ATOM atom, HINSTANCE instance);

private:
    static bool Matches(const WindowClass& cls, const std::u16string& name, ATOM atom);

    std::vector<std::shared_ptr<WindowClass>> m_classes;
    ATOM m_nextAtom = 0xC000;
};

}  // namespace qm::ui
