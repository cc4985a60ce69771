/*
 * Keeps the program's resource instance and the message loop of each thread. Init has to run
 * before a dialog is created, since the dialog classes load templates through the instance it
 * stores.
 */
#include "platform/wtl/AppModule.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> g_resourceInstance{nullptr};
}

namespace qm::wtl {
HINSTANCE ResourceInstance() { return g_resourceInstance.load(); }
}  // namespace qm::wtl

HRESULT CAppModule::Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid) {
    g_resourceInstance.store(instance);
    return CComModule::Init(objectMap, instance, libid);
}

void CAppModule::Term() {
    {
        std::lock_guard lock(m_lock);
        // Drops pointers only; the loops belong to whoever added them.
        m_loops.clear();
    }
    CComModule::Term();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* pMsgLoop) {
    if (pMsgLoop == nullptr) return FALSE;
    std::lock_guard lock(m_lock);
    return m_loops.emplace(::GetCurrentThreadId(), pMsgLoop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
    std::lock_guard lock(m_lock);
    // Takes no loop argument, so a thread can remove only its own.
    return m_loops.erase(::GetCurrentThreadId()) ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD dwThreadID) const {
    std::lock_guard lock(m_lock);
    auto it = m_loops.find(dwThreadID);
    return it == m_loops.end() ? nullptr : it->second;
}
