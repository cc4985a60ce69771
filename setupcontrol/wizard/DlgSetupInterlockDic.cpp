// The Interlock page's DIC group: the prism's shift of the working cell,
// the scale under its slider, the calibration with its indicator.
#include <cmath>
#include <cstdlib>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/ComVariant.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgSetupInterlock.h"
#include "setupcontrol/wizard/InterlockAccess.h"
#include "setupcontrol/wizard/InterlockPageIds.h"

using interlock::PositionCount;
using interlock::Reach;
using interlock::Record;

namespace {

// The scale's candidate marks in thousandths, and their labels.
struct ScaleMark {
    int value;
    const WCHAR* text;
};
// The marks must stay in ascending order, because SetDicScale hands out the labels in this order
// and stops when they run out. Limits of -1000 and 1000 admit -1, -1/2, 0, 1/2 and 1, which use up
// all five labels.
constexpr ScaleMark kScaleMarks[] = {{-2500, u"-5/2"}, {-2000, u"-2"}, {-1500, u"-3/2"}, {-1000, u"-1"},
                                     {-500, u"-1/2"},  {0, u"0"},      {500, u"1/2"},    {1000, u"1"},
                                     {1500, u"3/2"},   {2000, u"2"}};
constexpr int kScaleLabels[] = {IDC_IL_SCALE1, IDC_IL_SCALE2, IDC_IL_SCALE3, IDC_IL_SCALE4, IDC_IL_SCALE5};

constexpr int kTypeDic = 5;  // UpdateCell's type number of the shift

// Limits of the phase difference as the block keeps them (thousandths);
// limits whose span an int cannot hold are no range.
constexpr double kLargestLimit = 1e9;

// A limit of the phase parameter in thousandths.
HRESULT LimitOf(IQelParameter* parameter, HRESULT (STDMETHODCALLTYPE IQelParameter::*get)(VARIANT*), int& out) {
    CComVariant value;
    HRESULT hr = (parameter->*get)(&value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_R8);
    if (FAILED(hr)) return hr;
    // Truncation goes toward zero, so a limit of 0.9996 becomes 999. The negated comparison below
    // also rejects NaN, and two limits under 1e9 in size are at most 2e9 apart, which an int still
    // holds.
    const double thousandths = std::trunc(value.dblVal * 1000);
    if (!(std::fabs(thousandths) < kLargestLimit)) return DISP_E_OVERFLOW;
    out = static_cast<int>(thousandths);
    return S_OK;
}

}  // namespace

// The shift can be edited under observation 3, or under a user entry whose lamp combination has
// optional mode 5 or 6. In other cases the group is disabled, the slider goes to zero and the
// prism is moved out of the path.
void CDlgSetupInterlock::UpdateDicGroup() {
    if (IsType4() || !Record().composeCurrent.bNosepiece || m_nObservation < 0) return;
    const int mode = SelectedOptionalMode();
    // m_bDicAvailable also holds the composition, the password and a usable range.
    const BOOL usable = m_bDicAvailable && Record().composeCurrent.bDic && theApp.m_bPasswordAccepted &&
                        (m_nObservation == 3 || (IsUserObservation() && (mode == 5 || mode == 6)));
    EnableItems(kInterlockDicItems, usable);
    if (!usable) SetDicScale(TRUE, TRUE);
}

HRESULT CDlgSetupInterlock::ReadPhase(IDICPrism* prism, double& value, UINT errorId) {
    CComVariant phase;
    HRESULT hr = prism->get_PhaseDifference(&phase);
    // The phase may arrive as an object rather than a number; ChangeType then fetches the object's
    // default value. The caller's variable is written only on success.
    if (SUCCEEDED(hr)) hr = phase.ChangeType(VT_R8);
    if (FAILED(hr)) {
        SendError(errorId, hr);
        return hr;
    }
    value = phase.dblVal;
    return S_OK;
}

// Takes the prism's present limits into the shared range and rebuilds the slider and its scale
// from them. The slider counts thousandths from the lower limit, so its position is the value
// minus that limit.
void CDlgSetupInterlock::SetDicScale(BOOL zeroPosition, BOOL outOfPath) {
    if (IsType4()) return;
    CComPtr<IDICPrism> prism;
    HRESULT hr = Reach(&IOrvekQm1::get_DICPrism, prism);
    if (FAILED(hr)) {
        SendError(IDS_RECEIVE_ERROR, hr);
        return;
    }
    // The variant is kept as it came instead of going through ReadPhase, because the object inside
    // it carries the limits. A plain number has none, and the range then stays 0 to 1000.
    CComVariant phase;
    hr = prism->get_PhaseDifference(&phase);
    if (FAILED(hr)) {
        SendError(IDS_RECEIVE_ERROR, hr);
        return;
    }
    int lower = 0;
    int upper = 1000;
    CComPtr<IQelParameter> parameter;
    if (phase.vt == VT_DISPATCH && phase.pdispVal != nullptr &&
        SUCCEEDED(phase.pdispVal->QueryInterface(IID_IQelParameter, reinterpret_cast<void**>(&parameter))) &&
        parameter != nullptr) {
        // Both limits must be read before the range is touched, so a failure leaves the former
        // range and scale in place.
        if (FAILED(hr = LimitOf(parameter, &IQelParameter::get_Minimum, lower)) ||
            FAILED(hr = LimitOf(parameter, &IQelParameter::get_Maximum, upper))) {
            SendError(IDS_RECEIVE_ERROR, hr);
            return;
        }
    }
    ValueRange& range = RangeOf(kTypeDic);
    range.nLower = lower;
    range.nUpper = upper;
    // An empty range has no scale: nothing to divide it by.
    const bool empty = upper <= lower;
    // An empty range gives the slider a span of 0, and the loop below ends before its division by
    // the span.
    const int span = empty ? 0 : upper - lower;

    Control<CSliderCtrl> sliderControl(this, IDC_IL_DIC_SLIDER);
    auto* slider = &sliderControl;
    slider->SetRange(0, span);
    slider->SendMessage(TBM_SETLINESIZE, 0, 3);
    slider->SendMessage(TBM_SETPAGESIZE, 0, 15);
    // With a lower limit at or below zero this is the position of value 0: a limit of -500 puts
    // the thumb at 500.
    if (zeroPosition) slider->SetPos(std::abs(lower));

    if (outOfPath && Record().composeCurrent.bDic == 1) {
        hr = prism->GoOutOfPosition();
        if (FAILED(hr)) SendError(IDS_RECEIVE_ERROR, hr);
    }

    // FALSE suppresses the redraw here, since the whole page is invalidated at the end.
    slider->ClearTics(FALSE);
    int placed = 0;
    for (const ScaleMark& mark : kScaleMarks) {
        if (empty || placed == static_cast<int>(std::size(kScaleLabels))) break;
        if (mark.value < lower || mark.value > upper) continue;
        const int id = kScaleLabels[placed++];
        SetDlgItemText(id, mark.text);
        // The mark is placed in proportion between the two thumb positions. With these at 20 and
        // 220 and limits of -1000 and 1000, mark 500 lands at 20 + 200 * 1500 / 2000 = 170. The
        // product is formed in long long because a wide range would overflow an int.
        const long long x =
            m_nThumbX0 + static_cast<long long>(m_nThumbX1 - m_nThumbX0) * (mark.value - lower) / span;
        slider->SetTic(mark.value - lower);
        HWND label = ::GetDlgItem(m_hWnd, id);
        if (label == nullptr) continue;
        RECT rect{};
        ::GetWindowRect(label, &rect);
        // MoveWindow expects a child's place in client coordinates. Only the horizontal place
        // changes: the label is centred on x and keeps its top and size.
        ScreenToClient(&rect);
        const int width = rect.right - rect.left;
        ::MoveWindow(label, static_cast<int>(x) - width / 2, rect.top, width, rect.bottom - rect.top, TRUE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The lit picture needs a DIC prism in the composition and a calibration state of exactly 1. When
// the prism can't be reached or read, the picture already shown stays.
void CDlgSetupInterlock::UpdateCalibrationIndicator() {
    HBITMAP picture = m_bmpLampOff;
    if (Record().composeCurrent.bDic != 0) {
        CComPtr<IDICPrism> prism;
        HRESULT hr = Reach(&IOrvekQm1::get_DICPrism, prism);
        if (FAILED(hr)) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
            return;
        }
        CComVariant calibrated;
        hr = prism->get_IsCalibration(&calibrated);
        if (SUCCEEDED(hr)) hr = calibrated.ChangeType(VT_I4);
        if (FAILED(hr)) {
            SendError(IDS_RECEIVE_ERROR, hr);
            return;
        }
        if (calibrated.lVal == 1) picture = m_bmpLampOn;
    }
    ::SendDlgItemMessageW(m_hWnd, IDC_IL_INDICATOR, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
}

// Works on the current observation's row alone, so callers must have checked that m_nObservation
// is not negative. The position in use is left out; the handlers deal with it through the slider
// afterwards.
void CDlgSetupInterlock::ShiftOtherPositions(double delta) {
    for (int p = 0; p < PositionCount(); ++p) {
        if (p == m_nPosition) continue;
        PresetCell& cell = m_cell[m_nObservation][p];
        cell.dDic += delta;
        // The controller must get the shifted value too, or it keeps the old one.
        cell.bSet = TRUE;
    }
}

void CDlgSetupInterlock::OnCalibration() {
    // The button works as a check box: only the checked state starts the action, and it is
    // unchecked at once so that the next click checks it again.
    if (!Checked(IDC_IL_CALIBRATION)) return;
    Check(IDC_IL_CALIBRATION, FALSE);
    CWaitCursor wait;
    Prologue();
    CComPtr<IDICPrism> prism;
    HRESULT hr = Reach(&IOrvekQm1::get_DICPrism, prism);
    double shift = 0;
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
    } else if (m_nObservation >= 0 && SUCCEEDED(ReadPhase(prism, shift, IDS_RECEIVE_ERROR))) {
        ShiftOtherPositions(-shift);
        hr = prism->AdjustDicCalibration();
        if (hr != S_OK) SendError(IDS_RECEIVE_ERROR, hr);
    }
    // The slider goes to zero to match the new calibration, while the prism stays in the path.
    // SliderToEdit follows last because the slider's range and position must be set by then.
    SetDicScale(TRUE, FALSE);
    UpdateCalibrationIndicator();
    SliderToEdit(IDC_IL_DIC_SLIDER);
}

void CDlgSetupInterlock::OnClear() {
    if (!Checked(IDC_IL_CLEAR)) return;
    Check(IDC_IL_CLEAR, FALSE);
    CWaitCursor wait;
    Prologue();
    CComPtr<IDICPrism> prism;
    HRESULT hr = Reach(&IOrvekQm1::get_DICPrism, prism);
    double before = 0;
    double after = 0;
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
    } else if (m_nObservation >= 0 && SUCCEEDED(ReadPhase(prism, before, IDS_RECEIVE_ERROR))) {
        // The zero moves by an amount known only afterwards, so the phase is read on both sides of
        // the call. Readings of 0.1 and then 0.4 add 0.3 to each other position.
        hr = prism->InitializeDicCalibration();
        if (hr != S_OK) SendError(IDS_RECEIVE_ERROR, hr);
        if (SUCCEEDED(hr) && SUCCEEDED(ReadPhase(prism, after, IDS_RECEIVE_ERROR)))
            ShiftOtherPositions(after - before);
    }
    // Unlike after a calibration, the slider is not sent to zero here.
    SetDicScale(FALSE, FALSE);
    UpdateCalibrationIndicator();
    SliderToEdit(IDC_IL_DIC_SLIDER);
}

void CDlgSetupInterlock::ExchangeDic(BOOL send, BOOL read) {
    if (!send && !read) return;
    CComPtr<IDICPrism> prism;
    HRESULT hr = Reach(&IOrvekQm1::get_DICPrism, prism);
    if (FAILED(hr)) {
        SendError(IDS_SDK_ACCESS_ERROR, hr);
        return;
    }
    PresetCell& cell = Cell();
    if (send) {
        CComVariant shift(cell.dDic);
        // A refused value ends the exchange before the read, so the cell keeps what was entered.
        if (FAILED(hr = prism->put_PhaseDifference(shift))) {
            SendError(IDS_SDK_ACCESS_ERROR, hr);
            return;
        }
    }
    if (read) {
        double value = 0;
        if (FAILED(ReadPhase(prism, value, IDS_SDK_ACCESS_ERROR))) return;
        cell.dDic = value;
        const int v = RangeOf(kTypeDic).nValuePerUnit;
        // The mark is only raised here, not cleared: a value equal to the global cell's leaves
        // bSet as it was.
        if (value * v != v * GlobalCell().dDic) cell.bSet = TRUE;
    }
    if (send) {
        // The objective's own prism position goes with its shift.
        const int position = ObjectiveDicPosition();
        // An objective without a prism position needs no move. Otherwise the present position is
        // read first, and the prism is driven only if it differs.
        if (position <= 0) return;
        CComVariant present;
        hr = prism->get_DICPosition(&present);
        if (SUCCEEDED(hr)) hr = present.ChangeType(VT_I4);
        if (SUCCEEDED(hr) && present.lVal != position) {
            CComVariant wanted(position);
            hr = prism->put_DICPosition(wanted);
        }
        if (FAILED(hr)) SendError(IDS_SDK_ACCESS_ERROR, hr);
    }
}
