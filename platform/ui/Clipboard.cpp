/*
 * Keeps one optional text for the whole process behind a mutex: SetText moves the new text in, and
 * Text returns a copy made under the lock.
 */
#include "platform/ui/Clipboard.h"

#include <mutex>
#include <utility>

namespace qm::ui::clipboard {
namespace {

// Windows of several threads copy and paste.
struct Store {
    std::mutex m_mutex;
    std::optional<std::u16string> m_text;
};

Store& TheStore() {
    // Not freed, so it remains usable during process exit.
    static Store* store = new Store;
    return *store;
}

}  // namespace

void SetText(std::u16string text) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.m_text = std::move(text);
}

std::optional<std::u16string> Text() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    return store.m_text;
}

}  // namespace qm::ui::clipboard
