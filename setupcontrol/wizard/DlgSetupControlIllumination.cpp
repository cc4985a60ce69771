// The Control page's illumination group: which lamp controls follow the
// microscope, the brightness ranges, and the epi aperture stop opened.
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/ControlPageIds.h"
#include "setupcontrol/wizard/DlgSetupControl.h"
#include "setupcontrol/wizard/InterlockAccess.h"
#include "setupcontrol/wizard/PageControls.h"

using interlock::Reach;
using interlock::ReachOrReport;

namespace {

constexpr int kIlluminationItems[] = {IDC_CT_CHECK_EPI, IDC_CT_SLIDER_EPI, IDC_CT_CHECK_SHUTTER,
                                      IDC_CT_ND,        IDC_CT_CHECK_DIA,  IDC_CT_SLIDER_DIA,
                                      IDC_CT_EPI_MAX,   IDC_CT_EPI_MIN,    IDC_CT_DIA_MAX,
                                      IDC_CT_DIA_MIN,   IDC_CT_ND_LABEL,   IDC_CT_ILLUMINATION_GROUP};

// A VARIANT property read as a 32-bit integer.
template <class I>
HRESULT ReadInt(I* object, HRESULT (STDMETHODCALLTYPE I::*getter)(VARIANT*), int& number) {
    CComVariant value;
    HRESULT hr = (object->*getter)(&value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_I4);
    if (SUCCEEDED(hr)) number = static_cast<int>(value.lVal);
    return hr;
}

// Only a mounted test that reads 1 counts; a failed one reads as not mounted.
template <class I>
bool Mounted(I* accessory) {
    int mounted = 0;
    return SUCCEEDED(ReadInt<IScopeAccessory>(accessory, &IScopeAccessory::get_IsMounted, mounted)) && mounted == 1;
}

// Binds `control` to the parameter object behind the accessory's property
// and lets it write the user's changes at once.
template <class Control, class I, class B>
HRESULT Bind(Control& control, I* accessory, HRESULT (STDMETHODCALLTYPE B::*getter)(VARIANT*)) {
    CComVariant property;
    HRESULT hr = (static_cast<B*>(accessory)->*getter)(&property);
    if (FAILED(hr)) return hr;
    IUnknown* object = property.vt == VT_DISPATCH ? static_cast<IUnknown*>(property.pdispVal)
                       : property.vt == VT_UNKNOWN ? property.punkVal
                                                   : nullptr;
    hr = control.SetParameter(object);
    if (FAILED(hr)) return hr;
    control.SetAutoApply(TRUE);
    return S_OK;
}

// A lamp's range labels, in its units; empty without a value per unit.
template <class Lamp>
HRESULT ShowRange(CWnd* page, Lamp* lamp, int upperId, int lowerId) {
    int perUnit = 0;
    int upper = 0;
    int lower = 0;
    HRESULT hr = ReadInt<IScopeAccessory>(lamp, &IScopeAccessory::get_ValuePerUnit, perUnit);
    if (SUCCEEDED(hr)) hr = ReadInt<IScopeAccessory>(lamp, &IScopeAccessory::get_UpperLimit, upper);
    if (SUCCEEDED(hr)) hr = ReadInt<IScopeAccessory>(lamp, &IScopeAccessory::get_LowerLimit, lower);
    if (FAILED(hr)) return hr;
    if (perUnit <= 0) {
        SetItemText(page, upperId, u"");
        SetItemText(page, lowerId, u"");
        return S_OK;
    }
    const int decimals = theApp.m_Util.DecimalsForScale(perUnit);
    SetItemText(page, upperId, FormatFixed(static_cast<double>(upper) / perUnit, decimals));
    SetItemText(page, lowerId, FormatFixed(static_cast<double>(lower) / perUnit, decimals));
    return S_OK;
}

// A mounted lamp's on switch and brightness bound and its range shown.
template <class Lamp>
HRESULT BindLamp(CWnd* page, Lamp* lamp, CParamCheckBox& check, CParamSlider& slider, int upperId, int lowerId) {
    HRESULT hr = Bind(check, lamp, &IVolumeAccessory2::get_IsOn);
    if (SUCCEEDED(hr)) hr = Bind(slider, lamp, &IScopeAccessory::get_Value);
    if (SUCCEEDED(hr)) hr = ShowRange(page, lamp, upperId, lowerId);
    return hr;
}

}  // namespace

void CDlgSetupControl::DisableIllumination() {
    for (int id : kIlluminationItems) EnableItem(this, id, FALSE);
}

void CDlgSetupControl::RefreshIllumination() {
    const int type = theApp.m_InfoData.m_nControllerType;
    if (type == 3 || type == 4 || interlock::Record().interlock.bLampMode != 1) {
        DisableIllumination();
        return;
    }
    // Any failure to read or bind ends here: the group is then disabled as a whole.
    auto fail = [this](HRESULT hr) {
        DisableIllumination();
        SendError(IDS_RECEIVE_ERROR, hr);
    };

    CComPtr<IPresets> presets = m_presets;
    if (presets == nullptr) Reach(&IOrvekQm::get_Presets, presets);
    int mode = -1;
    if (presets != nullptr) {
        const HRESULT hr = ReadInt<IPresets1>(presets.p, &IPresets1::get_EpiDiaLampMode, mode);
        if (FAILED(hr)) return fail(hr);
    }
    const bool epiUsed = mode != -1 && mode != 0 && mode != 2;
    const bool diaUsed = mode != -1 && mode != 0 && mode != 1;

    m_checkEpi.Unbind();
    m_sliderEpi.Unbind();
    m_checkShutter.Unbind();
    m_comboNd.Unbind();
    m_checkDia.Unbind();
    m_sliderDia.Unbind();
    for (int id : {IDC_CT_CHECK_EPI, IDC_CT_CHECK_SHUTTER, IDC_CT_CHECK_DIA}) CheckDlgButton(id, BST_UNCHECKED);
    for (int id : {IDC_CT_CHECK_EPI, IDC_CT_SLIDER_EPI, IDC_CT_CHECK_SHUTTER, IDC_CT_ND, IDC_CT_CHECK_DIA,
                   IDC_CT_SLIDER_DIA})
        EnableItem(this, id, FALSE);
    SetItemText(this, IDC_CT_EPI_MAX, u"");
    SetItemText(this, IDC_CT_EPI_MIN, u"");

    HRESULT hr = S_OK;
    if (epiUsed) {
        CComPtr<IEpiLamp> lamp;
        if (ReachOrReport(*this, &IOrvekQm1::get_EpiLamp, lamp) && Mounted(lamp.p) &&
            FAILED(hr = BindLamp(this, lamp.p, m_checkEpi, m_sliderEpi, IDC_CT_EPI_MAX, IDC_CT_EPI_MIN)))
            return fail(hr);
        CComPtr<IEpiShutter> shutter;
        if (ReachOrReport(*this, &IOrvekQm1::get_EpiShutter, shutter) && Mounted(shutter.p) &&
            FAILED(hr = Bind(m_checkShutter, shutter.p, &IShutterAccessory::get_IsOpened)))
            return fail(hr);
        CComPtr<INDFilter> filter;
        if (ReachOrReport(*this, &IOrvekQm1::get_NDFilter, filter) && Mounted(filter.p) &&
            FAILED(hr = Bind(m_comboNd, filter.p, &INDFilter::get_Position)))
            return fail(hr);
    }

    // Opened fully whether the EPI part is used or not; a failure here is
    // not the user's concern.
    CComPtr<IEpiApertureStop> stop;
    if (ReachOrReport(*this, &IOrvekQm1::get_EpiApertureStop, stop) && Mounted(stop.p)) {
        int upper = 0;
        if (SUCCEEDED(ReadInt<IScopeAccessory>(stop.p, &IScopeAccessory::get_UpperLimit, upper))) {
            CComVariant value(static_cast<LONG>(upper));
            stop->put_Value(value);
        }
    }

    if (diaUsed) {
        CComPtr<IDiaLamp> lamp;
        if (ReachOrReport(*this, &IOrvekQm1::get_DiaLamp, lamp) && Mounted(lamp.p) &&
            FAILED(hr = BindLamp(this, lamp.p, m_checkDia, m_sliderDia, IDC_CT_DIA_MAX, IDC_CT_DIA_MIN)))
            return fail(hr);
    }
}
