#pragma once
// The enumeration set: the value/text pairs of an enumeration parameter,
// numbered from 1 in the order they were added. A value matches an item when
// it converts to the item's type and equals it; texts match exactly.
#include <utility>
#include <vector>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/Atl.h"

class CQelEnumerationSet : public CComObjectRootEx<CComMultiThreadModel>,
                           public CComCoClass<CQelEnumerationSet, &CLSID_QelEnumerationSet>,
                           public IDispatchImpl<IQelEnumerationSet, &IID_IQelEnumerationSet, &LIBID_QelParam2Lib,
                                                kQelParam2LibMajor, kQelParam2LibMinor>,
                           public ISupportErrorInfoImpl<&IID_IQelEnumerationSet> {
public:
    DECLARE_CLASS_REGISTRATION(u"QelEnumerationSet Class", u"QelParam2.QelEnumerationSet.1",
                               u"QelParam2.QelEnumerationSet", u"Both", true, true, &LIBID_QelParam2Lib)

    BEGIN_COM_MAP(CQelEnumerationSet)
        COM_INTERFACE_ENTRY(IQelEnumerationSet)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    QM_MEMBERS_IQelEnumerationSet(QM_QELPARAM2_OVERRIDE_SLOT)

private:
    struct Pair {
        CComBSTR text;
        CComVariant value;
    };
    // The index of the item whose value `value` equals, or -1.
    int FindValue(const VARIANT& value) const;

    std::vector<Pair> m_items;  // under the object's lock
};
