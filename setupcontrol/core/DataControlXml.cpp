// The set-up file: WriteXml and ReadXml of CDataControl.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iterator>
#include <optional>

#include "platform/atl/ComBSTR.h"
#include "platform/base/CodePage.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/FileOperations.h"
#include "platform/base/Format.h"
#include "platform/base/Locale.h"
#include "platform/base/Utf.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/core/SetupTables.h"

namespace {

// Saves the set-up record m_Setup as an XML file and loads it back. WriteXml lets the section
// writers build the whole text in memory, encodes it, writes a temporary file and copies that over
// the target. ReadXml loads the file into a DOM document and walks root, sections and elements,
// with rule tables that map element names to the handlers storing attributes in m_Setup. The
// controller type in theApp.m_InfoData decides which sections are written or taken, so it must be
// known before either call. Unknown sections and elements are passed over, while a failed DOM call
// or a control character in a handled element refuses the file.
int ControllerType() { return theApp.m_InfoData.m_nControllerType; }

// Types 3 (autofocus controller) and 5 to 7 have no system name, filter
// cubes or interlock in the file.
bool HasSystemFilterInterlock() {
    // Writer and reader both ask this, so a file made for another controller type can be loaded:
    // the sections that do not apply are skipped, not refused.
    const int type = ControllerType();
    return type != 3 && type != 5 && type != 6 && type != 7;
}
bool HasControlSection() {
    // Type 3 passes here although it fails the test above: it has buzzer and switch settings, but
    // no focus drive or initialization.
    const int type = ControllerType();
    return type != 5 && type != 6 && type != 7;
}

// The code page of the declared encoding, Shift_JIS as Windows reads it.
constexpr UINT kFileCodePage = 932;

bool Equals(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

// The filter position count of the device, bounded by the record.
int FilterPositions() {
    // Both directions use this count. When the device reports 0 or less, no position is written
    // and none is accepted from a file.
    int n = theApp.m_InfoData.m_nFilterNum;
    return n < 0 ? 0 : (n > kSetupFilterPositions ? kSetupFilterPositions : n);
}

// The run-time locale that string 841 names ("eng" or "jpn").
void SetFileLocale() {
    std::u16string locale = SetupLoadString(IDS_RUNTIME_LOCALE);
    _wsetlocale(LC_ALL, locale.c_str());
}

// --- writing -------------------------------------------------------------

// Attribute values go out escaped: a value that a loaded file brought in
// (it may hold any character) must not break the next file written.
std::u16string Escaped(const WCHAR* text) {
    std::u16string out;
    // A single pass over the source, so the ampersands put out here are not escaped a second time.
    for (const WCHAR* p = text; *p; ++p) {
        switch (*p) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            // An XML parser turns a raw tab or line break inside an attribute value into a blank;
            // as character references they keep their identity.
            case u'\t': out += u"&#9;"; break;
            case u'\n': out += u"&#10;"; break;
            case u'\r': out += u"&#13;"; break;
            default: out += *p;
        }
    }
    return out;
}

// "%d" of a code, empty for 0.
std::u16string CodeText(int code) {
    // The empty text survives the round trip, because ToInt gives 0 when it finds no digits.
    std::u16string text;
    theApp.m_Util.IntToText(code, text);
    return text;
}

const WCHAR* OnOff(BOOL flag) { return flag ? u"ON" : u"OFF"; }
const WCHAR* EnableDisable(BOOL flag) { return flag ? u"ENABLE" : u"DISABLE"; }

void Append(std::u16string& out, const WCHAR* format, ...) {
    // Callers pass c_str() of temporary strings. These live until the end of the calling
    // statement, so the pointers hold while the text is formatted.
    va_list args;
    va_start(args, format);
    out += qm::VFormat(format, args);
    va_end(args);
}

// One character in the Windows Japanese code page, the bytes a Shift_JIS
// reader takes back to the same character; nullopt when the page lacks it.
std::optional<std::string> InJapanesePage(std::u16string_view character) {
    // The argument is one character in one or two UTF-16 units, and the code page uses at most two
    // bytes for a character, so the small buffers suffice.
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(kFileCodePage, 0, character.data(), static_cast<int>(character.size()), bytes,
                                         sizeof bytes, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) return std::nullopt;
    // With flags 0 Windows may pick a look-alike without reporting the default character.
    // Converting back shows this: the result differs from the original, and the caller falls back
    // to a reference.
    WCHAR back[4];
    const int length = MultiByteToWideChar(kFileCodePage, 0, bytes, size, back, 4);
    if (std::u16string_view(back, length > 0 ? length : 0) != character) return std::nullopt;
    return std::string(bytes, static_cast<size_t>(size));
}

// The text as the declaration says, Shift_JIS (the Windows Japanese code
// page), whatever the interface language, each "\n" as CR LF. A character
// the page lacks ("é", "µ") goes out as a character reference, so every text
// saved loads back as it was; only attribute values hold such characters.
std::string ToFileBytes(const std::u16string& text) {
    std::string bytes;
    // The extra sixteenth is only a guess at the growth through CR and two-byte characters; the
    // string still grows beyond it when needed.
    bytes.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c < 0x80) {
            // The file is opened in binary mode, so the CR has to be added here.
            if (c == u'\n') bytes += '\r';
            bytes += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t start = i;
        bool invalid = false;
        // The call moves i past the whole character, one unit or a surrogate pair, and the slice
        // from start to i depends on that. A pair the page lacks becomes one reference to its code
        // point, and "é" becomes the reference to 233.
        const char32_t codePoint = qm::utf::DecodeUtf16(text, i, invalid);
        if (auto encoded = InJapanesePage(std::u16string_view(text).substr(start, i - start)))
            bytes += *encoded;
        else
            bytes += qm::Format("&#%u;", static_cast<unsigned>(codePoint));
    }
    return bytes;
}

// --- reading -------------------------------------------------------------

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A decimal integer: leading blanks and a sign allowed, reading stops at
// the first character that does not fit, no digits give 0; beyond the range
// of int it saturates.
int ToInt(const std::u16string& text) {
    // For example, "  -12abc" gives -12, while "abc" and the empty text give 0.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Held at 2147483648 after each digit, so the next multiplication by ten cannot overflow.
        // The limit is one above INT_MAX so that INT_MIN can still be reached: "-99999999999" ends
        // as -2147483648 and the same digits without the sign as 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// A decimal fraction, as ToInt; a value beyond the range of double
// saturates, so no infinity reaches the record.
double ToDouble(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Only a sign, digits and one point are copied for strtod, so exponents, hexadecimal forms and
    // words such as "inf" have no effect: "1e5" gives 1.
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number += static_cast<char>(text[i++]);
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, digits = true)
        number += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        // Digits on either side of the point are enough: ".5" gives 0.5 and "5." gives 5, but a
        // lone "." or "-" gives 0.
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, digits = true)
            number += static_cast<char>(text[i]);
    }
    if (!digits) return 0.0;
    double value = std::strtod(number.c_str(), nullptr);
    // strtod reports overflow as an infinity with the sign of the number, which a long enough row
    // of digits can cause.
    if (std::isinf(value)) return value < 0 ? -DBL_MAX : DBL_MAX;
    return value;
}

const std::u16string* Find(const std::vector<std::pair<std::u16string, std::u16string>>& attributes,
                           const char16_t* name) {
    // The result points into the list, so it is good only until the list is changed; null means
    // the attribute is absent, which differs from an empty value. Names match exactly, including
    // case.
    for (const auto& [n, v] : attributes)
        if (n == name) return &v;
    return nullptr;
}

// Whether the attribute is there with exactly that word; anything else counts as false.
BOOL AttributeIs(const std::vector<std::pair<std::u16string, std::u16string>>& attributes, const char16_t* name,
                 const char16_t* word) {
    const std::u16string* value = Find(attributes, name);
    return value && *value == word ? TRUE : FALSE;
}

// The names of the element's attributes and their texts; FALSE when a DOM
// call fails.
BOOL ReadAttributes(IXMLDOMNode* element, std::vector<std::pair<std::u16string, std::u16string>>& out) {
    // The caller reuses one list for element after element; without the clearing, an earlier
    // element's attributes would be found again.
    out.clear();
    CComPtr<IXMLDOMNamedNodeMap> map;
    if (FAILED(element->get_attributes(&map))) return FALSE;
    if (!map) return TRUE;  // not an element: nothing to read
    LONG length = 0;
    if (FAILED(map->get_length(&length))) return FALSE;
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        // Compared with S_OK, since the DOM uses the success code S_FALSE for "no such item",
        // which FAILED would let through.
        if (map->get_item(i, &attribute) != S_OK || !attribute) return FALSE;
        CComBSTR name;
        CComBSTR text;
        if (FAILED(attribute->get_nodeName(&name)) || FAILED(attribute->get_text(&text))) return FALSE;
        // A null BSTR is a valid way to pass an empty string, so it becomes empty text and not an
        // error.
        out.emplace_back(name.m_str ? name.m_str : u"", text.m_str ? text.m_str : u"");
    }
    return TRUE;
}

BOOL NodeName(IXMLDOMNode* node, std::u16string& name) {
    CComBSTR text;
    if (FAILED(node->get_nodeName(&text))) return FALSE;
    name = text.m_str ? text.m_str : u"";
    return TRUE;
}

// Copies at most `chars` characters of a text (empty when absent) into a
// field: the field's own cut narrowed, so a surrogate pair is never split.
template <size_t N>
void CopyCut(WCHAR (&field)[N], const std::u16string* text, size_t chars) {
    // The 1 added is the terminator's place: 15 characters ask for a size of 16, and a field with
    // room for just 10 keeps the size at 10.
    SetupCopyText(field, std::min(N, chars + 1), text ? text->c_str() : nullptr);
}

// Both ends are included, which suits the positions in the file, counted from 1 to the number of
// entries.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Names from a file end up inside controller commands; this program never
// writes control characters, so a file holding one is not taken.
bool HoldsControlCharacter(const std::vector<std::pair<std::u16string, std::u16string>>& attributes) {
    for (const auto& attribute : attributes) {
        for (char16_t c : attribute.second) {
            // The parser has already resolved character references, so a tab or line break written
            // as a reference is caught as well.
            if (c < 0x20 || c == 0x7F) return true;
        }
    }
    return false;
}

}  // namespace

CDataControl::CDataControl() : m_nErrorId(0) {}

// --- WriteXml ------------------------------------------------------------

BOOL CDataControl::WriteXml(const WCHAR* path) {
    // The target is replaced only after a complete file lies on the disk. An error while building
    // or writing the text leaves the earlier file as it was, and m_nErrorId tells an opening or
    // writing failure from a failed copy.
    theApp.m_Log.Print(u"++++ CDataControl::WriteXml()  start [%s]\n", path);
    SetFileLocale();
    // The temporary file lies beside the target: "a.xml" is first written as "a.xml_".
    const std::u16string temporary = qm::Format(u"%s_", path);
    const std::string bytes = ToFileBytes(XmlText());

    // The bytes are already what the run-time's text mode would write.
    FILE* file = _wfopen(temporary.c_str(), u"wb");
    if (file == nullptr) {
        theApp.m_Log.Print(u"++++ CDataControl::WriteXml()  error !file.Open() \n");
        m_nErrorId = IDS_FILE_OPENING_ERROR;
        return FALSE;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing is checked as well, because buffered bytes may reach the disk only then. It stands
    // outside the condition below so that the file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // A short write (a full disk): the target is not touched.
        theApp.m_Log.Print(u"++++ CDataControl::WriteXml()  error !file.Write() \n");
        DeleteFileW(temporary.c_str());
        m_nErrorId = IDS_FILE_OPENING_ERROR;
        return FALSE;
    }
    // FALSE lets the copy replace an existing file. If it fails, the finished temporary file stays
    // beside the target.
    if (!CopyFileW(temporary.c_str(), path, FALSE)) {
        theApp.m_Log.Print(u"++++ CDataControl::WriteXml()  error !CopyFile() \n");
        m_nErrorId = IDS_FILE_ACCESS_ERROR;
        return FALSE;
    }
    DeleteFileW(temporary.c_str());
    // Set only after success, so a failed save keeps the former file name.
    m_strFileName = path;
    theApp.m_Log.Print(u"++++ CDataControl::WriteXml()  end \n");
    return TRUE;
}

std::u16string CDataControl::XmlText() const {
    // The encoding declared here must agree with kFileCodePage, which ToFileBytes uses, or a
    // parser would misread the Japanese text. The section writers each decide whether they add
    // anything; their order is free for ReadXml, which goes by element names.
    std::u16string out = u"<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>\n<QMSetup>\n";
    WriteXmlSystem(out);
    WriteXmlNosepiece(out);
    WriteXmlFilter(out);
    WriteXmlInterlock(out);
    WriteXmlControl(out);
    WriteXmlIlluminator(out);
    out += u"</QMSetup>\n";
    return out;
}

void CDataControl::WriteXmlSystem(std::u16string& out) const {
    if (!HasSystemFilterInterlock()) return;
    out += u"  <SYSTEM>\n";
    Append(out, u"    <QMNAME NAME=\"%s\"/>\n", Escaped(m_Setup.szSystemName).c_str());
    out += u"  </SYSTEM>\n";
}

void CDataControl::WriteXmlNosepiece(std::u16string& out) const {
    const SetupNosepiece& n = m_Setup.nosepiece;
    if (!m_Setup.composeCurrent.bNosepiece) return;
    out += u"  <NOSEPIECE>\n";
    // Positions are written from 1, and the reader subtracts the 1 again. All positions of the
    // record are written, whatever number the device has.
    for (int p = 0; p < kSetupNosepiecePositions; ++p)
        Append(out, u"    <ITEM POSITION=\"%d\" CODE=\"%s\"/>\n", p + 1, CodeText(n.nObjectiveCode[p]).c_str());
    const CSetupUtil& util = theApp.m_Util;
    for (int p = 0; p < kSetupNosepiecePositions; ++p) {
        const OptionalObjective& o = n.optional[p];
        out += u"    <OPTIONAL";
        Append(out, u" POSITION=\"%d\" CODE=\"%s\"", p + 1, CodeText(o.nCode).c_str());
        const int magDecimals = util.DecimalsForValue(o.dMagnification, 10);
        // For type 3 the magnification is all the reader takes from this element; it derives the
        // code from the position.
        if (ControllerType() == 3) {
            Append(out, u" MAG=\"%.*f\"", magDecimals, o.dMagnification);
        } else {
            Append(out, u" NAME=\"%s\"", Escaped(o.szName).c_str());
            Append(out, u" SERIES=\"%s\" TYPE=\"%s\"", Escaped(o.szSeries).c_str(), Escaped(o.szType).c_str());
            // Each "%.*f" takes two arguments, the number of decimals and then the value, so the
            // pairs must stay together and in this order.
            Append(out, u" MAG=\"%.*f\" WD=\"%.*f\" NA=\"%.*f\" DIC=\"%s\"", magDecimals, o.dMagnification,
                   util.DecimalsForScale(100), o.dWorkingDistance, util.DecimalsForScale(1000), o.dNumericalAperture,
                   Escaped(o.szDic).c_str());
        }
        out += u"/>\n";
    }
    Append(out, u"    <SAFETY LOCK=\"%s\"/>\n", OnOff(n.bSafetyLock));
    out += u"  </NOSEPIECE>\n";
}

void CDataControl::WriteXmlFilter(std::u16string& out) const {
    // Both conditions are needed: a suitable controller type and a filter cube in the current
    // composition.
    if (!HasSystemFilterInterlock() || !m_Setup.composeCurrent.bFilterCube) return;
    const SetupFilter& f = m_Setup.filter;
    const int positions = FilterPositions();
    out += u"  <FILTER>\n";
    for (int p = 0; p < positions; ++p)
        Append(out, u"    <ITEM POSITION=\"%d\" CODE=\"%s\"/>\n", p + 1, CodeText(f.nCubeCode[p]).c_str());
    for (int p = 0; p < positions; ++p) {
        const FilterBlockEntry& b = f.optional[p];
        out += u"    <OPTIONAL";
        Append(out, u" POSITION=\"%d\" CODE=\"%s\" NAME=\"%s\"", p + 1, CodeText(b.nCode).c_str(),
               Escaped(b.szName).c_str());
        Append(out, u" EXCITATION=\"%s\"", CodeText(b.nExcitation).c_str());
        Append(out, u" DICHROIC=\"%s\"", CodeText(b.nDichroic).c_str());
        Append(out, u" BARRIER=\"%s\"", CodeText(b.nBarrier).c_str());
        out += u"/>\n";
    }
    // The user names do not depend on the number of filter positions: the full list is written
    // even when the device reports none.
    for (int i = 0; i < kSetupUserItemCount; ++i)
        Append(out, u"    <EXCITER POSITION=\"%d\" NAME=\"%s\"/>\n", i + 1, Escaped(f.szExciter[i]).c_str());
    for (int i = 0; i < kSetupUserItemCount; ++i)
        Append(out, u"    <DICHROIC POSITION=\"%d\" NAME=\"%s\"/>\n", i + 1, Escaped(f.szDichroic[i]).c_str());
    for (int i = 0; i < kSetupUserItemCount; ++i)
        Append(out, u"    <BARRIER POSITION=\"%d\" NAME=\"%s\"/>\n", i + 1, Escaped(f.szBarrier[i]).c_str());
    out += u"  </FILTER>\n";
}

void CDataControl::WriteXmlInterlock(std::u16string& out) const {
    if (!HasSystemFilterInterlock()) return;
    const SetupComposition& c = m_Setup.composeCurrent;
    const SetupInterlock& il = m_Setup.interlock;
    const bool noEpi = Equals(c.szEpiLamp, u"OFF");
    // The epi lamp decides between three forms: "EXFO" and "FIBER" write ND, "OFF" writes neither
    // attribute, and the other words write EPI.
    const bool ndInsteadOfEpi = Equals(c.szEpiLamp, u"EXFO") || Equals(c.szEpiLamp, u"FIBER");
    out += u"  <INTERLOCK>\n";
    for (int index = 0; index < kSetupObservationCount; ++index) {
        if (!ObservationHasPresets(index)) continue;
        const ObservationPresets& o = il.observation[index];
        // One VALUE element stands for one observation and one nosepiece position. The settings
        // that belong to the whole observation, such as LAMP, MODE and OBJECTIVELOCK, are repeated
        // in each of them.
        for (int p = 0; p < kSetupNosepiecePositions; ++p) {
            const PresetCell& cell = o.cell[p];
            out += u"    <VALUE";
            Append(out, u" OBSERVATION=\"%s\"", Escaped(o.szObservation).c_str());
            Append(out, u" LAMP=\"%s\"", Escaped(o.szLamp).c_str());
            Append(out, u" OPTIONAL=\"%s\"", Escaped(o.szOptional).c_str());
            Append(out, u" MODE=\"%s\"", OnOff(o.bInterlock));
            Append(out, u" NOSEPIECE=\"%d\"", p + 1);
            if (ndInsteadOfEpi)
                Append(out, u" ND=\"%d\"", cell.nND);
            else if (!noEpi)
                Append(out, u" EPI=\"%.2f\"", cell.dEpi);
            // Attributes for parts the composition lacks are left out, not written as 0; the
            // reader then starts from -1 for them.
            if (c.bApertureStop) Append(out, u" APERTURE=\"%.2f\"", cell.dAperture);
            if (!Equals(c.szDiaLamp, u"OFF")) Append(out, u" DIA=\"%.2f\"", cell.dDia);
            if (c.bDic) Append(out, u" DIC=\"%.3f\"", cell.dDic);
            Append(out, u" ILLUMINANTPRESETS=\"%d\"", cell.nIlluminantPreset);
            Append(out, u" APERTUREPRESETS=\"%d\"", cell.nAperturePreset);
            Append(out, u" FILTERPOSITION=\"%d\"", cell.nFilterPosition);
            Append(out, u" ISDEFAULT=\"%s\"", OnOff(cell.bDefault));
            Append(out, u" OBJECTIVELOCK=\"%s\"", OnOff(o.bObjectiveLock));
            Append(out, u" NOSEPIECENO=\"%d\"", o.nNosepieceNo);
            out += u"/>\n";
        }
    }
    Append(out, u"    <CONTROL MODE=\"%s\"/>\n", il.bOptionalControl ? u"OPTIONAL" : u"DEFAULT");
    Append(out, u"    <ILLUMINATION MODE=\"%s\"/>\n", Escaped(il.szIlluminationMode).c_str());
    Append(out, u"    <LAMP MODE=\"%s\"/>\n", il.bLampMode ? u"TRUE" : u"FALSE");
    out += u"  </INTERLOCK>\n";
}

void CDataControl::WriteXmlControl(std::u16string& out) const {
    if (!HasControlSection()) return;
    const SetupControl& c = m_Setup.control;
    // The focus drive's part follows the global set-up, the source of every
    // copy that is saved.
    const SetupComposition& global = theApp.m_SetupData.m_Setup.composeCurrent;
    // The decimals follow the device's focus scale and serve the compensations and both limits
    // alike.
    const int decimals = theApp.m_Util.DecimalsForScale(theApp.m_InfoData.m_nFocusValuePerUnit);
    out += u"  <CONTROL>\n";
    // The focus drive needs a nosepiece and a focus device in the global composition, and type 3
    // leaves it out even then.
    if (global.bNosepiece && !Equals(global.szFocus, u"OFF") && ControllerType() != 3) {
        out += u"    <FOCUSDRIVE>\n";
        Append(out, u"      <ALF MODE=\"%s\"/>\n", OnOff(c.bAlfMode));
        for (int p = 0; p < kSetupNosepiecePositions; ++p)
            Append(out, u"      <FOCUSCOMPENSATION POSITION=\"%d\" VALUE=\"%.*f\"/>\n", p + 1, decimals,
                   c.dCompensation[p]);
        Append(out, u"      <UPPERLIMITATION VALUE=\"%.*f\"/>\n", decimals, c.dUpperLimit);
        Append(out, u"      <LOWERLIMITATION VALUE=\"%.*f\"/>\n", decimals, c.dLowerLimit);
        out += u"    </FOCUSDRIVE>\n";
    }
    out += u"    <OTHER>\n";
    if (ControllerType() != 3) Append(out, u"      <INITIALIZATION MODE=\"%s\"/>\n", Escaped(c.szInitialMode).c_str());
    Append(out, u"      <BUZZER MODE=\"%s\"/>\n", EnableDisable(c.bBuzzer));
    Append(out, u"      <SWITCH MODE=\"%s\"/>\n", EnableDisable(c.bSwitch));
    out += u"    </OTHER>\n";
    out += u"  </CONTROL>\n";
}

void CDataControl::WriteXmlIlluminator(std::u16string& out) const {
    if (!theApp.IsLampSelectable()) return;
    out += u"  <ILLUMINATOR>\n";
    // Only 1 counts as LED. Any other number is written as HALOGEN and so comes back as 0.
    Append(out, u"      <TYPE EPI=\"%s\"/>\n", m_Setup.nEpiLampType == 1 ? u"LED" : u"HALOGEN");
    Append(out, u"      <TYPE DIA=\"%s\"/>\n", m_Setup.nDiaLampType == 1 ? u"LED" : u"HALOGEN");
    out += u"  </ILLUMINATOR>\n";
}

// --- ReadXml -------------------------------------------------------------

BOOL CDataControl::ReadXml(const WCHAR* path) {
    theApp.m_Log.Print(u"++++ CDataControl::ReadXml()  start [%s]\n", path);
    // The sections are written as they are read: a file refused halfway
    // would leave the record half its own, half the file's.
    const SetupRecord kept = m_Setup;
    // Opening touches the DOM document but not m_Setup, so this failure needs no restoring, unlike
    // the one below.
    if (!ReadXmlInit(path)) {
        theApp.m_Log.Print(u"++++ CDataControl::ReadXml()  error !ReadXmlInit() \n");
        m_nErrorId = IDS_FILE_OPENING_ERROR;
        return FALSE;
    }
    if (!ReadXmlParse()) {
        theApp.m_Log.Print(u"++++ CDataControl::ReadXml()  error !ReadXmlParse() \n");
        // Puts back the whole record, including the sections that were read without trouble before
        // the bad one.
        m_Setup = kept;
        m_nErrorId = IDS_XML_FORMAT_ERROR;
        return FALSE;
    }
    const SetupComposition& c = m_Setup.composeCurrent;
    // Overrides what the LAMP element stored, so the flag fits this record's composition, which no
    // element handler changes. It is 0 only when both lamps are "OFF"; epi "LED" with dia "OFF"
    // gives 1.
    m_Setup.interlock.bLampMode = (Equals(c.szEpiLamp, u"OFF") && Equals(c.szDiaLamp, u"OFF")) ? 0 : 1;
    // Waits until all sections are in, since elements may come in any order; type 3 takes no
    // interlock section from the file.
    if (ControllerType() != 3) ClampPresets();
    // Reached only when the whole file was taken; a refused file leaves these flags and the file
    // name alone.
    m_bLoaded = FALSE;
    m_bFromFile = TRUE;
    m_strFileName = path;
    theApp.m_Log.Print(u"++++ CDataControl::ReadXml()  end \n");
    return TRUE;
}

BOOL CDataControl::ReadXmlInit(const WCHAR* path) {
    SetFileLocale();
    // Drops the document of an earlier load, so a failure below cannot leave it behind to be
    // parsed as the new one, and the pointer is empty when QueryInterface fills it.
    m_pXmlDocument.Release();
    CComPtr<IUnknown> unknown;
    // COM must already be initialised on this thread. The chain stops at the first failure, and
    // the object is brought into the running state before its document interface is asked for.
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown))) ||
        FAILED(OleRun(unknown)) || FAILED(unknown->QueryInterface(&m_pXmlDocument))) {
        m_pXmlDocument.Release();
        return FALSE;
    }
    // Loading must be synchronous: otherwise load could return before the tree is complete, and
    // ReadXmlParse would walk a part of it.
    if (FAILED(m_pXmlDocument->put_async(VARIANT_FALSE))) return FALSE;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path ? path : u"");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = m_pXmlDocument->load(source, &loaded);
    // Frees the path string held by the variant, so no separate SysFreeString may follow.
    VariantClear(&source);
    // Both tests are needed: for a file that is missing or malformed load can return S_FALSE,
    // which SUCCEEDED accepts, and only the flag shows the failure.
    return SUCCEEDED(hr) && loaded == VARIANT_TRUE;
}

BOOL CDataControl::ReadXmlParse() {
    if (!m_pXmlDocument) return FALSE;
    CComPtr<IXMLDOMElement> root;
    // A document without a root element gives S_FALSE and a null pointer, so S_OK and the pointer
    // are both checked.
    if (m_pXmlDocument->get_documentElement(&root) != S_OK || !root) return FALSE;
    std::u16string name;
    // The root name is the one mark by which a set-up file is recognised; other well-formed XML is
    // refused here.
    if (!NodeName(root, name) || name != u"QMSetup") return FALSE;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(root->get_childNodes(&children)) || !children) return FALSE;
    LONG length = 0;
    if (FAILED(children->get_length(&length))) return FALSE;
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> section;
        if (children->get_item(i, &section) != S_OK || !section) return FALSE;
        if (!NodeName(section, name)) return FALSE;
        // One refused section ends the whole parse; sections already read are in m_Setup by then,
        // and ReadXml puts the old record back.
        if (!ReadXmlSection(section, name)) return FALSE;
    }
    return TRUE;
}

BOOL CDataControl::ReadXmlSection(IXMLDOMNode* section, const std::u16string& name) {
    // Each section has its own table because names recur: ITEM and OPTIONAL occur under both
    // NOSEPIECE and FILTER and need different handlers. A new element needs a handler and a row
    // here.
    static const ElementRule system[] = {{u"QMNAME", &CDataControl::ReadXmlSystemName}};
    static const ElementRule nosepiece[] = {{u"ITEM", &CDataControl::ReadXmlNosepieceItem},
                                            {u"OPTIONAL", &CDataControl::ReadXmlNosepieceOptional},
                                            {u"SAFETY", &CDataControl::ReadXmlNosepieceSafety}};
    static const ElementRule filter[] = {{u"ITEM", &CDataControl::ReadXmlFilterItem},
                                         {u"OPTIONAL", &CDataControl::ReadXmlFilterOptional},
                                         {u"EXCITER", &CDataControl::ReadXmlExciter},
                                         {u"DICHROIC", &CDataControl::ReadXmlDichroic},
                                         {u"BARRIER", &CDataControl::ReadXmlBarrier}};
    static const ElementRule interlock[] = {{u"VALUE", &CDataControl::ReadXmlInterlockValue},
                                            {u"CONTROL", &CDataControl::ReadXmlInterlockControl},
                                            {u"ILLUMINATION", &CDataControl::ReadXmlInterlockIllumination},
                                            {u"LAMP", &CDataControl::ReadXmlInterlockLamp}};
    static const ElementRule control[] = {{u"FOCUSDRIVE", &CDataControl::ReadXmlFocusDrive},
                                          {u"OTHER", &CDataControl::ReadXmlOther}};
    static const ElementRule illuminator[] = {{u"TYPE", &CDataControl::ReadXmlLampType}};

    // A section the controller type does not use returns TRUE unread, so its contents cannot make
    // the file fail.
    if (name == u"SYSTEM") return HasSystemFilterInterlock() ? ReadXmlChildren(section, system, std::size(system)) : TRUE;
    // Taken for all controller types and without a look at the composition, although the writer
    // leaves the section out when there is no nosepiece.
    if (name == u"NOSEPIECE") return ReadXmlChildren(section, nosepiece, std::size(nosepiece));
    if (name == u"FILTER") return HasSystemFilterInterlock() ? ReadXmlChildren(section, filter, std::size(filter)) : TRUE;
    if (name == u"INTERLOCK")
        return HasSystemFilterInterlock() ? ReadXmlChildren(section, interlock, std::size(interlock)) : TRUE;
    if (name == u"CONTROL") return HasControlSection() ? ReadXmlChildren(section, control, std::size(control)) : TRUE;
    if (name == u"ILLUMINATOR")
        return theApp.IsLampSelectable() ? ReadXmlChildren(section, illuminator, std::size(illuminator)) : TRUE;
    // Unknown names are accepted, and so are comments between the sections, which are child nodes
    // named "#comment".
    return TRUE;
}

// Serves the sections and also the nested FOCUSDRIVE and OTHER elements, whose handlers call it
// again with their own rules. That inner call has its own attribute list, so the outer one is not
// disturbed.
BOOL CDataControl::ReadXmlChildren(IXMLDOMNode* parent, const ElementRule* rules, size_t count) {
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(parent->get_childNodes(&children)) || !children) return FALSE;
    LONG length = 0;
    if (FAILED(children->get_length(&length))) return FALSE;
    Attributes attributes;
    for (LONG i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> child;
        if (children->get_item(i, &child) != S_OK || !child) return FALSE;
        std::u16string name;
        if (!NodeName(child, name)) return FALSE;
        for (size_t r = 0; r < count; ++r) {
            if (name != rules[r].name) continue;
            // Attributes are read only once a rule matches, so a control character refuses the
            // file in a known element but goes unnoticed in an unknown one.
            if (!ReadAttributes(child, attributes) || HoldsControlCharacter(attributes)) return FALSE;
            if (!(this->*rules[r].read)(child, attributes)) return FALSE;
            // An element goes to the first rule with its name, and the search ends there.
            break;
        }
    }
    return TRUE;
}

BOOL CDataControl::ReadXmlSystemName(IXMLDOMNode*, const Attributes& a) {
    // Without a NAME attribute the record keeps the name it had; an empty NAME clears it.
    if (const auto* name = Find(a, u"NAME")) {
        CopyCut(m_Setup.szSystemName, name, 15);
        // Takes the text from the record, after the cut to 15 characters, not the longer one the
        // file may hold.
        theApp.m_Log.SetTag(m_Setup.szSystemName);
    }
    return TRUE;
}

BOOL CDataControl::ReadXmlNosepieceItem(IXMLDOMNode*, const Attributes& a) {
    // For type 3 the position codes are set along with the OPTIONAL elements, so a CODE given here
    // must not replace them.
    if (ControllerType() == 3) return TRUE;
    const auto* position = Find(a, u"POSITION");
    const auto* code = Find(a, u"CODE");
    if (!position || !code) return TRUE;
    const int p = ToInt(*position);
    // A position outside the record is ignored, not refused. Text without digits reads as 0 and so
    // falls outside too.
    if (InRange(p, 1, kSetupNosepiecePositions)) m_Setup.nosepiece.nObjectiveCode[p - 1] = ToInt(*code);
    return TRUE;
}

BOOL CDataControl::ReadXmlNosepieceOptional(IXMLDOMNode*, const Attributes& a) {
    const auto* position = Find(a, u"POSITION");
    const auto* code = Find(a, u"CODE");
    if (!position || !code) return TRUE;
    const int p = ToInt(*position);
    if (!InRange(p, 1, kSetupNosepiecePositions)) return TRUE;
    OptionalObjective& o = m_Setup.nosepiece.optional[p - 1];
    const auto* mag = Find(a, u"MAG");
    const double magnification = mag ? ToDouble(*mag) : 0.0;
    if (ControllerType() == 3) {
        // The autofocus controller keeps one user objective per position.
        m_Setup.nosepiece.nObjectiveCode[p - 1] = o.nCode = kUserCodeFirst - 1 + p;
        o.dMagnification = theApp.m_Util.SnapMagnification(magnification);
        return TRUE;
    }
    o.nCode = ToInt(*code);
    // From here on an absent attribute clears its field, to empty text or 0, so nothing of the
    // previous objective remains in the entry.
    CopyCut(o.szName, Find(a, u"NAME"), 20);
    CopyCut(o.szSeries, Find(a, u"SERIES"), 15);
    CopyCut(o.szType, Find(a, u"TYPE"), 8);
    o.dMagnification = magnification;
    const auto* wd = Find(a, u"WD");
    const auto* na = Find(a, u"NA");
    o.dWorkingDistance = wd ? ToDouble(*wd) : 0.0;
    o.dNumericalAperture = na ? ToDouble(*na) : 0.0;
    CopyCut(o.szDic, Find(a, u"DIC"), 1);
    return TRUE;
}

BOOL CDataControl::ReadXmlNosepieceSafety(IXMLDOMNode*, const Attributes& a) {
    // Without nosepiece control the lock in the record stays as it was, whatever the file says.
    if (!theApp.IsNosepieceControl()) return TRUE;
    m_Setup.nosepiece.bSafetyLock = AttributeIs(a, u"LOCK", u"ON");
    return TRUE;
}

BOOL CDataControl::ReadXmlFilterItem(IXMLDOMNode*, const Attributes& a) {
    const auto* position = Find(a, u"POSITION");
    const auto* code = Find(a, u"CODE");
    if (!position || !code) return TRUE;
    const int p = ToInt(*position);
    // The upper end is the device's own count: with 4 filter positions, an ITEM for position 5 is
    // dropped.
    if (InRange(p, 1, FilterPositions())) m_Setup.filter.nCubeCode[p - 1] = ToInt(*code);
    return TRUE;
}

BOOL CDataControl::ReadXmlFilterOptional(IXMLDOMNode*, const Attributes& a) {
    const auto* position = Find(a, u"POSITION");
    const auto* code = Find(a, u"CODE");
    if (!position || !code) return TRUE;
    const int p = ToInt(*position);
    if (!InRange(p, 1, FilterPositions())) return TRUE;
    FilterBlockEntry& b = m_Setup.filter.optional[p - 1];
    b.nCode = ToInt(*code);
    CopyCut(b.szName, Find(a, u"NAME"), 10);
    const auto* excitation = Find(a, u"EXCITATION");
    const auto* dichroic = Find(a, u"DICHROIC");
    const auto* barrier = Find(a, u"BARRIER");
    // A part without an attribute gets 0, the same as the empty text that CodeText writes for 0.
    b.nExcitation = excitation ? ToInt(*excitation) : 0;
    b.nDichroic = dichroic ? ToInt(*dichroic) : 0;
    b.nBarrier = barrier ? ToInt(*barrier) : 0;
    return TRUE;
}

namespace {
template <size_t N>
void ReadUserFilterName(WCHAR (&names)[kSetupUserItemCount][N],
                        const std::vector<std::pair<std::u16string, std::u16string>>& a) {
    // The array type fixes the number of names, and N adapts to the field length, so one function
    // serves all three lists. A valid position without a NAME clears that name.
    const auto* position = Find(a, u"POSITION");
    if (!position) return;
    const int p = ToInt(*position);
    if (InRange(p, 1, kSetupUserItemCount)) CopyCut(names[p - 1], Find(a, u"NAME"), 10);
}
}  // namespace

BOOL CDataControl::ReadXmlExciter(IXMLDOMNode*, const Attributes& a) {
    ReadUserFilterName(m_Setup.filter.szExciter, a);
    return TRUE;
}
BOOL CDataControl::ReadXmlDichroic(IXMLDOMNode*, const Attributes& a) {
    ReadUserFilterName(m_Setup.filter.szDichroic, a);
    return TRUE;
}
BOOL CDataControl::ReadXmlBarrier(IXMLDOMNode*, const Attributes& a) {
    ReadUserFilterName(m_Setup.filter.szBarrier, a);
    return TRUE;
}

BOOL CDataControl::ReadXmlInterlockValue(IXMLDOMNode*, const Attributes& a) {
    const auto* observation = Find(a, u"OBSERVATION");
    int index = -1;
    // The key must match exactly and belong to an observation that has presets, the same condition
    // the writer uses. Without an OBSERVATION attribute the loop does not run and index stays -1.
    for (int i = 0; observation && i < kSetupObservationCount; ++i)
        if (ObservationHasPresets(i) && *observation == kObservationKeys[i]) index = i;
    const auto* nosepiece = Find(a, u"NOSEPIECE");
    const int p = nosepiece ? ToInt(*nosepiece) : -1;
    // Decided before anything is stored, so an element with an unknown observation or position
    // changes nothing and the rest of the file is still read.
    if (index < 0 || !InRange(p, 1, kSetupNosepiecePositions)) return TRUE;

    // These helpers use the default only when the attribute is absent; one that is present but
    // holds no digits gives 0.
    auto number = [&](const char16_t* name, double missing) {
        const auto* v = Find(a, name);
        return v ? ToDouble(*v) : missing;
    };
    auto integer = [&](const char16_t* name, int missing) {
        const auto* v = Find(a, name);
        return v ? ToInt(*v) : missing;
    };
    auto on = [&](const char16_t* name) { return AttributeIs(a, name, u"ON"); };

    ObservationPresets& o = m_Setup.interlock.observation[index];
    // These fields belong to the whole observation, so each of its VALUE elements overwrites them
    // and the last one in the file decides.
    CopyCut(o.szObservation, observation, 15);
    CopyCut(o.szLamp, Find(a, u"LAMP"), 15);
    CopyCut(o.szOptional, Find(a, u"OPTIONAL"), 15);
    o.bInterlock = on(u"MODE");
    o.bObjectiveLock = on(u"OBJECTIVELOCK");
    o.nNosepieceNo = integer(u"NOSEPIECENO", -1);

    const CInfoData& info = theApp.m_InfoData;
    const CSetupUtil& util = theApp.m_Util;
    PresetCell& cell = o.cell[p - 1];
    cell.bSet = TRUE;
    // A missing number goes through the clamping as -1, like a value from the file. The ranges are
    // the connected device's, so presets saved with another device are fitted to this one.
    cell.dEpi = util.ClampToRange(number(u"EPI", -1.0), info.m_rangeEpi);
    cell.dDia = util.ClampToRange(number(u"DIA", -1.0), info.m_rangeDia);
    cell.dAperture = util.ClampToRange(number(u"APERTURE", -1.0), info.m_rangeAperture);
    cell.dDic = util.ClampToRange(number(u"DIC", -1.0), info.m_rangeDic);
    // The whole numbers are stored as read, without a range check at this point.
    cell.nND = integer(u"ND", -1);
    cell.nIlluminantPreset = integer(u"ILLUMINANTPRESETS", 0);
    cell.nAperturePreset = integer(u"APERTUREPRESETS", 0);
    cell.nFilterPosition = integer(u"FILTERPOSITION", 0);
    cell.bDefault = on(u"ISDEFAULT");
    return TRUE;
}

BOOL CDataControl::ReadXmlInterlockControl(IXMLDOMNode*, const Attributes& a) {
    // A missing MODE or any word but "OPTIONAL" selects the default control.
    m_Setup.interlock.bOptionalControl = AttributeIs(a, u"MODE", u"OPTIONAL");
    return TRUE;
}

BOOL CDataControl::ReadXmlInterlockIllumination(IXMLDOMNode*, const Attributes& a) {
    // Unlike the flags, this text keeps its present value when the attribute is missing.
    if (const auto* mode = Find(a, u"MODE")) CopyCut(m_Setup.interlock.szIlluminationMode, mode, 15);
    return TRUE;
}

BOOL CDataControl::ReadXmlInterlockLamp(IXMLDOMNode*, const Attributes& a) {
    m_Setup.interlock.bLampMode = AttributeIs(a, u"MODE", u"TRUE");
    return TRUE;
}

BOOL CDataControl::ReadXmlFocusDrive(IXMLDOMNode* element, const Attributes&) {
    if (ControllerType() == 3) return TRUE;
    // An address the file does not name has no value: below any lower limit,
    // so that sending or showing clears it instead of storing 0.
    for (double& compensation : m_Setup.control.dCompensation) compensation = -kFocusLimitNotSet;
    static const ElementRule rules[] = {{u"ALF", &CDataControl::ReadXmlAlf},
                                        {u"FOCUSCOMPENSATION", &CDataControl::ReadXmlFocusCompensation},
                                        {u"UPPERLIMITATION", &CDataControl::ReadXmlUpperLimitation},
                                        {u"LOWERLIMITATION", &CDataControl::ReadXmlLowerLimitation}};
    // The children are read after the clearing above; the other way round it would wipe the values
    // just taken from the file.
    return ReadXmlChildren(element, rules, std::size(rules));
}

BOOL CDataControl::ReadXmlOther(IXMLDOMNode* element, const Attributes&) {
    // Type 3 comes through here as well, for the buzzer and the switch; the initialization handler
    // turns it away by itself.
    static const ElementRule rules[] = {{u"INITIALIZATION", &CDataControl::ReadXmlInitialization},
                                        {u"BUZZER", &CDataControl::ReadXmlBuzzer},
                                        {u"SWITCH", &CDataControl::ReadXmlSwitch}};
    return ReadXmlChildren(element, rules, std::size(rules));
}

BOOL CDataControl::ReadXmlAlf(IXMLDOMNode*, const Attributes& a) {
    m_Setup.control.bAlfMode = AttributeIs(a, u"MODE", u"ON");
    return TRUE;
}

BOOL CDataControl::ReadXmlFocusCompensation(IXMLDOMNode*, const Attributes& a) {
    const auto* position = Find(a, u"POSITION");
    const auto* value = Find(a, u"VALUE");
    // The constant marks a missing VALUE, so a file that holds exactly this number is treated as
    // having none.
    const double v = value ? ToDouble(*value) : kFocusLimitNotSet;
    const int p = position ? ToInt(*position) : 0;
    // A missing POSITION gives 0, which lies outside the range, so such an element is ignored.
    if (InRange(p, 1, kSetupNosepiecePositions) && v != kFocusLimitNotSet) {
        m_Setup.control.dCompensation[p - 1] = v;
        // Raised only when a value was really stored: a focus drive without usable compensations
        // leaves the flag as it was.
        m_Setup.control.bCompensationPending = TRUE;
    }
    return TRUE;
}

BOOL CDataControl::ReadXmlUpperLimitation(IXMLDOMNode*, const Attributes& a) {
    // Without a VALUE the limit already in the record stays; a VALUE without digits sets it to 0.
    if (const auto* value = Find(a, u"VALUE")) m_Setup.control.dUpperLimit = ToDouble(*value);
    return TRUE;
}

BOOL CDataControl::ReadXmlLowerLimitation(IXMLDOMNode*, const Attributes& a) {
    if (const auto* value = Find(a, u"VALUE")) m_Setup.control.dLowerLimit = ToDouble(*value);
    return TRUE;
}

BOOL CDataControl::ReadXmlInitialization(IXMLDOMNode*, const Attributes& a) {
    if (ControllerType() == 3) return TRUE;
    if (const auto* mode = Find(a, u"MODE")) CopyCut(m_Setup.control.szInitialMode, mode, 15);
    return TRUE;
}

BOOL CDataControl::ReadXmlBuzzer(IXMLDOMNode*, const Attributes& a) {
    m_Setup.control.bBuzzer = AttributeIs(a, u"MODE", u"ENABLE");
    return TRUE;
}

BOOL CDataControl::ReadXmlSwitch(IXMLDOMNode*, const Attributes& a) {
    m_Setup.control.bSwitch = AttributeIs(a, u"MODE", u"ENABLE");
    return TRUE;
}

BOOL CDataControl::ReadXmlLampType(IXMLDOMNode*, const Attributes& a) {
    // The writer puts EPI and DIA into two separate TYPE elements, so each attribute is handled by
    // itself and an absent one leaves its lamp unchanged. Any word other than "LED" gives 0.
    if (const auto* epi = Find(a, u"EPI")) m_Setup.nEpiLampType = *epi == u"LED" ? 1 : 0;
    if (const auto* dia = Find(a, u"DIA")) m_Setup.nDiaLampType = *dia == u"LED" ? 1 : 0;
    return TRUE;
}
