#pragma once
// A slider bound to a parameter object. A range parameter maps its values
// onto positions (scaled by 1 / step for a floating-point step, shifted so
// that position 0 is the lower limit); an enumeration maps its choices onto
// positions 0 to n - 1. The value is written at the end of each scroll
// gesture; a page request moves one page step per gesture, so holding a
// page key or the mouse in the channel does not repeat.
#include "setupcontrol/wizard/ParamControl.h"

class CParamSlider : public CParamControl<CSliderCtrl> {
public:
    // Detaches the notifier first. An object that is no parameter shows
    // "QelPraram Error" and answers the failure of the query.
    HRESULT SetParameter(IUnknown* object);

    HRESULT SetupRange();
    HRESULT ShowValue() override;
    HRESULT WriteValue();

    int PageStep() const { return m_nPageStep; }
    BOOL IsFloating() const { return m_bFloating; }
    double Scale() const { return m_dScale; }
    int Offset() const { return m_nOffset; }

protected:
    HRESULT OnNotParameter(HRESULT hr) override;
    HRESULT Bound() override { return SetupRange(); }
    HRESULT OnStateChanged() override;
    // After every ShowValue: for a page that labels the position.
    virtual void OnPositionShown() {}

    // The scroll of a bound slider is its own; the parent does not hear it.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    HRESULT SetupNumericRange();
    HRESULT SetupEnumerationRange();
    // Range 0 to `span`, ticks and page step from the span, page size 0.
    void ApplySpan(int span);
    void Scroll(UINT code);

    int m_nPageStep = 10;
    BOOL m_bFloating = FALSE;
    double m_dScale = 1.0;
    int m_nOffset = 0;
};
