/*
 * Reads and writes the data of one objective. Objectives known by code go through RefreshData,
 * which checks controller type and code before the shared base reads the record; on the autofocus
 * controller the magnification alone is exchanged, by position.
 */
#include "SDK/accessories/Objective.h"

#include <cstdlib>

HRESULT CObjective::CheckDeviceLink() {
    if (!Device()) return ORVEKQM_ERROR_NODEVICE;
    ReadControllerType();
    return S_OK;
}

HRESULT CObjective::RefreshData(bool write) {
    CheckDeviceLink();
    // The type checked here was just read again by CheckDeviceLink, so that call has to come
    // first.
    if (!qm::sdk::IsNameCapable(ControllerType())) return ReportError(E_NOTIMPL, "");
    LONG code = -1;
    HRESULT hr = get_Code(&code);
    if (FAILED(hr)) return hr;
    if (code <= 0) return ReportError(ORVEKQM_ERROR_NOTMOUNTED, "");
    // Only a write needs a custom slot; built-in codes can still be read.
    if (write && CustomSlot(code) == 0) return ReportError(ORVEKQM_ERROR_NOTCUSTOM, "");
    ObjectiveFields fields;
    return ReadObjectiveData(fields);
}

HRESULT CObjective::ReadAfMagnification(double& magnification) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    const double current = m_dAfMagnification;
    const std::string prefill = qm::Format("%.1lf,%.1lf,%.1lf,%.1lf,%.1lf", current, current, current, current, current);
    std::string reply;
    HRESULT hr = qm::sdk::ReadDeviceString(device, "rMGR", prefill.c_str(), reply);
    if (SUCCEEDED(hr)) {
        // The field of this position: the text after the (position - 1)-th comma.
        std::size_t at = 0;
        // For position 3 and "5.0,10.0,20.0" the start moves from 0 to 4 to 9, giving 20.0. Too
        // few commas give 0.0.
        for (LONG i = 1; i < PositionValue() && at != std::string::npos; ++i) {
            at = reply.find(',', at);
            if (at != std::string::npos) ++at;
        }
        magnification = at != std::string::npos ? std::strtod(reply.c_str() + at, nullptr) : 0.0;
    }
    return hr;
}

HRESULT CObjective::WriteAfMagnification(double magnification) {
    CComPtr<IDevice> device = Device();
    if (!device) return ReportError(ORVEKQM_ERROR_NODEVICE, "");
    if (SUCCEEDED(qm::sdk::SendDeviceString(device, qm::Format("cMGB%d,%.1lf", int(PositionValue()), magnification))))
        m_dAfMagnification = magnification;
    return S_OK;
}

HRESULT CObjective::AfDescription(BSTR* pVal) {
    double magnification = 0.0;
    HRESULT hr = ReadAfMagnification(magnification);
    if (FAILED(hr)) return hr;
    *pVal = SysAllocString(
        qm::ToUtf16(qm::Format("---------------%4.1lfx ----- / ----- ---------- -", magnification)).c_str());
    return S_OK;
}
