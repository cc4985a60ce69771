#pragma once
// What every element (an objective or filter block on a turret, an entry of
// the controller's objective and filter database) shares: the element letter
// of its commands, CanModify, the name read and write with the custom-name
// tables the simulator answers from, the element's shorter link and
// CheckDeviceLink. The deeper templates give the code and the position.
//
// Hooks of T (CRTP; a member of T hides the default):
//   HRESULT CheckDeviceLink();   // NODEVICE without a device, else S_OK
#include <string>

#include "SDK/accessories/DeviceCalls.h"
#include "SDK/accessories/ScopeAccessoryImpl.h"
#include "SDK/accessories/SimulatedElements.h"
#include "SDK/accessories/TurretProtocol.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"

namespace qm::sdk {

// The controller types that know element names: all but the autofocus
// controller (and an unread type).
inline bool IsNameCapable(LONG controllerType) {
    return controllerType == 1 || controllerType == 2 || (controllerType >= 4 && controllerType <= 7);
}

// A name goes into one command line: a control character would end it or
// start another command.
inline bool HasControlCharacter(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

// Whether hr is that SDK code, under either base (a device object's 0xE00A...
// or an object's 0xE000... after its ReportError).
inline bool IsSdkCode(HRESULT hr, HRESULT code) {
    return (static_cast<DWORD>(hr) & 0xFFF0FFFFu) == (static_cast<DWORD>(code) & 0xFFF0FFFFu) &&
           (static_cast<DWORD>(hr) & 0xF0000000u) == 0xE0000000u;
}

}  // namespace qm::sdk

template <class T, class I, const IID* piid, char letter, LONG firstCustom>
class IElementBaseImpl : public IScopeAccessoryImpl<T, I, piid> {
public:
    static constexpr char kLetter = letter;
    static constexpr LONG kFirstCustomCode = firstCustom;

    // --- _IDeviceLink ------------------------------------------------------
    HRESULT STDMETHODCALLTYPE _OnStatusChanged(BSTR) override { return S_OK; }
    // The element's link: the device and its controller type; S_OK always.
    HRESULT STDMETHODCALLTYPE put__Device(IDevice* pDevice) override {
        if (this->LinkDevice(pDevice) == S_OK) this->ReadControllerType();
        return S_OK;
    }

    // --- _IElementBase -----------------------------------------------------
    HRESULT STDMETHODCALLTYPE get_CanModify(LONG* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        LONG code = -1;
        HRESULT hr = Self()->get_Code(&code);
        *pVal = CustomSlot(code) != 0 ? 1 : 0;
        return this->ReportError(hr, "");
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        *pVal = nullptr;
        if (!qm::sdk::IsNameCapable(this->ControllerType())) {
            *pVal = SysAllocString(u"");
            return S_OK;
        }
        std::string name;
        bool got = false;
        HRESULT hr = ReadName(false, name, got);
        if (SUCCEEDED(hr) && got) *pVal = SysAllocString(qm::ToUtf16(name).c_str());
        return hr;
    }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) override {
        return WriteName(newVal != nullptr ? qm::ToUtf8(newVal) : std::string(), false);
    }

    HRESULT CheckDeviceLink() { return this->Device() ? S_OK : ORVEKQM_ERROR_NODEVICE; }

    // The custom slot (1 to 9) of a code, 0 for a factory code. A database
    // element's custom codes are 241 to 249. A turret element's are 9 to 17,
    // and a turret position that holds a custom database entry (241 to 249)
    // holds that slot too: either way its name and data are the slot's.
    static LONG CustomSlot(LONG code) {
        using namespace qm::turret;
        if (IsCustomCode(code, kFirstCustomDbCode)) return code - kFirstCustomDbCode + 1;
        if (firstCustom != kFirstCustomDbCode && IsCustomCode(code, firstCustom)) return code - firstCustom + 1;
        return 0;
    }

protected:
    IElementBaseImpl() = default;
    ~IElementBaseImpl() = default;

    T* Self() { return static_cast<T*>(this); }

    // The element's record: its position, then its name.
    HRESULT ReadData(ElementData* pVal) {
        if (pVal == nullptr) return E_POINTER;
        HRESULT hr = Self()->get_Position(&pVal->ElementPosition);
        if (SUCCEEDED(hr)) {
            pVal->ElementName = nullptr;
            hr = Self()->get_Name(&pVal->ElementName);
        }
        return this->ReportError(hr, "");
    }

    // The name read ("r<letter><M|Q>R%03d"; the objective's code text with
    // `codeText`). `got` tells whether the reply carried a text. Returns
    // through ReportError, except the early failures of the code read and
    // the link check, which have reported already.
    HRESULT ReadName(bool codeText, std::string& text, bool& got) {
        got = false;
        LONG code = -1;
        HRESULT hr = Self()->get_Code(&code);
        if (FAILED(hr)) return hr;
        if (code < 0 || code > qm::turret::kLargestCode) return this->ReportError(ORVEKQM_ERROR_NOTMOUNTED, "");
        hr = Self()->CheckDeviceLink();
        if (FAILED(hr)) return this->ReportError(hr, "");
        // A custom element reads its slot's database entry, which is what
        // its name write wrote.
        if (const LONG slot = CustomSlot(code)) code = qm::turret::kFirstCustomDbCode + slot - 1;
        const bool textCached = qm::turret::IsCustomCode(code, qm::turret::kFirstCustomDbCode) &&
                                qm::sdk::simulated::HasCustomText(letter, codeText);
        const std::string prefill =
            textCached ? qm::Format("%03d:%s", int(code),
                                    qm::sdk::simulated::CustomText(letter, codeText, code - 240).c_str())
                       : qm::Format("%03d:Element%d", int(code), int(code));
        std::string reply;
        hr = qm::sdk::ReadDeviceString(this->Device(),
                                       qm::Format("r%c%cR%03d", letter, ReadLetter(codeText), int(code)),
                                       prefill.c_str(), reply);
        if (SUCCEEDED(hr) && reply.size() > 4) {
            text = reply.substr(4);
            got = true;
        }
        return this->ReportError(hr, "");
    }

    // The name write ("c<letter>N<S|U><slot>" with the text), custom entries
    // only; the simulator's table keeps what was written.
    HRESULT WriteName(const std::string& text, bool codeText) {
        if (!qm::sdk::IsNameCapable(this->ControllerType())) return E_NOTIMPL;
        LONG canModify = 0;
        HRESULT hr = get_CanModify(&canModify);
        if (FAILED(hr)) return hr;
        if (canModify == 0) return this->ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
        LONG code = -1;
        hr = Self()->get_Code(&code);
        if (FAILED(hr)) return hr;
        if (code < 1) return this->ReportError(ORVEKQM_ERROR_NOTMOUNTED, "");
        hr = Self()->CheckDeviceLink();
        if (FAILED(hr)) return this->ReportError(hr, "");
        if (qm::sdk::HasControlCharacter(text)) return this->ReportError(ORVEKQM_ERROR_INVALIDARG, "");
        const LONG slot = CustomSlot(code);
        hr = qm::sdk::SendDeviceString(this->Device(),
                                       qm::Format("c%cN%c%d", letter, WriteLetter(codeText), int(slot)) + text);
        if (SUCCEEDED(hr)) qm::sdk::simulated::StoreCustomText(letter, codeText, slot, text);
        return this->ReportError(hr, "");
    }

private:
    static char ReadLetter(bool codeText) { return letter == 'O' && !codeText ? 'Q' : 'M'; }
    static char WriteLetter(bool codeText) { return letter == 'O' && !codeText ? 'U' : 'S'; }
};
