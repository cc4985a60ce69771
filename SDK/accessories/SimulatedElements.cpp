/*
 * Keeps the simulator's objective, filter-block and custom-entry memory behind one mutex. Each
 * public function takes the lock, checks its 1-based position or slot, and works on the
 * simulator's own element record. Selecting a position and storing a code are two separate calls:
 * the store goes to whatever position was selected last. Custom texts all pass through one lookup
 * that maps a letter to its fixed-width field.
 */
#include "SDK/accessories/SimulatedElements.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>

#include "SDK/core/SimulatorDevice.h"

namespace qm::sdk::simulated {

namespace {

// Not recursive, so the public functions here must not call one another; the helpers below expect
// it to be held already.
std::mutex g_mutex;

simulator::SimulatedElements& Elements() { return simulator::Simulator().elements; }

bool IsCustomSlot(LONG slot) { return slot >= 1 && slot <= simulator::kCustomEntries; }

// The fixed-width, zero-terminated field of a custom entry, or empty.
std::span<char> Field(char letter, bool codeText, LONG slot) {
    // Indexes without a check, so callers must pass a slot from 1 to 9.
    simulator::CustomEntry& entry = Elements().customEntries[slot - 1];
    switch (letter) {
    case 'O': return codeText ? std::span<char>(entry.code) : std::span<char>(entry.name);
    case 'I': return entry.texts[0];
    case 'U': return entry.texts[1];
    case 'M': return entry.texts[2];
    case 'V': return entry.texts[3];
    default: return {};
    }
}

}  // namespace

LONG ObjectiveCode(LONG position) {
    std::lock_guard lock(g_mutex);
    return position >= 1 && position <= 5 ? Elements().objectiveCodes[position - 1] : 0;
}

LONG SelectedObjectivePosition() {
    std::lock_guard lock(g_mutex);
    return Elements().objectivePosition;
}

void SelectObjectivePosition(LONG position) {
    std::lock_guard lock(g_mutex);
    // Stored unchecked; the range test comes when a code is stored at the selected position.
    Elements().objectivePosition = position;
}

void SetSelectedObjectiveCode(LONG code) {
    std::lock_guard lock(g_mutex);
    const LONG position = Elements().objectivePosition;
    if (position >= 1 && position <= 5) Elements().objectiveCodes[position - 1] = code;
}

FilterBlockValues FilterBlockAt(LONG position) {
    std::lock_guard lock(g_mutex);
    FilterBlockValues out;
    if (position >= 1 && position <= 4)
        for (int i = 0; i < 4; ++i) out.values[i] = Elements().filterBlocks[position - 1][i];
    return out;
}

void SelectFilterBlockPosition(LONG position) {
    std::lock_guard lock(g_mutex);
    Elements().filterBlockPosition = position;
}

void SetSelectedFilterBlockCode(LONG code) {
    std::lock_guard lock(g_mutex);
    const LONG position = Elements().filterBlockPosition;
    if (position >= 1 && position <= 4) Elements().filterBlocks[position - 1][0] = code;
}

bool HasCustomText(char letter, bool codeText) {
    std::lock_guard lock(g_mutex);
    // Slot 1 stands for all slots, since the letter alone decides whether a field exists.
    return !Field(letter, codeText, 1).empty();
}

std::string CustomText(char letter, bool codeText, LONG slot) {
    std::lock_guard lock(g_mutex);
    if (!IsCustomSlot(slot)) return {};
    std::span<char> field = Field(letter, codeText, slot);
    // The field width bounds the search, so a field filled without a terminating zero still reads
    // correctly.
    return std::string(field.data(), strnlen(field.data(), field.size()));
}

void StoreCustomText(char letter, bool codeText, LONG slot, const std::string& text) {
    std::lock_guard lock(g_mutex);
    if (!IsCustomSlot(slot)) return;
    std::span<char> field = Field(letter, codeText, slot);
    if (field.empty()) return;
    // The empty test above must come first, or size() - 1 would wrap. In an 11-character field, a
    // 14-character text keeps 10 and the last byte stays zero.
    const std::size_t length = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
    std::memset(field.data() + length, 0, field.size() - length);
}

LONG CustomCompositionPart(LONG slot, int wirePart) {
    std::lock_guard lock(g_mutex);
    if (!IsCustomSlot(slot) || wirePart < 1 || wirePart > 3) return 0;
    // Slot 3, part 2 reads customEntries[2].values[1].
    return Elements().customEntries[slot - 1].values[wirePart - 1];
}

void StoreCustomCompositionPart(LONG slot, int wirePart, LONG value) {
    std::lock_guard lock(g_mutex);
    if (!IsCustomSlot(slot) || wirePart < 1 || wirePart > 3) return;
    Elements().customEntries[slot - 1].values[wirePart - 1] = value;
}

}  // namespace qm::sdk::simulated
