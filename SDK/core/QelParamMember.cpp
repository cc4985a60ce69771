/*
 * Keeps one parameter value with its flags, unit, scaling and limits, and serves it over COM for
 * an owner. A put runs through StoreValue, which converts and validates, to PutRawValue, which
 * calls the owner or just fills the cache; a get comes back through GetRawValue. m_lock orders
 * whole operations and is entered again by nested calls; m_valueLock guards the fields, is taken
 * after m_lock and is not held while the owner is invoked. Events are fired once m_lock is
 * released, so that a listener can call back without meeting the writer's lock.
 */
#include "SDK/core/QelParamMember.h"

#include <cstring>

#include "SDK/core/ErrorResult.h"
#include "platform/base/CodePage.h"

namespace F = QelParamFlags;

namespace {

using Guard = QelParamRwLock::Guard;

CComBSTR ToBstr(const char* text) {
    if (text == nullptr) return CComBSTR();
    return CComBSTR(qm::ToUtf16(text).c_str());
}

// A failure of the member's own is published with the parameter texts; the
// owner's failures arrive with its own error object and are passed on as
// they are.
HRESULT Report(HRESULT hr) { return FAILED(hr) ? ReportParamError(hr) : hr; }

// The new type of ValueType put: a plain value type, not an array or reference.
bool IsStorableType(LONG type) {
    // An array or reference bit makes the number miss each of these cases. VT_EMPTY passes:
    // DoPutValueType takes it as a plain reset.
    switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL: case VT_I1:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Value put compares as the platform does: by type, texts by content, every
// other value by its 16 bytes.
bool SameValue(const VARIANT& a, const VARIANT& b) {
    // A 5 of type VT_I4 and a 5.0 of type VT_R8 differ here, so putting one over the other is
    // carried out and can change a free member's type.
    if (a.vt != b.vt) return false;
    if (a.vt == VT_BSTR) {
        if (a.bstrVal == nullptr || b.bstrVal == nullptr) return false;
        return std::u16string_view(a.bstrVal) == std::u16string_view(b.bstrVal);
    }
    // Bytes beyond the payload count too. A false difference costs one more put, whereas a false
    // match would lose one.
    return std::memcmp(&a, &b, sizeof(VARIANT)) == 0;
}

// DISP_E_EXCEPTION with a failure code: the exception becomes the thread's
// error object and its code the result. The exception's texts are freed.
HRESULT TakeException(HRESULT hr, EXCEPINFO& ex) {
    if (hr == DISP_E_EXCEPTION) {
        // The server may delay its texts; this call fills them in and has to come before they are
        // read.
        if (ex.pfnDeferredFillIn != nullptr) ex.pfnDeferredFillIn(&ex);
        // Without a failure code in scode the result stays DISP_E_EXCEPTION.
        if (ex.scode < 0) {
            ICreateErrorInfo* create = nullptr;
            if (SUCCEEDED(CreateErrorInfo(&create))) {
                create->SetGUID(IID_IQelParameter);
                create->SetSource(ex.bstrSource);
                create->SetDescription(ex.bstrDescription);
                create->SetHelpFile(ex.bstrHelpFile);
                create->SetHelpContext(ex.dwHelpContext);
                IErrorInfo* info = nullptr;
                if (SUCCEEDED(create->QueryInterface(&info))) {
                    SetErrorInfo(0, info);
                    info->Release();
                }
                create->Release();
            }
            hr = ex.scode;
        }
    }
    // Runs on success too, where the strings are null and freeing them does nothing; hence callers
    // must pass a zeroed EXCEPINFO.
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrHelpFile);
    return hr;
}

HRESULT CopyOut(BSTR* out, const CComBSTR& text) {
    if (out == nullptr) return Report(E_POINTER);
    *out = text.Copy();
    return S_OK;
}

}  // namespace

// range->VarType() is called here, so a range that is a base of the same object must be
// constructed before this one. info.Name has no null test, unlike Unit, Format and Description.
CQelParamMember::CQelParamMember(IDispatch* owner, const QelParamInfo& info, const VARIANT& defaultValue,
                                 IQelParameterRange* range, Limitation limitation)
    : m_flags(info.Flags),
      m_value(defaultValue),
      m_unit(ToBstr(info.Unit)),
      m_range(range),
      m_rangeType(range != nullptr ? range->VarType() : VARTYPE(VT_EMPTY)),
      m_scale(info.Scale),
      m_offset(info.Offset),
      m_format(info.Format != nullptr ? info.Format : ""),
      m_owner(owner),
      m_dispId(info.DispId),
      m_name(ToBstr(info.Name)),
      m_nameText(qm::ToUtf16(info.Name)),
      m_description(ToBstr(info.Description)) {
    // The limitation argument overrides the descriptor's limit bits and fixes the type: 0x18000
    // becomes 0x18005 for a range and 0x18006 for an enumeration.
    DWORD flags = info.Flags;
    if (limitation == Limitation::Range) flags = (flags & ~F::LimitEnumeration) | F::LimitRange | F::TypeFixed;
    if (limitation == Limitation::Enumeration) flags = (flags & ~F::LimitRange) | F::LimitEnumeration | F::TypeFixed;
    m_flags.store(flags);
}

CQelParamMember::~CQelParamMember() { DropRange(); }

// IUnknown

HRESULT STDMETHODCALLTYPE CQelParamMember::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown gets the same pointer on each query, as COM identity asks. The casts matter: each
    // interface has its own place in the object.
    if (riid == IID_IUnknown || riid == IID_IQelParameter || riid == IID_IDispatch)
        *object = static_cast<IQelParameter*>(this);
    else if (riid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The member shares its owner's count, so a client holding only the member keeps the owner alive.
// An owner that held a counted reference to its member would hold itself.
ULONG STDMETHODCALLTYPE CQelParamMember::AddRef() {
    if (m_owner != nullptr) return m_owner->AddRef();
    return InternalAddRef();  // no owner: the creator keeps the member alive
}

ULONG STDMETHODCALLTYPE CQelParamMember::Release() {
    if (m_owner != nullptr) return m_owner->Release();
    return InternalRelease();
}

// Owner side

void CQelParamMember::SetCachedValue(const VARIANT& value) {
    // The copy is made before the lock and the old value is cleared after it, since locals go in
    // reverse order: releasing an object held in the value may run foreign code.
    CComVariant copy(value);
    std::lock_guard lock(m_valueLock);
    std::swap(static_cast<VARIANT&>(m_value), static_cast<VARIANT&>(copy));
}

CComVariant CQelParamMember::CachedValue() const {
    std::lock_guard lock(m_valueLock);
    return m_value;
}

void CQelParamMember::AttachEnumerationSet(IQelEnumerationSet* set) {
    std::lock_guard lock(m_valueLock);
    m_enumSet = set;
}

// Sets the format alone: no lock bit is tested, Normalise is not run and no event is fired. The
// text must not be null.
void CQelParamMember::SetDefaultFormat(const char* format) {
    std::lock_guard lock(m_valueLock);
    m_format = format;
}

// Helpers

void CQelParamMember::SetFlagBits(DWORD bits, bool on) {
    // Atomic changes leave the other bits alone even when another thread sets them at the same
    // moment.
    if (on)
        m_flags.fetch_or(bits);
    else
        m_flags.fetch_and(~bits);
}

CComPtr<IQelEnumerationSet> CQelParamMember::EnumerationSet() const {
    std::lock_guard lock(m_valueLock);
    return m_enumSet;
}

VARTYPE CQelParamMember::CachedType() const {
    std::lock_guard lock(m_valueLock);
    return m_value.vt;
}

// Deletes under the lock because the calls into m_range are made under it too: a Clip on another
// thread ends before the range goes.
void CQelParamMember::DropRange() {
    std::lock_guard lock(m_valueLock);
    if (m_ownsRange) delete m_range;
    m_range = nullptr;
    m_rangeType = VT_EMPTY;
    m_ownsRange = false;
}

// Copies what the conversions need so that they can run unlocked; turning a value into text may
// call the enumeration set. The step and the set are filled in only for the matching limitation.
QelParamTextForm CQelParamMember::SnapshotTextForm() const {
    QelParamTextForm form;
    std::lock_guard lock(m_valueLock);
    form.valueType = m_value.vt;
    form.flags = Flags();
    form.scale = m_scale;
    form.offset = m_offset;
    form.format = m_format;
    form.unit = std::u16string(m_unit.View());
    if ((form.flags & F::LimitMask) == F::LimitRange && m_range != nullptr) {
        form.hasStep = true;
        m_range->get_Step(&form.step);
    }
    if ((form.flags & F::LimitMask) == F::LimitEnumeration) form.set = m_enumSet;
    return form;
}

HRESULT CQelParamMember::PutScaling(double& field, double value) {
    return SetUnderLock(F::LockScale, [&] {
        {
            std::lock_guard lock(m_valueLock);
            field = value;
        }
        // Takes m_valueLock itself, so the block above has to end first.
        Normalise();
        return S_OK;
    });
}

// Keeps 0.0 as the mark for no conversion. Scale 1, offset 0 and no format become scale 0.0; a
// later offset of 5 turns the 0.0 back into 1.0, so that the display shows raw * 1 + 5.
void CQelParamMember::Normalise() {
    std::lock_guard lock(m_valueLock);
    if (m_scale == 1.0 && m_offset == 0.0 && m_format.empty())
        m_scale = 0.0;
    else if (m_scale == 0.0)
        m_scale = 1.0;
}

HRESULT CQelParamMember::ValidateValue(VARIANT* value) {
    // The value is changed in place. With a range of 0 to 100, 150 becomes 100 and the result is
    // QELPARAM_S_CLIPPED, a success code; an enumeration's success is flattened to S_OK.
    switch (Flags() & F::LimitMask) {
    case 0:
        return S_OK;
    case F::LimitRange: {
        VARTYPE type;
        {
            std::lock_guard lock(m_valueLock);
            if (m_range == nullptr) return S_OK;  // a numeric type without a policy
            type = m_rangeType;
        }
        // The policy reads the value as its own type: convert first (outside
        // the value lock, a conversion may call an object).
        if (value->vt != type) {
            HRESULT hr = QelChangeToType(value, type);
            if (FAILED(hr)) return hr;
        }
        std::lock_guard lock(m_valueLock);
        // The lock was open during the conversion, so the range may have been dropped or replaced;
        // without this test Clip would read bytes of the wrong type.
        if (m_range == nullptr || m_rangeType != value->vt) return S_OK;
        return m_range->Clip(value, nullptr);
    }
    case F::LimitEnumeration: {
        CComPtr<IQelEnumerationSet> set = EnumerationSet();
        if (set == nullptr) return QELPARAM_E_EMPTYSET;
        // The set reads one VARIANT and writes another, so the input is a copy.
        CComVariant copy(*value);
        HRESULT hr = set->Validate(copy, value);
        return FAILED(hr) ? hr : S_OK;
    }
    default:
        return Report(QELPARAM_E_LIMITATION);
    }
}

// Both callers hold m_lock exclusively. The steps build on each other: text is parsed first, then
// the type is matched, then the limit is applied to the typed value, and only the result goes to
// the owner.
HRESULT CQelParamMember::StoreValue(VARIANT* value) {
    const DWORD flags = Flags();
    if (flags & F::ReadOnly) return Report(QELPARAM_E_READONLY);
    const VARTYPE cached = CachedType();
    const bool fixed = (flags & F::TypeFixed) != 0;
    const bool enumeration = (flags & F::LimitMask) == F::LimitEnumeration;
    // QelTextToValue knows the unit and the enumeration texts, which the plain type change does
    // not. If it fails, the text goes on unchanged to the steps below.
    if ((enumeration || fixed) && value->vt == VT_BSTR && cached != VT_BSTR) {
        CComVariant converted;
        if (SUCCEEDED(QelTextToValue(SnapshotTextForm(), value->bstrVal, &converted))) {
            VariantClear(value);
            converted.Detach(value);
        }
    }
    if (fixed && value->vt != cached && !(value->vt == VT_INT && cached == VT_I4)) {
        HRESULT hr = QelChangeToType(value, cached);
        if (FAILED(hr)) return Report(hr);
    }
    HRESULT valid = ValidateValue(value);
    if (FAILED(valid)) return Report(valid);
    HRESULT hr;
    try {
        hr = PutRawValue(*value);
    } catch (...) {
        return Report(QELPARAM_E_EXCEPTION);
    }
    // The owner's failure goes out as it came; on success the caller still learns that the value
    // was clipped.
    return FAILED(hr) ? hr : valid;
}

HRESULT CQelParamMember::DoReset(bool fire) {
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        const DWORD flags = Flags();
        // Refused only when each bit of the mask is set. A single lock bit does not stop the
        // reset, but it may keep its part, as LockUnit keeps the unit.
        if ((flags & F::LockAll) == F::LockAll) return Report(QELPARAM_E_READONLY);
        if (!(flags & F::LockType)) SetFlagBits(F::TypeFixed, false);
        if (!(flags & F::LockLimitation)) {
            SetFlagBits(F::LimitMask, false);
            // Must stay before m_valueLock is taken below, since DropRange takes it as well.
            DropRange();
        }
        std::lock_guard lock(m_valueLock);
        if (!(flags & F::LockUnit)) {
            m_flags.fetch_and(~F::UnitFlag);
            m_unit.Empty();
        }
        if (!(flags & F::LockLimitation)) m_enumSet.Release();
        if (!(flags & F::LockScale)) m_scale = m_offset = 0.0;
        if (!(flags & F::ReadOnly)) m_value.Clear();
        m_format.clear();
    }
    if (fire) {
        Fire_PropertiesChanged();
        Fire_ValueChanged();
    }
    return S_OK;
}

// Changing the type starts the member afresh: DoReset drops unit, scale, limits and value as far
// as no lock keeps them, then the value becomes a zero of the new type. VT_EMPTY stops after the
// reset and leaves the type free.
HRESULT CQelParamMember::DoPutValueType(LONG type, bool fire) {
    const DWORD flags = Flags();
    if ((flags & F::LimitMask) == F::LimitEnumeration) return Report(QELPARAM_E_LIMITATION);
    if (flags & F::LockType) return Report(QELPARAM_E_READONLY);
    if (!IsStorableType(type)) return Report(E_INVALIDARG);
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        HRESULT hr = DoReset(false);
        if (FAILED(hr)) return hr;
        if (type != VT_EMPTY) {
            {
                std::lock_guard lock(m_valueLock);
                m_value.Clear();
                m_value.vt = VARTYPE(type);
                m_value.llVal = 0;
            }
            SetFlagBits(F::TypeFixed, true);
        }
    }
    if (fire) {
        Fire_PropertiesChanged();
        Fire_ValueChanged();
    }
    return S_OK;
}

// type is the limit bits themselves: 0 none, 1 range, 2 enumeration. Asking for the current
// limitation changes nothing and fires nothing.
HRESULT CQelParamMember::DoPutLimitationType(LONG type, bool fire) {
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        const DWORD flags = Flags();
        if (LONG(flags & F::LimitMask) == type) return S_OK;
        if (flags & F::LockLimitation) return Report(QELPARAM_E_READONLY);
        switch (type) {
        case 1: {
            const VARTYPE cached = CachedType();
            if (!IsQelNumericType(cached)) return Report(QELPARAM_E_NOTNUMERIC);
            bool keep;
            {
                std::lock_guard lock(m_valueLock);
                m_enumSet.Release();
                // A range of the right type is kept with its bounds and step.
                keep = m_range != nullptr && m_rangeType == cached;
            }
            if (!keep) {
                DropRange();
                // May give null for a numeric type; the limitation is then set all the same and
                // ValidateValue lets values through.
                if (IQelParameterRange* fresh = CreateQelParameterRange(cached)) {
                    std::lock_guard lock(m_valueLock);
                    m_range = fresh;
                    m_rangeType = cached;
                    m_ownsRange = true;
                }
            }
            SetFlagBits(F::TypeFixed, true);
            break;
        }
        case 2: {
            CComPtr<IQelEnumerationSet> set;
            // Created before anything is dropped, so a failure leaves the member as it was.
            HRESULT hr = CoCreateInstance(CLSID_QelEnumerationSet, nullptr, kQelParam2ClassContext,
                                          IID_IQelEnumerationSet, reinterpret_cast<void**>(&set));
            if (FAILED(hr)) return Report(hr);
            DropRange();
            AttachEnumerationSet(set);
            SetFlagBits(F::TypeFixed, false);
            break;
        }
        case 0:
            DropRange();
            AttachEnumerationSet(nullptr);
            break;
        default:
            return Report(QELPARAM_E_LIMITATION);
        }
        // Written last, because Clip and ValueAt read the flags without m_lock and would otherwise
        // meet a new limitation before its range or set is in place.
        m_flags.store((Flags() & ~F::LimitMask) | DWORD(type));
    }
    if (fire) Fire_PropertiesChanged();
    return S_OK;
}

// Brings the value into line with a changed set. A value that the set accepts stays; otherwise the
// set's item 1 is stored through StoreValue, so a forwarding member's owner gets it too.
HRESULT CQelParamMember::AdoptEnumerationSet(HRESULT fallback) {
    CComPtr<IQelEnumerationSet> set = EnumerationSet();
    if (set == nullptr) return fallback;
    VARIANT_BOOL fixed = VARIANT_FALSE;
    SetFlagBits(F::TypeFixed, set->get_IsTypeFixed(&fixed) == S_OK);
    CComVariant current = CachedValue();
    if (ValidateValue(&current) == S_OK) return fallback;
    QelEnumerationItem item{};
    HRESULT hr = set->Item(1, &item);
    if (FAILED(hr)) return Report(hr);
    SysFreeString(item.Text);
    CComVariant first;
    first.Attach(&item.Value);
    return StoreValue(&first);
}

HRESULT CQelParamMember::GetRawValueGuarded(VARIANT* value) {
    try {
        return GetRawValue(value);
    } catch (...) {
        CComVariant cached = CachedValue();  // what a failed get gives
        cached.Detach(value);
        return Report(QELPARAM_E_EXCEPTION);
    }
}

// The frame of the property setters: change runs under the exclusive lock, and its failure is
// reported with no event. lockBit 0 means that no bit closes the property, or that change tests it
// itself, as put_Unit does.
HRESULT CQelParamMember::SetUnderLock(DWORD lockBit, const std::function<HRESULT()>& change) {
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        if (lockBit != 0 && (Flags() & lockBit)) return Report(QELPARAM_E_READONLY);
        HRESULT hr = change();
        if (FAILED(hr)) return Report(hr);
    }
    Fire_PropertiesChanged();
    return S_OK;
}

// IQelParameter

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Value(VARIANT* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    // Readers share m_lock, but a forwarded get writes the cache; m_valueLock is what keeps two of
    // them apart.
    Guard s(m_lock, QelParamRwLock::Shared);
    return GetRawValueGuarded(pVal);
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Value(VARIANT newVal) {
    {
        // An equal value ends here: nothing reaches the owner and no event is fired, even on a
        // read-only member.
        Guard s(m_lock, QelParamRwLock::Shared);
        std::lock_guard lock(m_valueLock);
        if (SameValue(newVal, m_value)) return S_OK;
    }
    VARTYPE before, after;
    HRESULT hr;
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        before = CachedType();
        // StoreValue converts and clips in place, so it works on a copy; newVal stays the
        // caller's.
        CComVariant value(newVal);
        hr = StoreValue(&value);
        after = CachedType();
    }
    if (SUCCEEDED(hr)) {
        // A free member takes the type of the value: a VT_R8 put over a VT_I4 changes ValueType,
        // which is a property of its own.
        if (before != after) Fire_PropertiesChanged();
        Fire_ValueChanged();
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::Reset() { return DoReset(true); }

HRESULT STDMETHODCALLTYPE CQelParamMember::get_ValueType(LONG* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = CachedType();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_ValueType(LONG newVal) { return DoPutValueType(newVal, true); }

HRESULT STDMETHODCALLTYPE CQelParamMember::get_LimitationType(LONG* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = LONG(Flags() & F::LimitMask);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_LimitationType(LONG newVal) {
    return DoPutLimitationType(newVal, true);
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_IsTypeFixed(VARIANT_BOOL* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = (Flags() & F::TypeFixed) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_IsTypeFixed(VARIANT_BOOL newVal) {
    return SetUnderLock(0, [&] {
        if (IsEnumeration()) return QELPARAM_E_LIMITATION;
        SetFlagBits(F::TypeFixed, (newVal & 1) != 0);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_IsReadOnly(VARIANT_BOOL* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = (Flags() & F::ReadOnly) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_IsReadOnly(VARIANT_BOOL newVal) {
    return SetUnderLock(0, [&] {
        SetFlagBits(F::ReadOnly, (newVal & 1) != 0);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Text(BSTR* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = nullptr;
    Guard s(m_lock, QelParamRwLock::Shared);
    CComVariant raw;
    HRESULT got = GetRawValueGuarded(&raw);  // on failure: the cached value
    HRESULT hr = QelValueToText(SnapshotTextForm(), raw, pVal);
    if (FAILED(hr)) return Report(hr);
    // The text has been filled in even when this returns the owner's failure.
    return FAILED(got) ? got : S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Text(BSTR newVal) {
    CComVariant value;
    HRESULT hr = QelTextToValue(SnapshotTextForm(), newVal, &value);
    if (FAILED(hr)) return Report(hr);
    return put_Value(value);
}

HRESULT STDMETHODCALLTYPE CQelParamMember::TextToValue(BSTR text, VARIANT* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    VariantInit(pVal);
    HRESULT hr = QelTextToValue(SnapshotTextForm(), text, pVal);
    if (FAILED(hr)) return Report(hr);
    // Nothing is stored; the caller gets the value after clipping, with the code that says so.
    return Report(ValidateValue(pVal));
}

HRESULT STDMETHODCALLTYPE CQelParamMember::ValueToText(VARIANT value, BSTR* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = nullptr;
    Guard s(m_lock, QelParamRwLock::Shared);
    CComVariant copy(value);
    const VARTYPE cached = CachedType();
    if (!IsEnumeration() && cached != VT_EMPTY) {
        HRESULT hr = QelChangeToType(&copy, cached);
        if (FAILED(hr)) return Report(hr);
    }
    // The copy is clipped here, so with an upper bound of 100 the value 150 gives the text of 100
    // and QELPARAM_S_CLIPPED.
    HRESULT valid = Report(ValidateValue(&copy));  // the text is made all the same
    HRESULT hr = QelValueToText(SnapshotTextForm(), copy, pVal);
    if (FAILED(hr)) return Report(hr);
    return valid;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Unit(BSTR* pVal) {
    Guard s(m_lock, QelParamRwLock::Shared);
    std::lock_guard lock(m_valueLock);
    return CopyOut(pVal, m_unit);
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Unit(BSTR newVal) {
    return SetUnderLock(0, [&] {
        std::lock_guard lock(m_valueLock);
        // LockUnit protects a unit that is there; an empty one may still be filled in. That is why
        // the bit is tested here and not by SetUnderLock.
        if (m_unit.Length() > 0 && (Flags() & F::LockUnit)) return QELPARAM_E_READONLY;
        m_unit = CComBSTR(int(SysStringLen(newVal)), newVal);
        SetFlagBits(F::UnitFlag, false);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_UnitFlag(VARIANT_BOOL* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = (Flags() & F::UnitFlag) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_UnitFlag(VARIANT_BOOL newVal) {
    return SetUnderLock(F::LockUnit, [&] {
        std::lock_guard lock(m_valueLock);
        if (m_unit.Length() == 0) return QELPARAM_E_NOUNIT;
        SetFlagBits(F::UnitFlag, newVal == VARIANT_TRUE);
        return S_OK;
    });
}

// After put_Scale(1.0) with offset 0 and no format this reads 0.0, because Normalise has replaced
// it.
HRESULT STDMETHODCALLTYPE CQelParamMember::get_Scale(double* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    std::lock_guard lock(m_valueLock);
    *pVal = m_scale;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Scale(double newVal) { return PutScaling(m_scale, newVal); }

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Offset(double* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    std::lock_guard lock(m_valueLock);
    *pVal = m_offset;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Offset(double newVal) { return PutScaling(m_offset, newVal); }

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Format(BSTR* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    Guard s(m_lock, QelParamRwLock::Shared);
    std::lock_guard lock(m_valueLock);
    *pVal = m_format.empty() ? nullptr : SysAllocString(qm::ToUtf16(m_format).c_str());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Format(BSTR newVal) {
    return SetUnderLock(F::LockFormat, [&] {
        {
            std::lock_guard lock(m_valueLock);
            // The length comes from the BSTR, and a null one gives an empty format. The Normalise
            // call below may then switch the display conversion on or off.
            m_format = qm::ToUtf8(std::u16string_view(newVal != nullptr ? newVal : u"", SysStringLen(newVal)));
        }
        Normalise();
        return S_OK;
    });
}

HRESULT CQelParamMember::GetBound(Bound which, VARIANT* value) {
    if (value == nullptr) return Report(E_POINTER);
    VariantInit(value);
    Guard s(m_lock, QelParamRwLock::Shared);
    std::lock_guard lock(m_valueLock);
    // Not an error: a member without a range answers S_FALSE with an empty value.
    if (!IsRange() || m_range == nullptr) return S_FALSE;
    switch (which) {
    case Bound::Minimum: return m_range->get_Minimum(value);
    case Bound::Maximum: return m_range->get_Maximum(value);
    default: return m_range->get_Step(value);
    }
}

// Putting a bound can turn a member into a range. Put a minimum of 5 as VT_I4 on an empty member:
// the value becomes a VT_I4 zero, the limitation becomes 1, a range is made and only then is the
// bound stored. A value that is already numeric keeps its type, and the bound is converted to it.
HRESULT CQelParamMember::PutBound(Bound which, VARIANT value) {
    const DWORD lockBit = which == Bound::Minimum ? F::LockMinimum
                          : which == Bound::Maximum ? F::LockMaximum
                                                    : F::LockStep;
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        if (Flags() & lockBit) return Report(QELPARAM_E_READONLY);
        if (!IsRange()) {
            if (!IsQelNumericType(CachedType())) {
                HRESULT hr = DoPutValueType(value.vt, false);
                if (FAILED(hr)) return hr;
            }
            HRESULT hr = DoPutLimitationType(1, false);
            if (FAILED(hr)) return hr;
        }
        CComVariant copy(value);
        const VARTYPE cached = CachedType();
        if (copy.vt != cached) {
            HRESULT hr = QelChangeToType(&copy, cached);
            if (FAILED(hr)) return Report(hr);
        }
        HRESULT hr;
        {
            std::lock_guard lock(m_valueLock);
            if (m_range == nullptr || m_rangeType != copy.vt) {
                hr = QELPARAM_E_LIMITATION;  // a numeric type without a range policy
            } else {
                switch (which) {
                case Bound::Minimum: hr = m_range->put_Minimum(copy); break;
                case Bound::Maximum: hr = m_range->put_Maximum(copy); break;
                default: hr = m_range->put_Step(copy); break;
                }
            }
        }
        if (FAILED(hr)) return Report(hr);
    }
    Fire_PropertiesChanged();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Minimum(VARIANT* pVal) { return GetBound(Bound::Minimum, pVal); }
HRESULT STDMETHODCALLTYPE CQelParamMember::put_Minimum(VARIANT newVal) { return PutBound(Bound::Minimum, newVal); }
HRESULT STDMETHODCALLTYPE CQelParamMember::get_Maximum(VARIANT* pVal) { return GetBound(Bound::Maximum, pVal); }
HRESULT STDMETHODCALLTYPE CQelParamMember::put_Maximum(VARIANT newVal) { return PutBound(Bound::Maximum, newVal); }
HRESULT STDMETHODCALLTYPE CQelParamMember::get_Step(VARIANT* pVal) { return GetBound(Bound::Step, pVal); }
HRESULT STDMETHODCALLTYPE CQelParamMember::put_Step(VARIANT newVal) { return PutBound(Bound::Step, newVal); }

HRESULT STDMETHODCALLTYPE CQelParamMember::get_EnumerationSet(IQelEnumerationSet** pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = nullptr;
    Guard s(m_lock, QelParamRwLock::Shared);
    CComPtr<IQelEnumerationSet> set = EnumerationSet();
    if (!IsEnumeration() || set == nullptr) return Report(QELPARAM_E_LIMITATION);
    // The caller gets a clone, so changes to it do not reach this member.
    set->Clone(pVal);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_EnumerationSet(IQelEnumerationSet* newVal) {
    HRESULT hr;
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        if (Flags() & (F::LockEnumeration | F::LockEnumerationToo)) return Report(QELPARAM_E_READONLY);
        if (newVal == nullptr) return Report(E_POINTER);
        LONG count = 0;
        hr = newVal->get_Count(&count);
        if (FAILED(hr)) return Report(hr);
        // An empty set is refused before anything changes, since AdoptEnumerationSet needs an item
        // to fall back on.
        if (count <= 0) return Report(QELPARAM_E_EMPTYSET);
        if (!IsEnumeration()) {
            // Has to come before AttachEnumerationSet below, because it attaches a fresh set of
            // its own.
            hr = DoPutLimitationType(2, false);
            if (FAILED(hr)) return hr;
        }
        CComPtr<IQelEnumerationSet> copy;
        hr = newVal->Clone(&copy);
        if (FAILED(hr)) return Report(hr);
        AttachEnumerationSet(copy);
        AdoptEnumerationSet(S_OK);
    }
    Fire_PropertiesChanged();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::AddEnumerationItem(VARIANT value, BSTR text) {
    HRESULT hr;
    {
        Guard x(m_lock, QelParamRwLock::Exclusive);
        if (Flags() & (F::LockEnumeration | F::LockEnumerationToo)) return Report(QELPARAM_E_READONLY);
        // The first item added turns the member into an enumeration; the value gives way to that
        // item if the set does not accept it.
        if (!IsEnumeration()) {
            hr = DoPutLimitationType(2, false);
            if (FAILED(hr)) return hr;
        }
        CComPtr<IQelEnumerationSet> set = EnumerationSet();
        if (set == nullptr) return Report(QELPARAM_E_EMPTYSET);
        hr = set->Add(value, text);
        if (FAILED(hr)) return Report(hr);
        hr = AdoptEnumerationSet(hr);
    }
    if (SUCCEEDED(hr)) Fire_PropertiesChanged();
    return hr;
}

// The owner wins: what put_Parent stores shows only on a member without one.
HRESULT STDMETHODCALLTYPE CQelParamMember::get_Parent(IDispatch** pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    if (m_owner != nullptr) {
        *pVal = m_owner;
        m_owner->AddRef();
        return S_OK;
    }
    std::lock_guard lock(m_valueLock);
    return m_parent.CopyTo(pVal);
}

HRESULT STDMETHODCALLTYPE CQelParamMember::put_Parent(IDispatch* newVal) {
    CComPtr<IDispatch> keep(newVal);
    std::lock_guard lock(m_valueLock);
    std::swap(m_parent.p, keep.p);  // the old parent goes outside the lock
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Name(BSTR* pVal) {
    Guard s(m_lock, QelParamRwLock::Shared);
    return CopyOut(pVal, m_name);
}

HRESULT STDMETHODCALLTYPE CQelParamMember::_Unused1(LONG) { return E_FAIL; }

// extension goes both ways: a null pointer is filled with a new extension, another is used as it
// is. It must be initialised, and a created one stays with the caller even if Attach fails.
HRESULT STDMETHODCALLTYPE CQelParamMember::CallExtension(LONG a, LONG b, LONG c, IQelParameterExtension** extension) {
    if (extension == nullptr) return Report(E_POINTER);
    if (*extension == nullptr) {
        HRESULT hr = CoCreateInstance(CLSID_QelParameterExtension, nullptr, kQelParam2ClassContext,
                                      IID_IQelParameterExtension, reinterpret_cast<void**>(extension));
        if (FAILED(hr)) return hr;
    }
    return (*extension)->Attach(this, a, b, c);
}

// The owner is invoked with the hidden id, clients get the public one: 0xC5 in the descriptor
// gives 0xC4 here.
HRESULT STDMETHODCALLTYPE CQelParamMember::get_DispId(LONG* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    *pVal = m_dispId - 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::_Unused2(LONG) { return E_FAIL; }

HRESULT STDMETHODCALLTYPE CQelParamMember::get_Description(BSTR* pVal) { return CopyOut(pVal, m_description); }

// Gives only the position, not the clipped value. With bounds 0 and 10 and step 3, 7 gives
// position 3, and ValueAt(3) gives 6.
HRESULT STDMETHODCALLTYPE CQelParamMember::Clip(VARIANT value, LONG* index) {
    if (index == nullptr) return Report(E_POINTER);
    CComVariant copy(value);
    switch (Flags() & F::LimitMask) {
    case F::LimitRange: {
        VARTYPE type;
        {
            std::lock_guard lock(m_valueLock);
            if (m_range == nullptr) return Report(QELPARAM_E_LIMITATION);
            type = m_rangeType;
        }
        HRESULT hr = QelChangeToType(&copy, type);
        if (FAILED(hr)) return Report(hr);
        std::lock_guard lock(m_valueLock);
        // Tested again, because the lock was open during the conversion and m_lock is not held
        // here.
        if (m_range == nullptr || m_rangeType != copy.vt) return Report(QELPARAM_E_LIMITATION);
        return m_range->Clip(&copy, index);
    }
    case F::LimitEnumeration: {
        CComPtr<IQelEnumerationSet> set = EnumerationSet();
        if (set == nullptr) return Report(QELPARAM_E_EMPTYSET);
        return Report(set->Clip(&copy, index));
    }
    default:
        return Report(QELPARAM_E_LIMITATION);
    }
}

HRESULT STDMETHODCALLTYPE CQelParamMember::ValueAt(LONG index, VARIANT* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    VariantInit(pVal);
    switch (Flags() & F::LimitMask) {
    case F::LimitRange: {
        std::lock_guard lock(m_valueLock);
        if (m_range == nullptr) return Report(QELPARAM_E_LIMITATION);
        return Report(m_range->ValueAt(index, pVal));
    }
    case F::LimitEnumeration: {
        CComPtr<IQelEnumerationSet> set = EnumerationSet();
        if (set == nullptr) return Report(QELPARAM_E_EMPTYSET);
        QelEnumerationItem item{};
        HRESULT hr = set->Item(index, &item);
        if (FAILED(hr)) return Report(hr);
        SysFreeString(item.Text);
        std::memcpy(pVal, &item.Value, sizeof(VARIANT));  // handed over
        return hr;
    }
    default:
        return Report(QELPARAM_E_LIMITATION);
    }
}

HRESULT STDMETHODCALLTYPE CQelParamMember::PutRawValue(VARIANT value) {
    if (m_owner != nullptr && (Flags() & F::ForwardPut)) {
        // Borrowed bytes: arg is not cleared, since value still owns its content.
        VARIANT arg = value;
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&arg, &named, 1, 1};
        const bool byReference = value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN ||
                                 (value.vt & (VT_ARRAY | VT_BYREF)) != 0;
        EXCEPINFO ex{};
        HRESULT hr = m_owner->Invoke(m_dispId, IID_NULL, LOCALE_USER_DEFAULT,
                                     byReference ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &params, nullptr,
                                     &ex, nullptr);
        hr = TakeException(hr, ex);
        // What the owner accepted is what it now has: a later put of the old
        // cached value must reach it again.
        if (SUCCEEDED(hr)) SetCachedValue(value);
        return hr;
    }
    SetCachedValue(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQelParamMember::GetRawValue(VARIANT* pVal) {
    if (pVal == nullptr) return Report(E_POINTER);
    VariantInit(pVal);
    if (m_owner != nullptr && (Flags() & F::ForwardGet)) {
        CComVariant result;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXCEPINFO ex{};
        HRESULT hr = m_owner->Invoke(m_dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                                     &ex, nullptr);
        hr = TakeException(hr, ex);
        if (SUCCEEDED(hr)) {
            // Keeps the cache in step, so put_Value compares with what the owner last gave.
            SetCachedValue(result);
            return result.Detach(pVal);
        }
        // A failed get still fills pVal, with the cached value, next to the owner's failure code.
        CComVariant cached = CachedValue();
        cached.Detach(pVal);
        return hr;
    }
    CComVariant cached = CachedValue();
    return cached.Detach(pVal);
}

// Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED is true for
// either.
HRESULT STDMETHODCALLTYPE CQelParamMember::IsFlagged() { return (Flags() & F::Flagged) ? S_OK : S_FALSE; }

HRESULT STDMETHODCALLTYPE CQelParamMember::_Unused3(LONG) { return E_FAIL; }
