#pragma once
// Temporary objects for handles nobody attached (FromHandle, the object a
// selection replaced): one per handle and thread, never owning the handle,
// dropped once the handle is gone.
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace qm::mfc {

// Whether a temporary object's handle still stands for something.
bool HandleAlive(void* handle);

template <class T>
T* Temporary(void* handle) {
    if (!handle) return nullptr;
    // Entries let go of their handle before they are destroyed.
    struct Entry {
        std::unique_ptr<T> m_object;
        ~Entry() {
            if (m_object) m_object->Detach();
        }
    };
    thread_local std::unordered_map<void*, Entry> t_objects;
    std::erase_if(t_objects, [](const auto& entry) { return !HandleAlive(entry.first); });
    Entry& entry = t_objects[handle];
    if (!entry.m_object) {
        entry.m_object = std::make_unique<T>();
        entry.m_object->Attach(static_cast<decltype(std::declval<T>().Detach())>(handle));
    }
    return entry.m_object.get();
}

}  // namespace qm::mfc
