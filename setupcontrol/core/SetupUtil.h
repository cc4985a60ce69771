#pragma once
// The set-up control's stateless helpers: folders, input validators, number
// formatting for value steps, clamping to a device range, magnification
// snapping, observation packing, mouse-message flushing, fonts, locale and
// time stamps.
#include <cstddef>
#include <string>

#include "platform/base/Types.h"
#include "platform/ui/UiTypes.h"
#include "setupcontrol/core/ValueRange.h"

class CSetupUtil {
public:
    // The user's Documents folder; `path` is left as it was when the folder
    // cannot be had.
    void GetMyDocumentsPath(std::u16string& path) const;

    // A-Z, a-z, 0-9 and space ( ) + , - . / : ; @ ^ _ only; the empty text passes.
    BOOL IsValidName(const WCHAR* text) const;
    // Digits with at most one decimal point and a minus sign only in front;
    // not empty.
    BOOL IsNumeric(const WCHAR* text) const;
    BOOL IsOldWindows() const;

    // The decimals one step 1/n needs: 1 -> 0, 2 -> 1, 10 -> 1, 20 -> 2,
    // 1000 -> 3; 0 and below -> 0.
    int DecimalsForScale(int stepsPerUnit) const;
    // The decimals of the shortest exact display of x in steps of 1/n.
    int DecimalsForValue(double value, int stepsPerUnit) const;
    // A display value as whole device steps: truncated after a tenth of a
    // step is added away from zero, so that 12.3 is 123 steps and -12.3 is
    // -123 (not -122) whatever the binary fraction.
    static double ValueToSteps(double value, int stepsPerUnit);
    // x as whole steps (ValueToSteps), held within the range, back in display
    // units. A range without a value per unit gives x unchanged.
    double ClampToRange(double value, const ValueRange& range) const;
    // x when it is a standard magnification, else the nearest one (the
    // smaller on a tie).
    double SnapMagnification(double magnification) const;

    int PackObservation(int a, int b) const { return a * 100 + b; }
    void UnpackObservation(int key, int& a, int& b) const {
        a = key / 100;
        b = key % 100;
    }

    // Drops the mouse messages queued for the window and its descendants.
    void FlushMouseMessages(HWND hwnd) const;
    BOOL FileExists(const WCHAR* path) const;
    BOOL IsJapaneseLocale() const;
    // The wizard's fonts, owned by the caller (DeleteObject): a fixed-pitch
    // face for the frame, pages and busy window ("Terminal" 14 on a Japanese
    // system, "Courier" 10 on an old one, else "Consolas" 14), and "Symbol"
    // 17 for the DIC unit.
    HFONT CreateFixedFont() const;
    HFONT CreateSymbolFont() const;

    // "%d" of the value, empty for 0.
    const WCHAR* IntToText(int value, std::u16string& text) const;
    // Local time as "YYYY-MM-DD hh:mm:ss.mmm" with separators, else the
    // fourteen digits "YYYYMMDDhhmmss".
    const WCHAR* GetTimeStamp(BOOL withSeparators, WCHAR* buffer, std::size_t chars) const;
};
