#pragma once
// The template library's module of a program: the module object with the
// message loop of each thread that runs one.
#include <map>
#include <mutex>

#include "platform/atl/ComModule.h"
#include "platform/base/Threads.h"
#include "platform/wtl/MessageLoop.h"

class CAppModule : public CComModule {
public:
    HRESULT Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid = nullptr);
    void Term();

    // One loop per thread: a second one for the same thread is refused.
    BOOL AddMessageLoop(CMessageLoop* pMsgLoop);
    BOOL RemoveMessageLoop();
    CMessageLoop* GetMessageLoop(DWORD dwThreadID = ::GetCurrentThreadId()) const;

    // Where the program's dialogs and icons are found (null: the program's own).
    HINSTANCE GetResourceInstance() const { return GetModuleInstance(); }

private:
    mutable std::mutex m_lock;
    std::map<DWORD, CMessageLoop*> m_loops;
};

namespace qm::wtl {
// The resource instance of the program's module, for the dialog classes.
HINSTANCE ResourceInstance();
}  // namespace qm::wtl
