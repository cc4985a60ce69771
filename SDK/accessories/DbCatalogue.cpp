/*
 * Answers the Name reads of the catalogue entries. Model and type entries share one path: the
 * index goes into a device command, part of the reply becomes the name, and it is kept under
 * m_nameMutex until put__Device clears it. The DIC entries need only their index.
 */
#include "SDK/accessories/DbCatalogue.h"

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/core/CodeText.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

template <class T, class I, const IID* piid>
HRESULT IDbCatalogueEntryImpl<T, I, piid>::CachedName(const char* format, std::size_t from, std::size_t minimum,
                                                      BSTR* pVal) {
    if (pVal == nullptr) return this->ReportError(E_POINTER, "");
    CComPtr<IDevice> device = this->Device();
    if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
    std::string name;
    {
        std::lock_guard lock(m_nameMutex);
        name = m_strName;
    }
    HRESULT hr = S_OK;
    if (name.empty()) {
        std::string reply;
        hr = qm::sdk::ReadDeviceString(device, qm::Format(format, IndexToCodeChar(m_lIndex)), nullptr, reply);
        if (SUCCEEDED(hr) && reply.size() > minimum) {
            // The minimum must be at least from - 1, or substr throws. With 4 and 3, a reply
            // "001:ABC" gives "ABC", while "001:" gives an empty name, which the next call reads
            // again.
            name = reply.substr(from);
            std::lock_guard lock(m_nameMutex);
            m_strName = name;
        }
    }
    if (SUCCEEDED(hr)) *pVal = SysAllocString(qm::ToUtf16(name).c_str());
    return this->ReportError(hr, "");
}

// The model table's entries carry their index ("%03d:"); the type table's do not.
HRESULT CDbObjectiveModel::get_Name(BSTR* pVal) { return CachedName("rORR%c", 4, 3, pVal); }
HRESULT CDbObjectiveType::get_Name(BSTR* pVal) { return CachedName("rOSR%c", 0, 0, pVal); }

HRESULT CDbObjectiveDic::get_Name(BSTR* pVal) {
    if (pVal == nullptr) return ReportError(E_POINTER, "");
    // One read of the atomic, so both comparisons see the same index.
    const LONG index = m_lIndex;
    *pVal = SysAllocString(index == 1 ? u"A" : index == 2 ? u"B" : u"");
    return S_OK;
}
