#pragma once
// The outermost object of a one-per-process class T (instead of CComObject):
// it remembers the singleton factory that created it, and its last release
// clears that factory's cache under the factory's lock. Each live instance
// holds a module lock.
//
// A class opts in with DECLARE_QEL_SINGLETON(T) in its body.
#include <limits>

#include "SDK/core/QelSingletonClassFactory.h"
#include "platform/atl/ComObject.h"

template <class T>
class CQelSingletonObject : public T {
public:
    // `factory` is the creator's outer-object argument: the singleton factory, or null.
    explicit CQelSingletonObject(void* factory) : m_pFactory(static_cast<CQelSingletonClassFactory*>(factory)) {
        qm::atl::ModuleLock();
    }
    virtual ~CQelSingletonObject() {
        // Calls made during teardown must not start the destruction again.
        this->m_dwRef = 1;
        this->FinalRelease();
        qm::atl::ModuleUnlock();
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** result) override {
        return this->_InternalQueryInterface(riid, result);
    }
    template <class Q>
    HRESULT QueryInterface(Q** result) {
        return QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(result));
    }

    // A reference that is not the last one goes without the lock. The last
    // one is dropped only under the factory's lock, where CreateInstance
    // hands the cached instance out: if the cache revived the object
    // meanwhile, the count stays above zero and nothing is destroyed; if not,
    // nobody can reach the object any more and it is deleted exactly once.
    ULONG STDMETHODCALLTYPE Release() override {
        if (m_pFactory == nullptr) {
            ULONG left = this->InternalRelease();
            if (left == 0) delete this;
            return left;
        }
        LONG count = __atomic_load_n(&this->m_dwRef, __ATOMIC_SEQ_CST);
        while (count > 1) {
            if (__atomic_compare_exchange_n(&this->m_dwRef, &count, count - 1, false, __ATOMIC_SEQ_CST,
                                            __ATOMIC_SEQ_CST))
                return ULONG(count - 1);
        }
        CQelSingletonClassFactory* factory = m_pFactory;
        CSingleLock lock(&factory->m_cs, TRUE);
        ULONG left = this->InternalRelease();
        if (left == 0) {
            factory->ClearCachedObject();
            delete this;
        }
        return left;
    }

    CQelSingletonClassFactory* GetFactory() const { return m_pFactory; }

private:
    CQelSingletonClassFactory* m_pFactory;
};

#define DECLARE_QEL_SINGLETON(T)                                                              \
    using _ClassFactoryCreatorClass = CComCreator<CComObjectCached<CQelSingletonClassFactory>>; \
    using _CreatorClass = CComCreator<CQelSingletonObject<T>>;
