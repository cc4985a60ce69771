#pragma once
// What a nosepiece objective and a database objective share on top of their
// element template: the optical data read from and written to the
// controller as the objective code text (through the element's name read
// and write with the code-text letters), the record and the one-line
// description. The held record is a cache of the last read.
//
// Hooks of T:
//   HRESULT RefreshData(bool write);   // reads the objective data into the held record
//   bool IsAutofocusObjective();       // a nosepiece objective on the autofocus controller
//   HRESULT ReadAfMagnification(double&), WriteAfMagnification(double), AfDescription(BSTR*)
#include <mutex>

#include "SDK/core/CodeText.h"
#include "SDK/core/ObjectiveCodeText.h"

namespace qm::sdk {

// "%15s %3lgx %5.2lg / %5.3lg %10s %c" of the model text (without its first
// four characters), the fields, the type text and the DIC prism letter.
std::string ObjectiveDescription(const std::string& modelText, const ObjectiveFields& fields,
                                 const std::string& typeText);

}  // namespace qm::sdk

template <class T, class Element>
class IObjectiveImpl : public Element {
public:
    HRESULT STDMETHODCALLTYPE get_Description(BSTR* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        if (Self()->IsAutofocusObjective()) return Self()->AfDescription(pVal);
        HRESULT hr = Self()->RefreshData(false);
        if (FAILED(hr)) return hr;
        return FormatDescription(pVal);
    }
    HRESULT STDMETHODCALLTYPE get_Magnification(double* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        if (Self()->IsAutofocusObjective()) return Self()->ReadAfMagnification(*pVal);
        return Field(pVal, &ObjectiveFields::magnification);
    }
    HRESULT STDMETHODCALLTYPE get_NumericalAperture(double* pVal) override {
        return Field(pVal, &ObjectiveFields::numericalAperture);
    }
    HRESULT STDMETHODCALLTYPE get_WorkingDistance(double* pVal) override {
        return Field(pVal, &ObjectiveFields::workingDistance);
    }
    HRESULT STDMETHODCALLTYPE get_ObjectiveType(LONG* pVal) override { return Field(pVal, &ObjectiveFields::type); }
    HRESULT STDMETHODCALLTYPE get_ObjectiveModel(LONG* pVal) override { return Field(pVal, &ObjectiveFields::model); }
    HRESULT STDMETHODCALLTYPE get_CondenserType(LONG* pVal) override {
        return Field(pVal, &ObjectiveFields::condenserType);
    }
    HRESULT STDMETHODCALLTYPE get_DICPrismPosition(LONG* pVal) override {
        return Field(pVal, &ObjectiveFields::dicPrismPosition);
    }

    HRESULT STDMETHODCALLTYPE get_ObjectiveData(::ObjectiveData* pVal) override {
        if (pVal == nullptr) return E_POINTER;
        if (Self()->IsAutofocusObjective()) {
            *pVal = {};
            return Self()->ReadAfMagnification(pVal->Magnification);
        }
        ObjectiveFields fields;
        HRESULT hr = ReadObjectiveData(fields);
        if (FAILED(hr)) return hr;
        *pVal = {};
        pVal->ObjectiveModel = fields.model;
        pVal->ObjectiveType = fields.type;
        pVal->Magnification = fields.magnification;
        pVal->WorkingDistance = fields.workingDistance;
        pVal->NumericalAperture = fields.numericalAperture;
        pVal->CondenserType = fields.condenserType;
        pVal->DICPrismPosition = fields.dicPrismPosition;
        FormatDescription(&pVal->Description);
        return this->ReportError(S_OK, "");
    }
    HRESULT STDMETHODCALLTYPE put_ObjectiveData(::ObjectiveData* newVal) override {
        if (newVal == nullptr) return E_POINTER;
        if (Self()->IsAutofocusObjective()) return Self()->WriteAfMagnification(newVal->Magnification);
        return WriteObjectiveData({newVal->ObjectiveModel, newVal->ObjectiveType, newVal->Magnification,
                                   newVal->WorkingDistance, newVal->NumericalAperture, newVal->CondenserType,
                                   newVal->DICPrismPosition});
    }
    HRESULT STDMETHODCALLTYPE SetObjectiveData(LONG model, LONG type, double magnification, double distance,
                                               double aperture, LONG condenser, LONG dic) override {
        if (Self()->IsAutofocusObjective()) return Self()->WriteAfMagnification(magnification);
        return WriteObjectiveData({model, type, magnification, distance, aperture, condenser, dic});
    }

    // The held record after the last successful read.
    ObjectiveFields HeldData() {
        std::lock_guard lock(m_heldMutex);
        return m_held;
    }

    // Whether a text that is no objective code text reads as an empty record
    // (a class that always reads the same code: the controller holds no
    // optical data for it) rather than as a bad response.
    static constexpr bool kNoCodeTextIsNoData = false;

    // Reads the code text and decodes it into `fields` and the held record.
    // A text that is no objective code text is a bad response: the data of
    // whatever was read before is not handed out as this objective's.
    HRESULT ReadObjectiveData(ObjectiveFields& fields) {
        if (!qm::sdk::IsNameCapable(this->ControllerType())) return this->ReportError(E_NOTIMPL, "");
        std::string text;
        bool got = false;
        HRESULT hr = this->ReadName(true, text, got);
        if (FAILED(hr)) return hr;
        auto decoded = DecodeObjectiveCode(text);
        if (!decoded && T::kNoCodeTextIsNoData) decoded = ObjectiveFields{};
        if (!decoded) return this->ReportError(ORVEKQM_ERROR_BADRESPONSE, "");
        fields = *decoded;
        std::lock_guard lock(m_heldMutex);
        m_held = fields;
        return S_OK;
    }

protected:
    IObjectiveImpl() = default;
    ~IObjectiveImpl() = default;

    T* Self() { return static_cast<T*>(this); }

    // Custom entries only (the name write checks); a field that does not fit
    // the code text is refused before anything is sent.
    HRESULT WriteObjectiveData(const ObjectiveFields& fields) {
        if (!qm::sdk::IsNameCapable(this->ControllerType())) return E_NOTIMPL;
        auto text = EncodeObjectiveCode(fields);
        if (!text) return this->ReportError(ORVEKQM_ERROR_INVALIDARG, "");
        return this->WriteName(*text, true);
    }

    // The description of the held record from the model and type tables.
    HRESULT FormatDescription(BSTR* pVal) {
        if (pVal == nullptr) return this->ReportError(E_POINTER, "");
        CComPtr<IDevice> device = this->Device();
        if (!device) return this->ReportError(ORVEKQM_ERROR_NODEVICE, "");
        const ObjectiveFields fields = HeldData();
        std::string model, type;
        HRESULT hr = qm::sdk::ReadDeviceString(device, qm::Format("rORR%c", IndexToCodeChar(fields.model)), nullptr,
                                               model);
        if (SUCCEEDED(hr))
            hr = qm::sdk::ReadDeviceString(device, qm::Format("rOSR%c", IndexToCodeChar(fields.type)), nullptr, type);
        if (SUCCEEDED(hr) && model.size() >= 4)
            *pVal = SysAllocString(qm::ToUtf16(qm::sdk::ObjectiveDescription(model, fields, type)).c_str());
        return hr;
    }

private:
    template <class V, class F>
    HRESULT Field(V* pVal, F ObjectiveFields::*field) {
        if (pVal == nullptr) return E_POINTER;
        if (Self()->IsAutofocusObjective()) return E_NOTIMPL;
        *pVal = 0;
        HRESULT hr = Self()->RefreshData(false);
        if (FAILED(hr)) return hr;
        *pVal = static_cast<V>(HeldData().*field);
        return this->ReportError(S_OK, "");
    }

    std::mutex m_heldMutex;
    ObjectiveFields m_held;
};
