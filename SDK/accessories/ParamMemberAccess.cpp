/*
 * Reads a parameter member's cached VARIANT as a plain number and stores new ones; both store
 * functions go through Store, so the cache is written before any ValueChanged event fires.
 */
#include "SDK/accessories/ParamMemberAccess.h"

namespace qm::sdk {
namespace {

template <class T>
T CachedAs(const CQelParamMember& member, VARTYPE type) {
    // Works on a copy, so converting in place leaves the member's own cached type alone; a cached
    // text "12" read as VT_I4 gives 12.
    CComVariant value = member.CachedValue();
    if (value.vt != type && FAILED(VariantChangeType(&value, &value, 0, type))) return T{};
    if constexpr (std::is_same_v<T, double>) return value.dblVal;
    else return value.lVal;
}

void Store(CQelParamMember& member, const CComVariant& value, bool fire) {
    member.SetCachedValue(value);
    if (fire) member.Fire_ValueChanged();
}

}  // namespace

HRESULT MemberAsVariant(CQelParamMember& member, VARIANT* pVal) {
    // Old contents of pVal are overwritten without being cleared, so it must not own anything yet.
    if (pVal == nullptr) return E_POINTER;
    IDispatch* dispatch = nullptr;
    HRESULT hr = member.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    pVal->vt = VT_DISPATCH;
    pVal->pdispVal = dispatch;
    return hr;
}

LONG CachedLong(const CQelParamMember& member) { return CachedAs<LONG>(member, VT_I4); }
double CachedDouble(const CQelParamMember& member) { return CachedAs<double>(member, VT_R8); }

void StoreLong(CQelParamMember& member, LONG value, bool fire) { Store(member, CComVariant(int(value)), fire); }

void StoreDouble(CQelParamMember& member, double value, bool fire) { Store(member, CComVariant(value), fire); }

}  // namespace qm::sdk
