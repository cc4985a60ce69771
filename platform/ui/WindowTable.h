#pragma once
// Window handles: a slot index and a generation packed into 31 bits, so a
// handle fits every 32-bit field and a stale handle never finds a new window.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/ui/WindowObject.h"

namespace qm::ui {

class WindowTable {
public:
    // Gives the object a handle; null when the table is full.
    HWND Add(std::unique_ptr<WindowObject> window);
    WindowObject* Find(HWND hwnd) const;
    void Remove(HWND hwnd);
    // Every live window, in slot order.
    std::vector<WindowObject*> All() const;

private:
    struct Slot {
        std::unique_ptr<WindowObject> m_window;
        uint16_t m_generation = 0;
    };
    static bool Decode(HWND hwnd, uint32_t& index, uint16_t& generation);

    std::vector<Slot> m_slots = std::vector<Slot>(1);  // slot 0 is never used
    std::deque<uint32_t> m_free;  // oldest first, so a freed slot rests before reuse
};

}  // namespace qm::ui
