// Invoke and GetIDsOfNames over a declarative member list.
#include <cstring>

#include "platform/com/DispMember.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RecordInfo.h"

namespace qm {
namespace {

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool NamesEqual(const OLECHAR* a, const OLECHAR* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    return *a == *b;
}

template <class F>
const DispMember* FindMember(const DispInterfaceInfo& info, F&& match) {
    for (const DispInterfaceInfo* i = &info; i != nullptr; i = i->base)
        for (const DispMember& m : i->members)
            if (match(m)) return &m;
    return nullptr;
}

// Fills the caller's exception record from the thread's error info.
void FillException(EXCEPINFO* e, HRESULT failure) {
    std::memset(e, 0, sizeof(EXCEPINFO));
    e->scode = failure;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        info->GetSource(&e->bstrSource);
        info->GetDescription(&e->bstrDescription);
        info->GetHelpFile(&e->bstrHelpFile);
        info->GetHelpContext(&e->dwHelpContext);
        info->Release();
    }
}

// Arguments converted for one call; owns what the conversions made.
struct CallArgs {
    VARIANT values[kMaxDispParams];
    bool owned[kMaxDispParams] = {};
    CallArgs() {
        for (VARIANT& v : values) VariantInit(&v);
    }
    ~CallArgs() {
        for (int i = 0; i < kMaxDispParams; ++i)
            if (owned[i]) VariantClear(&values[i]);
    }
};

// Brings one argument to its declared type.
HRESULT PrepareArg(const DispMember& m, int index, VARIANT* given, CallArgs& call) {
    VARTYPE want = m.params[index];
    VARIANT& out = call.values[index];
    if (given == nullptr) {  // an optional argument left out
        out.vt = VT_ERROR;
        out.scode = DISP_E_PARAMNOTFOUND;
        return S_OK;
    }
    if (want & VT_BYREF) {
        // An [out] argument must be a reference to exactly the declared type.
        VARIANT* ref = given;
        if (ref->vt == (VT_VARIANT | VT_BYREF) && want != (VT_VARIANT | VT_BYREF) && ref->pvarVal != nullptr &&
            ref->pvarVal->vt == want)
            ref = ref->pvarVal;
        if (ref->vt != want || ref->byref == nullptr) return DISP_E_TYPEMISMATCH;
        out = *ref;
        return S_OK;
    }
    if (want == VT_RECORD) {
        // The caller's record, by value or by reference, of the declared type.
        const VARIANT* ref = given->vt == (VT_VARIANT | VT_BYREF) && given->pvarVal != nullptr ? given->pvarVal : given;
        GUID guid{};
        if ((ref->vt & ~VT_BYREF) != VT_RECORD || ref->pvRecord == nullptr || ref->pRecInfo == nullptr ||
            FAILED(ref->pRecInfo->GetGuid(&guid)) || m.paramIids[index] == nullptr || guid != *m.paramIids[index])
            return DISP_E_TYPEMISMATCH;
        out = *ref;
        return S_OK;
    }
    if (want == VT_VARIANT) {
        // By value: the VARIANT as given (a reference to a VARIANT is followed).
        out = (given->vt == (VT_VARIANT | VT_BYREF) && given->pvarVal != nullptr) ? *given->pvarVal : *given;
        return S_OK;
    }
    if (given->vt == VT_ERROR && given->scode == DISP_E_PARAMNOTFOUND && index < m.paramCount - m.optionalCount)
        return DISP_E_PARAMNOTOPTIONAL;
    HRESULT hr = VariantChangeType(&out, given, 0, want);
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    call.owned[index] = true;
    if ((want == VT_DISPATCH || want == VT_UNKNOWN) && m.paramIids[index] != nullptr && out.punkVal != nullptr) {
        // A typed interface argument gets the interface it declares.
        void* typed = nullptr;
        hr = out.punkVal->QueryInterface(*m.paramIids[index], &typed);
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        out.punkVal->Release();
        out.byref = typed;
    }
    return S_OK;
}

}  // namespace

const DispMember* FindDispMember(const DispInterfaceInfo& info, DISPID dispid, WORD flags) {
    auto with = [&](WORD kind) {
        return FindMember(info, [&](const DispMember& m) { return m.dispid == dispid && m.kind == kind; });
    };
    const DispMember* m = nullptr;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // A put asks the matching put first, then the other kind of put.
        WORD first = (flags & DISPATCH_PROPERTYPUT) ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYPUTREF;
        WORD second = first == DISPATCH_PROPERTYPUT ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        if ((m = with(first)) == nullptr) m = with(second);
        return m;
    }
    if ((flags & DISPATCH_METHOD) && (m = with(DISPATCH_METHOD)) != nullptr) return m;
    if ((flags & DISPATCH_PROPERTYGET) && (m = with(DISPATCH_PROPERTYGET)) != nullptr) return m;
    return nullptr;
}

HRESULT DispatchGetIDsOfNames(const DispInterfaceInfo& info, LPOLESTR* names, UINT count, DISPID* dispids) {
    if (names == nullptr || dispids == nullptr) return E_INVALIDARG;
    if (count == 0) return S_OK;
    for (UINT i = 0; i < count; ++i) dispids[i] = DISPID_UNKNOWN;
    if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
    const DispMember* m = FindMember(info, [&](const DispMember& x) { return NamesEqual(x.name, names[0]); });
    if (m == nullptr) return DISP_E_UNKNOWNNAME;
    dispids[0] = m->dispid;
    // Parameter names are not kept, so naming them is not possible.
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT DispatchInvoke(void* object, const DispInterfaceInfo& info, DISPID dispid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    if (params == nullptr) return E_INVALIDARG;
    if (params->cArgs > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr))
        return E_INVALIDARG;
    const DispMember* m = FindDispMember(info, dispid, flags);
    if (m == nullptr || m->thunk == nullptr) return DISP_E_MEMBERNOTFOUND;
    const bool put = m->kind == DISPATCH_PROPERTYPUT || m->kind == DISPATCH_PROPERTYPUTREF;

    // Place every given argument at its parameter: positional ones come last
    // in rgvarg, named ones name their parameter's position (a put's value is
    // named DISPID_PROPERTYPUT and is the last parameter).
    const UINT count = m->paramCount;
    VARIANT* slots[kMaxDispParams] = {};
    UINT slotSource[kMaxDispParams] = {};
    const UINT named = params->cNamedArgs;
    const UINT positional = params->cArgs - named;
    if (put && (named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
        if (argErr != nullptr) *argErr = 0;
        return DISP_E_PARAMNOTFOUND;
    }
    if (params->cArgs > count || (put ? positional + 1 : positional) > count) return DISP_E_BADPARAMCOUNT;
    for (UINT p = 0; p < positional; ++p) {
        UINT source = params->cArgs - 1 - p;
        slots[p] = &params->rgvarg[source];
        slotSource[p] = source;
    }
    for (UINT n = 0; n < named; ++n) {
        DISPID id = params->rgdispidNamedArgs[n];
        UINT target = id == DISPID_PROPERTYPUT && put ? count - 1 : UINT(id);
        if (id < 0 && !(id == DISPID_PROPERTYPUT && put)) target = count;
        if (target >= count || slots[target] != nullptr) {
            if (argErr != nullptr) *argErr = n;
            return DISP_E_PARAMNOTFOUND;
        }
        slots[target] = &params->rgvarg[n];
        slotSource[target] = n;
    }
    for (UINT p = 0; p < count; ++p)
        if (slots[p] == nullptr && p < UINT(count - m->optionalCount)) return DISP_E_BADPARAMCOUNT;

    CallArgs call;
    for (UINT p = 0; p < count; ++p) {
        HRESULT hr = PrepareArg(*m, int(p), slots[p], call);
        if (FAILED(hr)) {
            if (argErr != nullptr) *argErr = slotSource[p];
            return hr;
        }
    }

    VARIANT scratch;
    VariantInit(&scratch);
    VARIANT* out = result != nullptr ? result : &scratch;
    if (m->result != VT_EMPTY) VariantClear(out);
    if (m->result == VT_RECORD) {
        // The method fills a record made from its library's description.
        IRecordInfo* record = nullptr;
        if (m->resultRecord == nullptr || FAILED(LoadedRecordInfo(*m->resultRecord, &record))) return DISP_E_BADVARTYPE;
        out->pvRecord = record->RecordCreate();
        if (out->pvRecord == nullptr) {
            record->Release();
            return E_OUTOFMEMORY;
        }
        out->pRecInfo = record;
        out->vt = VT_RECORD;
    }
    HRESULT hr;
    try {
        hr = m->thunk(object, call.values, out);
    } catch (...) {
        hr = E_UNEXPECTED;  // nothing is thrown across the interface
    }
    VariantClear(&scratch);
    if (FAILED(hr)) {
        if (m->result == VT_RECORD) VariantClear(out);
        if (excepInfo == nullptr) return hr;
        FillException(excepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    return S_OK;
}

}  // namespace qm
