#pragma once
// The text conversions of parameter members: a value to its display text
// (scale and offset, display format or a precision from the step, unit,
// enumeration texts), a text back to a value (unit cut off, enumeration
// lookup, Automation number parsing), and the type change fixed-type members
// apply to their inputs.
#include <string>

#include "outside/QelParam2/QelParam2Interfaces.h"
#include "platform/atl/ComPtr.h"
#include "platform/atl/ComVariant.h"

// What the conversions read of a member, copied under its locks.
struct QelParamTextForm {
    VARTYPE valueType = VT_EMPTY;  // of the cached value
    DWORD flags = 0;
    double scale = 0.0;  // 0.0: no display conversion
    double offset = 0.0;
    std::string format;  // the display format of doubles; empty: none
    std::u16string unit;
    bool hasStep = false;  // a range member, with its step
    CComVariant step;
    CComPtr<IQelEnumerationSet> set;  // an enumeration member's set
};

// The numeric types of the conversions (not DECIMAL, BOOL or DATE).
bool IsQelNumericType(VARTYPE vt);

// Integer and real values become value * scale + offset, as a double; false
// (nothing to convert) for other types and while the scale is 0.0.
bool QelRawToDisplay(const QelParamTextForm& form, const VARIANT& raw, double* display);
// A VT_R8 display value back to raw: (value - offset) / scale (scale 0.0: unchanged).
void QelDisplayToRaw(const QelParamTextForm& form, VARIANT* value);
// VariantChangeType with flags 0 to the member's type; VT_INT counts as VT_I4.
HRESULT QelChangeToType(VARIANT* value, VARTYPE type);
// The result types a text may parse to: any numeric type for a free type,
// only the member's own for a fixed one.
ULONG QelAllowedParseTypes(VARTYPE type, bool fixed);

// The display text of a value. Fails with the enumeration set's code when
// the set has no text for it.
HRESULT QelValueToText(const QelParamTextForm& form, const VARIANT& value, BSTR* text);
// The value of a text (not validated).
HRESULT QelTextToValue(const QelParamTextForm& form, BSTR text, VARIANT* value);
