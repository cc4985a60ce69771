/*
 * Small helpers for the set-up control: checks of typed text, rounding and limiting of numbers,
 * and calls to Windows for folders, time, messages and fonts. The numeric helpers share one idea:
 * a device value is a whole number of steps, with a given number of steps to the unit. No method
 * here keeps state between calls.
 */
#include "setupcontrol/core/SetupUtil.h"

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/CrtFiles.h"
#include "platform/base/Format.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Locale.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/gdi/Gdi.h"

namespace {

constexpr UINT kMouseFirst = 0x200;
constexpr UINT kMouseLast = 0x20E;

constexpr double kStandardMagnifications[] = {0, 1, 2, 2.5, 4, 5, 10, 20, 40, 50, 60, 100, 150};

bool IsNameCharacter(WCHAR c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
        return true;
    }
    // IDS_INPUT_AGAIN lists these same characters to the user.
    for (const WCHAR* p = u" ()+,-./:;@^_"; *p != 0; ++p) {
        if (c == *p) {
            return true;
        }
    }
    return false;
}

}  // namespace

// On failure path keeps what the caller put in it.
void CSetupUtil::GetMyDocumentsPath(std::u16string& path) const {
    WCHAR folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_DEFAULT, folder) >= 0) {
        path = folder;
    }
}

// Null and empty texts pass, so a caller that requires a name must test for that itself.
BOOL CSetupUtil::IsValidName(const WCHAR* text) const {
    if (text == nullptr) {
        return TRUE;
    }
    for (; *text != 0; ++text) {
        if (!IsNameCharacter(*text)) {
            return FALSE;
        }
    }
    return TRUE;
}

// Takes a minus only in first place and at most one point; a plus sign, spaces and exponents are
// refused.
BOOL CSetupUtil::IsNumeric(const WCHAR* text) const {
    if (text == nullptr || *text == 0) {
        return FALSE;
    }
    bool point = false;
    for (const WCHAR* p = text; *p != 0; ++p) {
        if (*p == u'-') {
            if (p != text) {
                return FALSE;
            }
        } else if (*p == u'.') {
            if (point) {
                return FALSE;
            }
            point = true;
        } else if (*p < u'0' || *p > u'9') {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CSetupUtil::IsOldWindows() const {
    // The platform stands for a current system: never the old one.
    return FALSE;
}

// Counts the places needed to show one step: 1000 gives 3. A leading digit above 1 adds a place,
// as 20 steps make 0.05 and give 2.
int CSetupUtil::DecimalsForScale(int stepsPerUnit) const {
    if (stepsPerUnit <= 0) {
        return 0;
    }
    int digits = 0;
    int leading = stepsPerUnit;
    for (int n = stepsPerUnit; n > 0; n /= 10) {
        ++digits;
        if (n < 10) {
            leading = n;
        }
    }
    return digits - 1 + (leading > 1 ? 1 : 0);
}

// Drops trailing zeros from the scale's decimals: 2.5 at 100 steps is 250, then 25, so one decimal
// remains. Zero keeps them all.
int CSetupUtil::DecimalsForValue(double value, int stepsPerUnit) const {
    int decimals = DecimalsForScale(stepsPerUnit);
    double product = std::trunc(static_cast<double>(stepsPerUnit) * value);
    // Converting such a product to long long could be undefined.
    if (!std::isfinite(product) || std::fabs(product) > 1e15) {
        return decimals;
    }
    long long steps = static_cast<long long>(product);
    while (decimals > 0 && steps != 0 && steps % 10 == 0) {
        steps /= 10;
        --decimals;
    }
    return decimals;
}

// The 0.1 lifts products that fall just short of a whole step: 0.29 * 100 comes out slightly below
// 29 and still gives 29. Larger fractions are cut, so 29.5 also gives 29.
double CSetupUtil::ValueToSteps(double value, int stepsPerUnit) {
    const double product = value * stepsPerUnit;
    return std::trunc(product + (product < 0 ? -0.1 : 0.1));
}

// The limits are in steps: with 100 to the unit and an upper limit of 500, 7.3 becomes 730, then
// 500, and returns 5.0. A scale of 0 returns the value unlimited, which also avoids dividing by
// it.
double CSetupUtil::ClampToRange(double value, const ValueRange& range) const {
    if (range.nValuePerUnit == 0) {
        return value;
    }
    // Kept in double: an input far out of range ends at a limit, never in an
    // undefined conversion.
    double steps = ValueToSteps(value, range.nValuePerUnit);
    // NaN fails both comparisons, so it is tested by name and ends at the lower limit.
    if (std::isnan(steps) || steps < range.nLower) {
        steps = range.nLower;
    }
    if (steps > range.nUpper) {
        steps = range.nUpper;
    }
    return steps / range.nValuePerUnit;
}

// 3 gives 2.5, 15 lies midway and gives 10, and anything above 150 gives 150. NaN is never nearer
// to an entry and gives 0.
double CSetupUtil::SnapMagnification(double magnification) const {
    double best = kStandardMagnifications[0];
    double bestDistance = std::fabs(magnification - best);
    for (double m : kStandardMagnifications) {
        if (m == magnification) {
            return m;
        }
        double distance = std::fabs(magnification - m);
        // Ascending table: a tie keeps the smaller value found first.
        if (distance < bestDistance) {
            best = m;
            bestDistance = distance;
        }
    }
    return best;
}

// Sees only the calling thread's queue, so call it on the thread that owns the window.
void CSetupUtil::FlushMouseMessages(HWND hwnd) const {
    MSG msg;
    while (PeekMessageW(&msg, hwnd, kMouseFirst, kMouseLast, PM_REMOVE)) {
    }
}

// Mode 0 tests existence alone: a folder passes too, and read access is not implied.
BOOL CSetupUtil::FileExists(const WCHAR* path) const {
    return path != nullptr && _waccess(path, 0) == 0 ? TRUE : FALSE;
}

BOOL CSetupUtil::IsJapaneseLocale() const {
    return PRIMARYLANGID(GetSystemDefaultLangID()) == LANG_JAPANESE ? TRUE : FALSE;
}

// Zero becomes an empty text. The pointer belongs to `text` and lasts only until that changes.
const WCHAR* CSetupUtil::IntToText(int value, std::u16string& text) const {
    text = value == 0 ? std::u16string() : qm::Format(u"%d", value);
    return text.c_str();
}

const WCHAR* CSetupUtil::GetTimeStamp(BOOL withSeparators, WCHAR* buffer, std::size_t chars) const {
    if (buffer == nullptr || chars == 0) {
        return buffer;
    }
    SYSTEMTIME t;
    GetLocalTime(&t);
    if (withSeparators) {
        _snwprintf(buffer, chars, u"%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                   t.wMinute, t.wSecond, t.wMilliseconds);
    } else {
        _snwprintf(buffer, chars, u"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond);
    }
    // _snwprintf leaves a full buffer unterminated. The long form needs 24 characters with its
    // terminator, the short one 15.
    buffer[chars - 1] = 0;
    return buffer;
}

// The caller owns the font and must release it with DeleteObject.
HFONT CSetupUtil::CreateFixedFont() const {
    const WCHAR* face = u"Consolas";
    int height = 14;
    if (IsJapaneseLocale()) {
        face = u"Terminal";
    } else if (IsOldWindows()) {
        face = u"Courier";
        height = 10;
    }
    return CreateFontW(height, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

HFONT CSetupUtil::CreateSymbolFont() const {
    return CreateFontW(17, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, u"Symbol");
}
