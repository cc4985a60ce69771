#pragma once
// The module lock count that DllCanUnloadNow reads: every live object and
// every LockServer(TRUE) of a module holds one. Each module (built with
// hidden symbols) has its own _pAtlModule, set by its module object.
#include "platform/base/Types.h"

class CAtlModule {
public:
    CAtlModule();
    virtual ~CAtlModule();
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    LONG Lock() { return __atomic_add_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST); }
    LONG Unlock() { return __atomic_sub_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST); }
    LONG GetLockCount() const { return __atomic_load_n(&m_nLockCnt, __ATOMIC_SEQ_CST); }

private:
    LONG m_nLockCnt = 0;
};

inline CAtlModule* _pAtlModule = nullptr;

// Defined here, inline, so that each module sets its own _pAtlModule.
inline CAtlModule::CAtlModule() { _pAtlModule = this; }
inline CAtlModule::~CAtlModule() {
    if (_pAtlModule == this) _pAtlModule = nullptr;
}

namespace qm::atl {
inline void ModuleLock() {
    if (_pAtlModule != nullptr) _pAtlModule->Lock();
}
inline void ModuleUnlock() {
    if (_pAtlModule != nullptr) _pAtlModule->Unlock();
}
}  // namespace qm::atl
