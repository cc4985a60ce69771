#pragma once
// The enumerator behind a collection's _NewEnum: a heap object of its own
// that walks the collection's live array (no snapshot) and holds one
// reference through the array, which keeps the collection's owner alive.
// Its position is not guarded: one enumerator serves one thread at a time.
#include <cstdint>
#include <new>

#include "SDK/core/ContainedArrayData.h"
#include "platform/com/EnumVariant.h"

template <class Base, int N, class T, class I, class Copy>
class CContainedArrayEnum final : public Base {
public:
    using Array = CContainedArrayData<N, T>;

    // A new enumerator with one reference; null when there is no memory.
    static Base* Create(Array* array, LONG position) {
        auto* e = new (std::nothrow) CContainedArrayEnum(array, position);
        return e;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** result) override {
        if (result == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == qm::uuidof<Base>()) {
            AddRef();
            *result = static_cast<Base*>(this);
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(__atomic_add_fetch(&m_dwRef, 1, __ATOMIC_SEQ_CST)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = __atomic_sub_fetch(&m_dwRef, 1, __ATOMIC_SEQ_CST);
        if (left == 0) delete this;
        return ULONG(left);
    }

    // Entries after the last one filled are left as they were.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (count == 0) return E_FAIL;
        if (items == nullptr) return E_POINTER;
        if (fetched != nullptr) *fetched = 0;
        for (ULONG i = 0; i < count; ++i) {
            typename Array::Item* item = m_pArray->GetItem(m_nPos);
            if (item == nullptr) return S_FALSE;
            Copy::copy(&items[i], item);
            if (fetched != nullptr) ++*fetched;
            ++m_nPos;
        }
        return S_OK;
    }
    // Reaching exactly the end is S_OK; going past it stops at the end.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const int64_t end = m_pArray->GetCount();
        const int64_t target = int64_t(m_nPos) + count;
        if (target > end) {
            m_nPos = LONG(end);
            return S_FALSE;
        }
        m_nPos = LONG(target);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_nPos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Base** copy) override {
        if (copy == nullptr) return E_POINTER;
        *copy = Create(m_pArray, m_nPos);
        return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
    }

private:
    CContainedArrayEnum(Array* array, LONG position) : m_pArray(array), m_nPos(position) {
        m_pArray->GetArrayUnknown()->AddRef();
    }
    ~CContainedArrayEnum() { m_pArray->GetArrayUnknown()->Release(); }

    Array* m_pArray;
    LONG m_nPos;
    LONG m_dwRef = 1;
};
