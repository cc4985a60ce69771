/*
 * Keeps window objects in a vector of slots and turns handles into pointers. Add takes the
 * longest-freed slot, or appends one, and builds the handle as generation << 16 | index. Find and
 * Remove unpack it through Decode and act only if the slot still carries that generation.
 */
#include "platform/ui/WindowTable.h"

namespace qm::ui {
namespace {
constexpr uint32_t kMaxSlots = 0xFFFF;       // 0xFFFF itself would read as HWND_BROADCAST
constexpr uint16_t kMaxGeneration = 0x7FFF;  // keeps handles positive as 32-bit values
}  // namespace

bool WindowTable::Decode(HWND hwnd, uint32_t& index, uint16_t& generation) {
    auto value = reinterpret_cast<uintptr_t>(hwnd);
    if (value == 0 || value > 0x7FFFFFFFu) return false;
    index = static_cast<uint32_t>(value & 0xFFFF);
    generation = static_cast<uint16_t>(value >> 16);
    return index != 0 && generation != 0;
}

HWND WindowTable::Add(std::unique_ptr<WindowObject> window) {
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.front();
        m_free.pop_front();
    } else {
        // The size counts unused slot 0, so the highest index handed out is 0xFFFE.
        if (m_slots.size() >= kMaxSlots) return nullptr;
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[index];
    // Slot 3 first gives 0x00010003, after reuse 0x00020003. The wrap goes to 1 because Decode
    // rejects generation 0.
    slot.m_generation = slot.m_generation >= kMaxGeneration ? 1 : slot.m_generation + 1;
    auto hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(slot.m_generation) << 16 | index);
    window->m_handle = hwnd;
    slot.m_window = std::move(window);
    return hwnd;
}

WindowObject* WindowTable::Find(HWND hwnd) const {
    uint32_t index;
    uint16_t generation;
    if (!Decode(hwnd, index, generation) || index >= m_slots.size()) return nullptr;
    const Slot& slot = m_slots[index];
    // A removed slot keeps its generation until reuse, so a match can still yield null.
    return slot.m_generation == generation ? slot.m_window.get() : nullptr;
}

void WindowTable::Remove(HWND hwnd) {
    uint32_t index;
    uint16_t generation;
    if (!Decode(hwnd, index, generation) || index >= m_slots.size()) return;
    Slot& slot = m_slots[index];
    if (slot.m_generation != generation || !slot.m_window) return;
    slot.m_window.reset();
    m_free.push_back(index);
}

std::vector<WindowObject*> WindowTable::All() const {
    std::vector<WindowObject*> all;
    for (const Slot& slot : m_slots)
        if (slot.m_window) all.push_back(slot.m_window.get());
    return all;
}

}  // namespace qm::ui
