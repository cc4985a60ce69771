#pragma once
// Enumeration members: the value is one of a list of VT_I4 values, each with
// its display text, kept in an enumeration set of the parameter component.
// Built from a descriptor and a QelEnumItem table whose last item (null
// text) gives the default value.
#include "SDK/core/QelParamMember.h"

class CQelParMemEnum : public CQelParamMember {
public:
    // Without a table the member has no set and an empty value. When the set
    // cannot be created the member keeps the default value without a set.
    CQelParMemEnum(IDispatch* owner, const QelParamInfo& info, const QelEnumItem* table);
};

// The same for one enumeration E of the type library; only its class differs.
template <class E>
class CQelParMemTypedEnum : public CQelParMemEnum {
public:
    using Enumeration = E;
    using CQelParMemEnum::CQelParMemEnum;
};
