#pragma once
// A database element: one entry of the controller's objective or filter
// database, known by its code (1 to 249, given by the collection: item i has
// code i). Custom database codes are 241 to 249. Its position is the turret
// position (1 to `positions`) that holds it, if any.
#include <atomic>

#include "SDK/accessories/ElementBaseImpl.h"

template <class T, class I, const IID* piid, char letter, LONG positions>
class IDbElementImpl : public IElementBaseImpl<T, I, piid, letter, qm::turret::kFirstCustomDbCode> {
public:
    static constexpr LONG kPositions = positions;

    void SetItemIndex(int index) { m_lCode = index + 1; }
    LONG CodeValue() const { return m_lCode; }

    // --- _IDbElement ----------------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_Code(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = m_lCode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Data(ElementData* pVal) override {
        return this->ReadData(pVal);
    }
    // Places the entry at the record's position, then renames a custom entry.
    HRESULT STDMETHODCALLTYPE put_Data(ElementData* newVal) override {
        if (newVal == nullptr) return E_POINTER;
        HRESULT hr = this->Self()->put_Position(newVal->ElementPosition);
        if (SUCCEEDED(hr) || qm::sdk::IsSdkCode(hr, ORVEKQM_ERROR_CONSTANT)) {
            LONG canModify = 0;
            hr = this->get_CanModify(&canModify);
            if (SUCCEEDED(hr) && canModify == 1) hr = this->Self()->put_Name(newVal->ElementName);
        }
        return this->ReportError(hr, "");
    }
    // The first turret position whose element code is this entry's; 0 when
    // none holds it.
    HRESULT STDMETHODCALLTYPE get_Position(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = -1;
        HRESULT hr = this->Self()->CheckDeviceLink();
        LONG found = 0;
        for (LONG i = 1; i <= positions && hr == S_OK && found == 0; ++i) {
            const LONG simulated = letter == 'O' && i <= 5 ? qm::sdk::simulated::ObjectiveCode(i) : i + 240;
            std::string reply;
            hr = qm::sdk::ReadDeviceString(this->Device(), qm::Format("r%cIR%d", letter, int(i)),
                                           qm::Format("%d:%03d", int(i), int(simulated)).c_str(), reply);
            if (SUCCEEDED(hr)) {
                hr = S_OK;
                auto code = qm::turret::ElementCodeOfReply(reply);
                if (code && *code == m_lCode) found = i;
            }
        }
        if (hr == S_OK) *pVal = found;
        return this->ReportError(hr, "");
    }
    HRESULT STDMETHODCALLTYPE put_Position(LONG newVal) override {
        HRESULT hr = this->Self()->CheckDeviceLink();
        if (FAILED(hr)) return this->ReportError(hr, "");
        if (newVal < 1 || newVal > positions) return this->ReportError(ORVEKQM_ERROR_BADPOSITION, "");
        CComPtr<IDevice> device = this->Device();
        CComBSTR select(qm::Format("c%cSA", letter).c_str());
        hr = device->SendLongData(nullptr, select, newVal);
        if (SUCCEEDED(hr)) {
            if (letter == 'O' && newVal <= 5) qm::sdk::simulated::SelectObjectivePosition(newVal);
            hr = qm::sdk::SendDeviceString(device, qm::Format("c%cIS%03d", letter, int(m_lCode.load())));
        }
        if (SUCCEEDED(hr) && letter == 'O') {
            qm::sdk::simulated::SetSelectedObjectiveCode(m_lCode);
            const LONG type = this->ControllerType();
            if (type >= 4 && type <= 7) hr = qm::sdk::SendDeviceString(device, "cDEC0:10");
        }
        return this->ReportError(hr, "");
    }

protected:
    IDbElementImpl() = default;
    ~IDbElementImpl() = default;

    std::atomic<LONG> m_lCode{0};
};
