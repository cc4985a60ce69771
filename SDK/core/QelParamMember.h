#pragma once
// The parameter member: a value published as a parameter object
// (IQelParameter), embedded in the accessory that owns it. It carries the
// value with its type, range or enumeration, unit, display format and
// scaling, fires ValueChanged and PropertiesChanged, and forwards reads and
// writes to a hidden typed property of its owner, named by DISPID.
//
// It has no reference count of its own: AddRef and Release go to the owner,
// so the member lives exactly as long as the object that embeds it.
//
// Locking: the reader/writer lock orders the methods among themselves and
// with the owner's hidden property (which runs inside it, on the caller's
// thread). The value lock, a leaf taken for a few instructions and never
// across a call out, guards the cached value, the range policy, the scaling,
// the enumeration set pointer and the parent, so that the owner may store a
// new value from any thread (including from inside its own forwarded getter).
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "SDK/core/ErrorResult.h"
#include "SDK/core/IQelParameterRange.h"
#include "SDK/core/QelParamConvert.h"
#include "SDK/core/QelParamDescriptors.h"
#include "SDK/core/QelParamRwLock.h"
#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"

// The parameter codes of the members.
inline constexpr HRESULT QELPARAM_E_UNDEFINED = static_cast<HRESULT>(0xE0020000u);
inline constexpr HRESULT QELPARAM_E_READONLY = static_cast<HRESULT>(0xE0020001u);
inline constexpr HRESULT QELPARAM_E_TYPEFIXED = static_cast<HRESULT>(0xE0020003u);
inline constexpr HRESULT QELPARAM_E_LIMITATION = static_cast<HRESULT>(0xE0020004u);
inline constexpr HRESULT QELPARAM_E_NOUNIT = static_cast<HRESULT>(0xE0020005u);
inline constexpr HRESULT QELPARAM_E_NOTNUMERIC = static_cast<HRESULT>(0xE0020006u);
// An exception inside a value get or put.
inline constexpr HRESULT QELPARAM_E_EXCEPTION = static_cast<HRESULT>(0x80040205u);

// The events, fired on every advised sink through IDispatch::Invoke after
// the member's locks are released.
template <class T>
class CProxyIQelParameterEvents : public IConnectionPointImpl<T, &IID_IQelParameterEvents> {
public:
    HRESULT Fire_ValueChanged() { return Fire(DISPID_QelValueChanged); }
    HRESULT Fire_PropertiesChanged() { return Fire(DISPID_QelPropertiesChanged); }

private:
    // Each sink is taken under the member lock with a reference and called
    // without it; the sinks' results are not kept.
    HRESULT Fire(DISPID id) {
        this->ForEachSink([id](IUnknown* sink) {
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            VARIANT result;
            VariantInit(&result);
            reinterpret_cast<IDispatch*>(sink)->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                                                       &result, nullptr, nullptr);
            VariantClear(&result);
        });
        return S_OK;
    }
};

// IQelParameter as a dual interface whose IDispatch part comes from the
// parameter component's registered type library.
using CQelParamImpl = IDispatchImpl<IQelParameter, &IID_IQelParameter, &LIBID_QelParam2Lib, kQelParam2LibMajor,
                                    kQelParam2LibMinor>;

class CQelParamMember : public CComObjectRootEx<CComMultiThreadModel>,
                        public CQelParamImpl,
                        public ISupportErrorInfoImpl<&IID_IQelParameter>,
                        public IConnectionPointContainerImpl<CQelParamMember>,
                        public CProxyIQelParameterEvents<CQelParamMember> {
public:
    enum class Limitation { None, Range, Enumeration };

    // owner: the object that embeds the member (not reference-counted);
    // defaultValue: the first cached value; range: the policy of a range
    // member (not owned), else null.
    CQelParamMember(IDispatch* owner, const QelParamInfo& info, const VARIANT& defaultValue,
                    IQelParameterRange* range, Limitation limitation);
    virtual ~CQelParamMember();
    CQelParamMember(const CQelParamMember&) = delete;
    CQelParamMember& operator=(const CQelParamMember&) = delete;

    BEGIN_CONNECTION_POINT_MAP(CQelParamMember)
        CONNECTION_POINT_ENTRY(IID_IQelParameterEvents)
    END_CONNECTION_POINT_MAP()

    // IUnknown: the member's own interfaces; counts go to the owner.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    template <class Q>
    HRESULT QueryInterface(Q** result) {
        return QueryInterface(qm::uuidof<Q>(), reinterpret_cast<void**>(result));
    }

    // IQelParameter
    QM_MEMBERS_IQelParameter(QM_QELPARAM2_OVERRIDE_SLOT)

    // Owner side. The owner of a read-only member stores each new value
    // itself and then fires ValueChanged.
    void SetCachedValue(const VARIANT& value);
    // A copy of the cached value.
    CComVariant CachedValue() const;
    // The parameter object as the owner hands it out (one reference, on the owner).
    IQelParameter* Interface() { return this; }
    const std::u16string& NameText() const { return m_nameText; }
    LONG OwnerDispId() const { return m_dispId; }

protected:
    // The enumeration set after construction of an enumeration member.
    void AttachEnumerationSet(IQelEnumerationSet* set);
    // The display format a range member takes when its descriptor has none.
    void SetDefaultFormat(const char* format);

    // Runs f(policy) under the value lock when there is a range policy.
    template <class F>
    auto WithRange(F&& f) -> decltype(f(static_cast<IQelParameterRange*>(nullptr))) {
        std::lock_guard lock(m_valueLock);
        return f(m_range);
    }

    mutable std::mutex m_valueLock;

private:
    QelParamTextForm SnapshotTextForm() const;

    DWORD Flags() const { return m_flags.load(std::memory_order_acquire); }
    bool IsRange() const { return (Flags() & QelParamFlags::LimitMask) == QelParamFlags::LimitRange; }
    bool IsEnumeration() const {
        return (Flags() & QelParamFlags::LimitMask) == QelParamFlags::LimitEnumeration;
    }
    void SetFlagBits(DWORD bits, bool on);
    CComPtr<IQelEnumerationSet> EnumerationSet() const;
    VARTYPE CachedType() const;

    HRESULT ValidateValue(VARIANT* value);
    HRESULT StoreValue(VARIANT* value);
    HRESULT DoReset(bool fire);
    HRESULT DoPutValueType(LONG type, bool fire);
    HRESULT DoPutLimitationType(LONG type, bool fire);
    HRESULT GetRawValueGuarded(VARIANT* value);
    HRESULT SetUnderLock(DWORD lockBit, const std::function<HRESULT()>& change);
    // Scale or offset; then the normalisation of the display conversion.
    HRESULT PutScaling(double& field, double value);
    void Normalise();
    // Minimum, Maximum or Step: which, and its lock bit.
    enum class Bound { Minimum, Maximum, Step };
    HRESULT GetBound(Bound which, VARIANT* value);
    HRESULT PutBound(Bound which, VARIANT value);
    // After the set changed: IsTypeFixed from the set, and a cached value the
    // set refuses replaced by its first item. Returns the store's result, or
    // `fallback` when the value stays.
    HRESULT AdoptEnumerationSet(HRESULT fallback);
    void DropRange();

    // The value lock guards every field below that changes after
    // construction; the flag word is atomic.
    std::atomic<DWORD> m_flags;
    CComVariant m_value;
    QelParamRwLock m_lock;
    CComBSTR m_unit;
    IQelParameterRange* m_range = nullptr;
    VARTYPE m_rangeType = VT_EMPTY;
    bool m_ownsRange = false;
    CComPtr<IQelEnumerationSet> m_enumSet;
    double m_scale;
    double m_offset;
    std::string m_format;
    IDispatch* m_owner;
    LONG m_dispId;
    CComBSTR m_name;
    std::u16string m_nameText;
    CComPtr<IDispatch> m_parent;
    CComBSTR m_description;
};
