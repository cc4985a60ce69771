#pragma once
// How a client test reaches an SDK object's parameter objects: the object
// behind a VARIANT property, and its value.
#include <gtest/gtest.h>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"

namespace qm::test {

// The parameter object behind a VARIANT property.
inline CComPtr<IQelParameter> Parameter(const CComVariant& property) {
    CComPtr<IQelParameter> parameter;
    EXPECT_EQ(property.vt, VT_DISPATCH);
    if (property.vt == VT_DISPATCH)
        property.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&parameter));
    return parameter;
}
template <class I, class B>
CComPtr<IQelParameter> Parameter(I* object, HRESULT (STDMETHODCALLTYPE B::*getter)(VARIANT*)) {
    CComVariant property;
    EXPECT_EQ((object->*getter)(&property), S_OK);
    return Parameter(property);
}

inline CComVariant Read(IQelParameter* parameter) {
    CComVariant value;
    EXPECT_EQ(parameter->get_Value(&value), S_OK);
    return value;
}
inline double ReadNumber(IQelParameter* parameter) {
    CComVariant value = Read(parameter);
    EXPECT_EQ(VariantChangeType(&value, &value, 0, VT_R8), S_OK);
    return value.dblVal;
}

}  // namespace qm::test
