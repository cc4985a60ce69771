/*
 * Builds error objects and keeps at most one per thread, so a failing call can leave a description
 * for its caller. CreateErrorInfo returns the writing interface of a new object; once filled, the
 * same object is queried for IErrorInfo and passed to SetErrorInfo. The thread-local slot owns one
 * reference until it is replaced, GetErrorInfo moves it out or the thread ends.
 */
#include "platform/com/ErrorInfo.h"

#include <atomic>
#include <new>

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // IUnknown is answered through the IErrorInfo base, so a query through either interface
        // yields the same identity pointer.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *object = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *object = static_cast<ICreateErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
        if (guid == nullptr) return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* out) override { return Copy(m_source, out); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* out) override { return Copy(m_description, out); }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* out) override { return Copy(m_helpFile, out); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override {
        if (context == nullptr) return E_INVALIDARG;
        *context = m_helpContext;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
        m_guid = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR text) override { return Set(m_source, text); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR text) override { return Set(m_description, text); }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR text) override { return Set(m_helpFile, text); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override {
        m_helpContext = context;
        return S_OK;
    }

private:
    ~ErrorObject() {
        SysFreeString(m_source);
        SysFreeString(m_description);
        SysFreeString(m_helpFile);
    }
    // An unset field succeeds with a null string; otherwise the caller gets its own BSTR to free.
    static HRESULT Copy(BSTR from, BSTR* out) {
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        if (from == nullptr) return S_OK;
        *out = SysAllocStringLen(from, SysStringLen(from));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // The new copy is made before the old text is freed, so running out of memory leaves the field
    // as it was. Null text clears the field.
    static HRESULT Set(BSTR& field, LPOLESTR text) {
        BSTR fresh = nullptr;
        if (text != nullptr && (fresh = SysAllocString(text)) == nullptr) return E_OUTOFMEMORY;
        SysFreeString(field);
        field = fresh;
        return S_OK;
    }

    // Starts at one: the reference that CreateErrorInfo hands to its caller.
    std::atomic<ULONG> m_refs{1};
    GUID m_guid = GUID_NULL;
    BSTR m_source = nullptr;
    BSTR m_description = nullptr;
    BSTR m_helpFile = nullptr;
    DWORD m_helpContext = 0;
};

// The thread's error object; released when the thread ends.
struct ThreadErrorSlot {
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot() {
        if (info != nullptr) info->Release();
    }
};
thread_local ThreadErrorSlot t_error;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** created) {
    if (created == nullptr) return E_INVALIDARG;
    auto* object = new (std::nothrow) ErrorObject;
    *created = object;
    return object != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    // The new reference is taken before the old one is dropped, so setting the object already held
    // cannot destroy it.
    if (info != nullptr) info->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = info;
    if (old != nullptr) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = t_error.info;
    // The slot's reference passes to the caller, hence no AddRef; a second call in a row returns
    // S_FALSE.
    t_error.info = nullptr;
    return *info != nullptr ? S_OK : S_FALSE;
}
