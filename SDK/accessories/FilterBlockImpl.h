#pragma once
// What a cassette's filter block and a database filter block share on top of
// their element template: the block's record, its composition of excitation
// filter, dichroic mirror and barrier filter, its filter type and the codes
// of its parts. Compositions of custom blocks (database codes 241 to 249)
// may be written.
//
// Hooks of T:
//   LONG CompositionCode(); LONG CompositionPosition();  // how the block is read: by code or by position
//   HRESULT PutFilterBlockData(::FilterBlockData*);
#include "SDK/accessories/FilterBlockProtocol.h"
#include "SDK/accessories/FilterBlockReads.h"

template <class T, class Element>
class IFilterBlockImpl : public Element {
public:
    HRESULT STDMETHODCALLTYPE get_FilterBlockData(::FilterBlockData* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        HRESULT hr = this->Self()->get_Data(&pVal->Element);
        if (FAILED(hr)) return hr;
        return this->ReportError(GetComposition(&pVal->Composition), "");
    }
    HRESULT STDMETHODCALLTYPE put_FilterBlockData(::FilterBlockData* newVal) override {
        if (newVal == nullptr) return E_POINTER;
        return this->Self()->PutFilterBlockData(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Composition(CompositionData* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        return this->ReportError(GetComposition(pVal), "");
    }
    HRESULT STDMETHODCALLTYPE put_Composition(CompositionData* newVal) override {
        if (newVal == nullptr) return E_POINTER;
        return this->ReportError(SetComposition(*newVal), "");
    }
    HRESULT STDMETHODCALLTYPE get_FilterType(EnumFilterType* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        return this->ReportError(qm::filters::GetFilterType(this->Device(), this->Self()->CompositionCode(),
                                                            this->Self()->CompositionPosition(), *pVal),
                                 "");
    }
    HRESULT STDMETHODCALLTYPE get_ExcitationFilterCode(LONG* pVal) override { return PartCode(ExcitationFilter, pVal); }
    HRESULT STDMETHODCALLTYPE put_ExcitationFilterCode(LONG newVal) override { return SetPart(ExcitationFilter, newVal); }
    HRESULT STDMETHODCALLTYPE get_DichroicMirrorCode(LONG* pVal) override { return PartCode(DichroicMirror, pVal); }
    HRESULT STDMETHODCALLTYPE put_DichroicMirrorCode(LONG newVal) override { return SetPart(DichroicMirror, newVal); }
    HRESULT STDMETHODCALLTYPE get_BarrierFilterCode(LONG* pVal) override { return PartCode(BarrierFilter, pVal); }
    HRESULT STDMETHODCALLTYPE put_BarrierFilterCode(LONG newVal) override { return SetPart(BarrierFilter, newVal); }

protected:
    IFilterBlockImpl() = default;
    ~IFilterBlockImpl() = default;

    HRESULT GetComposition(CompositionData* composition) {
        return qm::filters::ReadComposition(this->Device(), this->Self()->CompositionCode(),
                                            this->Self()->CompositionPosition(), *composition);
    }

    // The excitation part first; the other two only when it was taken, and
    // their results are not reported.
    HRESULT SetComposition(const CompositionData& composition) {
        const LONG code = CustomDbCode();
        if (code == 0) return ORVEKQM_ERROR_NOTCUSTOM;
        CComPtr<IDevice> device = this->Device();
        HRESULT hr = qm::filters::SetCompositionPart(device, ExcitationFilter, code, composition.ExcitationFilterCode);
        if (SUCCEEDED(hr)) {
            qm::filters::SetCompositionPart(device, DichroicMirror, code, composition.DichroicMirrorCode);
            qm::filters::SetCompositionPart(device, BarrierFilter, code, composition.BarrierFilterCode);
        }
        return hr;
    }

private:
    HRESULT PartCode(EnumFilterType part, LONG* pVal) {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        *pVal = -1;
        CompositionData composition{};
        HRESULT hr = GetComposition(&composition);
        if (FAILED(hr)) return this->ReportError(hr, "");
        *pVal = part == ExcitationFilter ? composition.ExcitationFilterCode
                : part == BarrierFilter  ? composition.BarrierFilterCode
                                         : composition.DichroicMirrorCode;
        return this->ReportError(S_OK, "");
    }
    HRESULT SetPart(EnumFilterType part, LONG value) {
        return this->ReportError(qm::filters::SetCompositionPart(this->Device(), part, CustomDbCode(), value), "");
    }
    // The database code of the block's custom slot, 0 for a factory block.
    LONG CustomDbCode() {
        LONG code = -1;
        this->Self()->get_Code(&code);
        const LONG slot = this->CustomSlot(code);
        return slot != 0 ? qm::turret::kFirstCustomDbCode + slot - 1 : 0;
    }
};
