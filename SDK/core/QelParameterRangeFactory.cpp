/*
 * Maps a numeric VARTYPE to a newly allocated range policy for the matching C++ type and resets it
 * before handing it to the caller.
 */
#include "SDK/core/IQelParameterRange.h"
#include "SDK/core/QelParamImplRange.h"

IQelParameterRange* CreateQelParameterRange(VARTYPE vt) {
    IQelParameterRange* range = nullptr;
    switch (vt) {
    case VT_I1: range = new CQelParamImplRange<signed char, VT_I1>; break;
    case VT_I2: range = new CQelParamImplRange<SHORT, VT_I2>; break;
    case VT_I4: range = new CQelParamImplRange<LONG, VT_I4>; break;
    case VT_UI1: range = new CQelParamImplRange<BYTE, VT_UI1>; break;
    case VT_UI2: range = new CQelParamImplRange<USHORT, VT_UI2>; break;
    case VT_UI4: range = new CQelParamImplRange<ULONG, VT_UI4>; break;
    case VT_R4: range = new CQelParamImplRange<float, VT_R4>; break;
    case VT_R8: range = new CQelParamImplRange<double, VT_R8>; break;
    // Other types, such as VT_BSTR or VT_I8, yield null here, before Reset would dereference it.
    default: return nullptr;
    }
    range->Reset();
    return range;
}
