#pragma once
// A turret element: the objective or filter block at one position of its
// turret (1-based, given by the collection that embeds it), with the code of
// the element mounted there. Custom turret codes are 9 to 17.
#include <atomic>

#include "SDK/accessories/ElementBaseImpl.h"

template <class T, class I, const IID* piid, char letter>
class IElementImpl : public IElementBaseImpl<T, I, piid, letter, qm::turret::kFirstCustomTurretCode> {
public:
    // Given by the collection before the item is used.
    void SetItemIndex(int index) {
        m_lPosition = index + 1;
        m_lCode = index + 1;
    }
    LONG PositionValue() const { return m_lPosition; }

    // --- _IElement -----------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Position(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = m_lPosition;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Data(ElementData* pVal) override {
        return this->ReadData(pVal);
    }
    // The code of the element at this position ("r<letter>IR<position>").
    HRESULT STDMETHODCALLTYPE get_Code(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = -1;
        HRESULT hr = this->Self()->CheckDeviceLink();
        if (FAILED(hr)) return this->ReportError(hr, "");
        if (!qm::sdk::IsNameCapable(this->ControllerType())) {
            *pVal = m_lPosition;
            return this->ReportError(S_OK, "");
        }
        const LONG position = m_lPosition;
        const LONG simulated =
            letter == 'O' && position >= 1 && position <= 5 ? qm::sdk::simulated::ObjectiveCode(position) : m_lCode.load();
        std::string reply;
        hr = qm::sdk::ReadDeviceString(this->Device(), qm::Format("r%cIR%d", letter, int(position)),
                                       qm::Format("%d:%03d", int(position), int(simulated)).c_str(), reply);
        if (SUCCEEDED(hr))
            if (auto code = qm::turret::ElementCodeOfReply(reply)) *pVal = *code;
        return this->ReportError(hr, "");
    }
    // Mounts the element of that code at this position.
    HRESULT STDMETHODCALLTYPE put_Code(LONG newVal) override {
        if (!qm::sdk::IsNameCapable(this->ControllerType())) return E_NOTIMPL;
        if (newVal < 0 || newVal > qm::turret::kLargestCode) return this->ReportError(ORVEKQM_ERROR_BADCODE, "");
        HRESULT hr = this->Self()->CheckDeviceLink();
        if (FAILED(hr)) return this->ReportError(hr, "");
        m_lCode = newVal;
        return this->ReportError(MountAt(this->Device(), m_lPosition, newVal), "");
    }

protected:
    IElementImpl() = default;
    ~IElementImpl() = default;

    // "c<letter>SA" with the position, "c<letter>IS%03d" with the code, and
    // on controller types 4 to 7 the objective's commit "cDEC0:10".
    HRESULT MountAt(IDevice* device, LONG position, LONG code) {
        CComBSTR select(qm::Format("c%cSA", letter).c_str());
        HRESULT hr = device->SendLongData(nullptr, select, position);
        if (FAILED(hr)) return hr;
        if (letter == 'O' && position >= 1 && position <= 5) qm::sdk::simulated::SelectObjectivePosition(position);
        hr = qm::sdk::SendDeviceString(device, qm::Format("c%cIS%03d", letter, int(code)));
        if (FAILED(hr)) return hr;
        if (letter == 'O') qm::sdk::simulated::SetSelectedObjectiveCode(code);
        const LONG type = this->ControllerType();
        if (letter == 'O' && type >= 4 && type <= 7) hr = qm::sdk::SendDeviceString(device, "cDEC0:10");
        return hr;
    }

    std::atomic<LONG> m_lPosition{0};
    std::atomic<LONG> m_lCode{1};
};
