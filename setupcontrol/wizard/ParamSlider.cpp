/*
 * Maps a parameter's values onto whole slider positions and back. Setting up the range fixes the
 * scale and offset, which ShowValue and WriteValue then apply in opposite directions, so the range
 * must be set up before either runs. Scroll messages move the thumb during a gesture; at its end
 * the value is written and read back, so the slider shows what the parameter kept. A state
 * notification rebuilds the range and shows the value again.
 */
#include "setupcontrol/wizard/ParamSlider.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr LONG kRange = 1;
constexpr LONG kEnumeration = 2;

// Counts the page requests of one scroll gesture, for every bound slider:
// gestures do not overlap.
int g_nGesture = 0;

// A value times the scale, as a position: the 0.01 keeps 12.3 * 10 from
// landing on 122.
HRESULT ScaledToInt(const VARIANT& value, double scale, int& number) {
    double real = 0;
    HRESULT hr = ParamValueToDouble(value, real);
    if (FAILED(hr)) return hr;
    return ParamValueToInt(CComVariant(real * scale + 0.01), number);
}

}  // namespace

HRESULT CParamSlider::SetParameter(IUnknown* object) {
    if (object == nullptr) return E_POINTER;
    // Detached while the old parameter is still bound, so its notifications stop before the range
    // is rebuilt for the new one.
    if (m_binding.IsBound()) Unbind();
    return CParamControl<CSliderCtrl>::SetParameter(object);
}

HRESULT CParamSlider::OnNotParameter(HRESULT hr) {
    SetWindowText(u"QelPraram Error");
    return hr;
}

HRESULT CParamSlider::OnStateChanged() {
    // The base call acknowledges the notification, which has to come before the parameter is read
    // again. The range follows, because ShowValue depends on its scale and offset.
    HRESULT hr = CParamControl<CSliderCtrl>::OnStateChanged();
    if (SUCCEEDED(hr)) hr = SetupRange();
    if (SUCCEEDED(hr)) hr = ShowValue();
    return hr;
}

HRESULT CParamSlider::SetupRange() {
    if (!m_binding.IsBound()) return S_OK;
    switch (m_binding.LimitationType()) {
        case kRange: return SetupNumericRange();
        case kEnumeration: return SetupEnumerationRange();
        default: return S_OK;
    }
}

HRESULT CParamSlider::SetupNumericRange() {
    CComVariant step, lowerLimit, upperLimit;
    m_binding.RangeStep(step);
    m_binding.RangeLower(lowerLimit);
    m_binding.RangeUpper(upperLimit);
    double stepSize = 0;
    const bool floatingStep = (step.vt == VT_R4 || step.vt == VT_R8) && SUCCEEDED(ParamValueToDouble(step, stepSize));
    // A floating step of 0 or below has no 1 / step: it counts as an integer
    // step. An integer step drops the scale of an earlier floating range, so
    // that a rebound slider writes whole values.
    const bool scaled = floatingStep && stepSize > 0;
    // With step 0.5 and limits 1 to 6 the scale is 2, the scaled limits are 2 and 12, the offset
    // is 2 and the span 10. Value 3.5 then scales to 7 and sits at position 5.
    const double scale = scaled ? 1.0 / stepSize : 1.0;
    int lower = 0, upper = 0;
    HRESULT hr = scaled ? ScaledToInt(lowerLimit, scale, lower) : ParamValueToInt(lowerLimit, lower);
    if (SUCCEEDED(hr)) hr = scaled ? ScaledToInt(upperLimit, scale, upper) : ParamValueToInt(upperLimit, upper);
    if (FAILED(hr)) return hr;
    // Taken in 64 bits: limits of -2000000000 and 2000000000 each fit an int, but their difference
    // does not.
    const int64_t span = static_cast<int64_t>(upper) - lower;
    if (span > std::numeric_limits<int>::max() || span < std::numeric_limits<int>::min()) return DISP_E_OVERFLOW;
    // Stored only after every conversion has succeeded, so a failure leaves the previous mapping
    // whole.
    m_bFloating = scaled ? TRUE : FALSE;
    m_dScale = scale;
    m_nOffset = lower;
    ApplySpan(static_cast<int>(span));
    return S_OK;
}

HRESULT CParamSlider::SetupEnumerationRange() {
    CComPtr<IQelEnumerationSet> set;
    HRESULT hr = m_binding.Enumeration(set);
    if (FAILED(hr)) return hr;
    LONG count = 0;
    if (set != nullptr) set->get_Count(&count);
    m_bFloating = FALSE;
    m_dScale = 1.0;
    m_nOffset = 0;
    // Positions start at 0, so five choices span 0 to 4.
    ApplySpan(static_cast<int>(count) - 1);
    return S_OK;
}

void CParamSlider::ApplySpan(int span) {
    SetRange(0, span, FALSE);
    // About ten ticks: span 7 gives 0, raised to 1, and span 250 gives 25, rounded down to 20. The
    // same number becomes the page step.
    int tick = span / 10;
    if (tick == 0) tick = 1;
    if (tick > 10) tick = (tick / 10) * 10;
    SetTicFreq(tick);
    // Scroll makes the page moves itself, so the control's own page size is zero.
    SetPageSize(0);
    m_nPageStep = tick;
}

HRESULT CParamSlider::ShowValue() {
    if (!m_binding.IsBound()) return S_OK;
    CComVariant value;
    m_binding.Value(value);
    int v = 0;
    HRESULT hr = m_bFloating ? ScaledToInt(value, m_dScale, v) : ParamValueToInt(value, v);
    if (FAILED(hr)) return hr;
    switch (m_binding.LimitationType()) {
        case kRange: SetPos(v - m_nOffset); break;
        case kEnumeration: {
            CComPtr<IQelEnumerationSet> set;
            hr = m_binding.Enumeration(set);
            if (FAILED(hr)) return hr;
            if (set == nullptr) break;
            CComVariant index;
            int i = 0;
            hr = set->IndexOf(CComVariant(v), &index);
            if (SUCCEEDED(hr)) hr = ParamValueToInt(index, i);
            if (FAILED(hr)) return hr;
            // The set counts its items from 1 and the slider from 0, so item 3 sits at position 2.
            SetPos(i - m_nOffset - 1);
            break;
        }
        // Without a range or enumeration the thumb stays put, but OnPositionShown still runs.
        default: break;
    }
    OnPositionShown();
    return S_OK;
}

HRESULT CParamSlider::WriteValue() {
    if (!m_binding.IsBound()) return S_OK;
    // Undoes the shift of ShowValue. For an enumeration the offset is 0, so p is the plain
    // position.
    const int p = GetPos() + m_nOffset;
    // The put's answer is not examined: the ShowValue after it shows what the
    // parameter kept.
    if (m_binding.LimitationType() == kRange) {
        // Dividing by the scale reverses the mapping: position 5 with offset 2 and scale 2 writes
        // 7 / 2 = 3.5.
        m_binding.PutValue(m_bFloating ? CComVariant(p / m_dScale) : CComVariant(p));
        return S_OK;
    }
    // An enumeration parameter takes its choice by text.
    std::u16string text;
    CComVariant choice;
    HRESULT hr = m_binding.EnumerationItem(p + 1, text, choice);
    if (FAILED(hr)) return hr;
    m_binding.PutValue(CComVariant(text.c_str()));
    return S_OK;
}

void CParamSlider::Scroll(UINT code) {
    switch (code) {
        // The trackbar's notification codes have the same values as these SB_ codes. Resetting the
        // count here lets the next gesture page again.
        case SB_ENDSCROLL:
            g_nGesture = 0;
            if (SUCCEEDED(CParamBinding::Report(u"CParamSlider::WriteValue()", WriteValue())))
                CParamBinding::Report(u"CParamSlider::ShowValue()", ShowValue());
            break;
        case SB_PAGELEFT:
        case SB_PAGERIGHT: {
            // Only the first page request of a gesture moves the thumb; repeats while the key or
            // button is held just raise the count.
            if (++g_nGesture != 1) break;
            const int lowest = static_cast<int>(SendMessage(TBM_GETRANGEMIN));
            const int highest = static_cast<int>(SendMessage(TBM_GETRANGEMAX));
            const int moved = GetPos() + (code == SB_PAGELEFT ? -m_nPageStep : m_nPageStep);
            // An empty enumeration has a span of -1, and std::clamp needs its upper bound not
            // below the lower one.
            SetPos(std::clamp(moved, lowest, std::max(lowest, highest)));
            break;
        }
        // A line step or thumb drag marks the gesture as used, so a page request later in it does
        // not move the thumb.
        default: g_nGesture = 2; break;
    }
}

BOOL CParamSlider::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_HSCROLL || !m_binding.IsBound())
        return CParamControl<CSliderCtrl>::OnChildNotify(message, wParam, lParam, result);
    Scroll(LOWORD(wParam));
    if (result != nullptr) *result = 0;
    return TRUE;
}
