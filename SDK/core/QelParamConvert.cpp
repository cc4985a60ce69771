/*
 * Converts parameter values to display text and back, guided by a QelParamTextForm. QelValueToText
 * asks the enumeration set first, otherwise scales the number, formats it by its type and appends
 * the unit. QelTextToValue goes the other way: it cuts the unit, looks the text up in the set or
 * parses a number, undoes the scaling and converts to the fixed type. A scale of 0 means that no
 * scaling applies, and both directions test for it before using the factor.
 */
#include "SDK/core/QelParamConvert.h"

#include <cmath>
#include <cstring>

#include "SDK/core/QelDecimalText.h"
#include "SDK/core/QelParamDescriptors.h"
#include "platform/atl/ComBSTR.h"
#include "platform/base/CodePage.h"
#include "platform/base/Format.h"
#include "platform/base/LocalMemory.h"
#include "platform/base/Message.h"
#include "platform/com/NumParse.h"

namespace {

// The limit kind is a field of several bits, so it is masked out and compared as a whole.
bool IsEnumeration(const QelParamTextForm& form) {
    return (form.flags & QelParamFlags::LimitMask) == QelParamFlags::LimitEnumeration;
}
bool IsTypeFixed(const QelParamTextForm& form) { return (form.flags & QelParamFlags::TypeFixed) != 0; }

// A display format is applied to one double: anything but a single
// floating-point conversion (clients may put any text) would read arguments
// that are not there, so such a format is not used.
bool IsDoubleFormat(const std::string& format) {
    // "%.2lf" and "%f %%" pass. "%d" is refused for its type, "%f %f" for its second conversion,
    // and "%*f" because the star would take another argument.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ 0#", format[i]) != nullptr) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i < format.size() && format[i] == 'l') ++i;
        if (i >= format.size() || std::strchr("fFeEgGaA", format[i]) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string ErrorText(SCODE code) {
    LPSTR buffer = nullptr;
    // The system allocates the buffer, hence the LocalFree. Inserts are ignored because no
    // arguments are passed for them. An unknown code leaves the text empty, which the caller
    // replaces.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = n > 0 && buffer != nullptr ? std::string(buffer, n) : std::string();
    if (buffer != nullptr) LocalFree(buffer);
    return text;
}

std::string DateText(const VARIANT& value) {
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
    std::string all = qm::ToUtf8(text.bstrVal);
    return all.substr(0, all.find(' '));  // the date without its time
}

std::string RealText(const QelParamTextForm& form, double value) {
    if (!form.format.empty() && IsDoubleFormat(form.format)) return qm::Format(form.format.c_str(), value);
    // The step as displayed: a double, whether scaled or a double already.
    double step = 0;
    bool realStep = form.hasStep && QelRawToDisplay(form, form.step, &step);
    if (form.hasStep && !realStep && form.step.vt == VT_R8) {
        step = form.step.dblVal;
        realStep = true;
    }
    if (realStep) {
        // A step of zero has no logarithm, so it falls through to the six digits of "%lf".
        if (std::fabs(step) > 1e-40) {
            // One digit more than the step has; a negative step counts by its size.
            int precision = 1 - int(std::trunc(std::log10(std::fabs(step))));
            // A step of 0.05 has a log10 of about -1.3, cut to -1, which gives 2 digits. A step of
            // 250 gives 1 - 2 = -1, raised to 0 here.
            if (precision < 0) precision = 0;
            return qm::Format("%.*lf", precision, value);
        }
    }
    return qm::Format("%lf", value);
}

// The integer cases are reached with a scale of 0, since a scaled number arrives here as VT_R8.
// Types not listed, such as VT_EMPTY, give an empty text.
std::string FormattedText(const QelParamTextForm& form, const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return qm::Format("%hd", v.iVal);
    case VT_I4: return qm::Format("%ld", v.lVal);
    case VT_INT: return qm::Format("%d", v.intVal);
    case VT_R4: return qm::Format("%f", double(v.fltVal));
    case VT_R8: return RealText(form, v.dblVal);
    // A CY counts ten-thousandths: 125000 reads "$ 12.500000".
    case VT_CY: return qm::Format("$ %lf", double(v.cyVal.int64) / 10000.0);
    case VT_DATE: return DateText(v);
    case VT_BSTR: return qm::ToUtf8(v.bstrVal);
    case VT_DISPATCH: return "Dispatch pointer";
    case VT_ERROR: {
        std::string message = ErrorText(v.scode);
        if (message.empty()) return "unkown error\n";
        return qm::Format("Error %#u: %s", static_cast<unsigned>(v.scode), message.c_str());
    }
    case VT_BOOL: return v.boolVal != 0 ? "True" : "False";
    case VT_UNKNOWN: return "IUnknown pointer";
    case VT_DECIMAL: return QelDecimalToText(v.decVal);
    case VT_I1: return qm::Format("%c", v.cVal);
    case VT_UI1: return qm::Format("%hu", static_cast<unsigned>(v.bVal));
    case VT_UI2: return qm::Format("%hu", static_cast<unsigned>(v.uiVal));
    case VT_UI4: return qm::Format("%lu", v.ulVal);
    case VT_UINT: return qm::Format("%u", v.uintVal);
    case VT_I8: return qm::Format("%I64d", v.llVal);
    case VT_UI8: return qm::Format("%I64u", v.ullVal);
    case VT_RECORD: return "Record";
    case VT_ARRAY: return "SafeArray pointer";
    default: return {};
    }
}

}  // namespace

// VT_CY counts as numeric for parsing, although QelRawToDisplay does not scale it.
bool IsQelNumericType(VARTYPE vt) {
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// With scale 0.5 and offset 5, raw 50 displays as 30. On false, display is left untouched and the
// caller formats the raw value.
bool QelRawToDisplay(const QelParamTextForm& form, const VARIANT& raw, double* display) {
    if (form.scale == 0.0) return false;
    double v;
    switch (raw.vt) {
    case VT_I2: v = raw.iVal; break;
    case VT_I4: v = raw.lVal; break;
    case VT_INT: v = raw.intVal; break;
    case VT_R4: v = raw.fltVal; break;
    case VT_R8: v = raw.dblVal; break;
    case VT_I1: v = raw.cVal; break;
    case VT_UI1: v = raw.bVal; break;
    case VT_UI2: v = raw.uiVal; break;
    case VT_UI4: v = raw.ulVal; break;
    case VT_UINT: v = raw.uintVal; break;
    case VT_I8: v = double(raw.llVal); break;
    case VT_UI8: v = double(raw.ullVal); break;
    default: return false;
    }
    *display = v * form.scale + form.offset;
    return true;
}

// The exact inverse, so the offset goes first: (30 - 5) / 0.5 = 50. A value that is not VT_R8
// stays as it is, so parse to a double before calling this.
void QelDisplayToRaw(const QelParamTextForm& form, VARIANT* value) {
    if (form.scale == 0.0 || value->vt != VT_R8) return;
    value->dblVal = (value->dblVal - form.offset) / form.scale;
}

// VT_INT and VT_I4 share the same 32-bit storage, so changing the tag is enough. A request for
// VT_INT also ends as VT_I4, which callers must expect in vt.
HRESULT QelChangeToType(VARIANT* value, VARTYPE type) {
    if (value->vt == VT_INT) {  // read as the 32-bit integer it is
        value->vt = VT_I4;
    }
    VARTYPE target = type == VT_INT ? VARTYPE(VT_I4) : type;
    if (value->vt == target) return S_OK;
    return VariantChangeType(value, value, 0, target);
}

// Bit n permits VARTYPE n, as VarNumFromParseNum expects: VT_R8 is 5 and gives 0x20. VT_INT and
// VT_UINT are folded into their 32-bit equivalents first. A type of 32 or more gives no bit, as
// the shift would be undefined.
ULONG QelAllowedParseTypes(VARTYPE type, bool fixed) {
    if (!fixed) return 0x3F407C;
    if (type == VT_INT) type = VT_I4;
    if (type == VT_UINT) type = VT_UI4;
    return type < 32 ? 1u << type : 0;
}

HRESULT QelValueToText(const QelParamTextForm& form, const VARIANT& value, BSTR* text) {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    std::string result;
    if (IsEnumeration(form) && form.set != nullptr) {
        BSTR found = nullptr;
        HRESULT hr = form.set->ValueToText(value, &found);
        if (FAILED(hr)) {
            SysFreeString(found);
            return hr;
        }
        result = qm::ToUtf8(found != nullptr ? found : u"");
        SysFreeString(found);
    }
    // An enumeration without a set, or a value whose text in the set is empty, is shown as a plain
    // value.
    if (result.empty()) {
        double display = 0;
        result = QelRawToDisplay(form, value, &display) ? FormattedText(form, CComVariant(display))
                                                        : FormattedText(form, value);
    }
    if (!form.unit.empty()) result.append(" ").append(qm::ToUtf8(form.unit));
    std::u16string wide = qm::ToUtf16(result);
    *text = SysAllocStringLen(wide.data(), UINT(wide.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT QelTextToValue(const QelParamTextForm& form, BSTR text, VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    std::u16string input(text != nullptr ? text : u"", SysStringLen(text));
    if (!form.unit.empty()) {
        // With the unit "mm", "12.5 mm" becomes "12.5 "; NUMPRS_STD accepts the trailing blank.
        // Text without the unit is used whole.
        size_t at = input.find(form.unit);
        if (at != std::u16string::npos) input.resize(at);
    }
    if (IsEnumeration(form)) {
        if (form.set == nullptr) return QELPARAM_E_EMPTYSET;  // the component is missing
        CComBSTR key(input.c_str());
        CComVariant found;
        HRESULT hr = form.set->TextToValue(key, &found);
        if (FAILED(hr)) return hr;
        // The old value is cleared after the lookup has succeeded, so a failed one leaves the
        // caller's value unchanged. It must be an initialised VARIANT.
        VariantClear(value);
        return found.Detach(value);
    }
    const bool fixed = IsTypeFixed(form);
    // A fixed VT_BSTR skips the parsing, so "007" keeps its zeros; without a fixed type it would
    // become a number.
    if (!IsEnumeration(form) && (IsQelNumericType(form.valueType) || !fixed)) {
        NUMPARSE np{};
        BYTE digits[32] = {};
        // On entry cDig gives the room in digits.
        np.cDig = 32;
        HRESULT hr = VarParseNumFromStr(input.c_str(), 0, NUMPRS_STD, &np, digits);
        if (SUCCEEDED(hr)) {
            CComVariant number;
            if (form.scale == 0.0) {
                hr = VarNumFromParseNum(&np, digits, QelAllowedParseTypes(form.valueType, fixed), &number);
                if (FAILED(hr)) return hr;
            } else {
                // The scaling works on doubles, so the number is parsed as VT_R8 whatever the
                // fixed type is. With scale 0.5 and offset 0, "2.5" becomes 5.0 and then a VT_I4
                // of 5. Without a fixed type it stays a double.
                hr = VarNumFromParseNum(&np, digits, VTBIT_R8, &number);
                if (FAILED(hr)) return hr;
                QelDisplayToRaw(form, &number);
                if (fixed) {
                    hr = QelChangeToType(&number, form.valueType);
                    if (FAILED(hr)) return hr;
                }
            }
            VariantClear(value);
            return number.Detach(value);
        }
        // A fixed numeric type reports the parse error; otherwise the text itself becomes the
        // value.
        if (fixed) return hr;
    }
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen(input.data(), UINT(input.size()));
    return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}
