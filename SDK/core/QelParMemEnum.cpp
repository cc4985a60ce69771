/*
 * Fills an enumeration set from a table of value and text pairs and takes the starting value from
 * the table's end.
 */
#include "SDK/core/QelParMemEnum.h"

#include "platform/base/CodePage.h"

CQelParMemEnum::CQelParMemEnum(IDispatch* owner, const QelParamInfo& info, const QelEnumItem* table)
    : CQelParamMember(owner, info, CComVariant(), nullptr, Limitation::Enumeration) {
    if (table == nullptr) return;
    CComPtr<IQelEnumerationSet> set;
    if (SUCCEEDED(CoCreateInstance(CLSID_QelEnumerationSet, nullptr, kQelParam2ClassContext, IID_IQelEnumerationSet,
                                   reinterpret_cast<void**>(&set)))) {
        AttachEnumerationSet(set);
    }
    const QelEnumItem* item = table;
    // The loop runs to the null text even without a set, because item must end on the terminator,
    // whose Value is the default cached below.
    for (; item->Text != nullptr; ++item) {
        if (set == nullptr) continue;
        CComVariant value(int(item->Value));
        CComBSTR text(qm::ToUtf16(item->Text).c_str());
        set->Add(value, text);  // a refused pair is simply missing
    }
    SetCachedValue(CComVariant(int(item->Value)));
}
