// Dialog units, the dialog font's metrics and centring.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/dialogs/DialogState.h"

namespace qm::ui {
namespace {

// Until drawing measures real fonts: the metrics of the default dialog face
// at 9 points (average width of "A-Za-z" and cell height, in 1/1024 pixel).
// They make a 430 x 303 unit template measure 752 x 418 pixels. Other sizes
// scale with the point size.
constexpr LONG kDefaultPoints = 9;
constexpr LONG kDefaultAveWidth1024 = 7162;
constexpr LONG kDefaultHeight1024 = 11301;

DialogFont FixedMetrics(const WCHAR*, WORD pointSize) {
    const LONG points = pointSize ? pointSize : kDefaultPoints;
    return DialogFont{nullptr, kDefaultAveWidth1024 * points / kDefaultPoints, kDefaultHeight1024 * points / kDefaultPoints};
}

std::atomic<DialogFontSource> g_source{&FixedMetrics};

LONG Scale(LONG units, LONG metric1024, LONG divisor) {
    return static_cast<LONG>(std::lround(static_cast<double>(units) * metric1024 / (1024.0 * divisor)));
}

}  // namespace

DialogFont MeasureDialogFont(const WCHAR* faceName, WORD pointSize) { return g_source.load()(faceName, pointSize); }

void SetDialogFontSource(DialogFontSource source) { g_source = source ? source : &FixedMetrics; }

LONG DialogUnitsToPixelsX(const DialogFont& font, LONG units) { return Scale(units, font.m_aveWidth1024, 4); }
LONG DialogUnitsToPixelsY(const DialogFont& font, LONG units) { return Scale(units, font.m_height1024, 8); }

BOOL CenterWindow(HWND hwnd, HWND alternateOwner) {
    // Centred as a person sees them: with any frame the screen puts around them.
    RECT own;
    if (!GetFrameRect(hwnd, &own)) return FALSE;
    const bool child = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    HWND center = alternateOwner ? alternateOwner : child ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (center && IsWindowVisible(center) && !IsIconic(center)) GetFrameRect(center, &area);
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    POINT at{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
    if (!child) {
        at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, GetSystemMetrics(SM_CXSCREEN) - width));
        at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, GetSystemMetrics(SM_CYSCREEN) - height));
    } else {
        ScreenToClient(GetParent(hwnd), &at);
    }
    return SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qm::ui

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    const qm::ui::DialogState* state = qm::ui::DialogOf(dialog);
    if (!state || !rect) return FALSE;
    const auto& font = state->m_font;
    *rect = RECT{qm::ui::DialogUnitsToPixelsX(font, rect->left), qm::ui::DialogUnitsToPixelsY(font, rect->top),
                 qm::ui::DialogUnitsToPixelsX(font, rect->right), qm::ui::DialogUnitsToPixelsY(font, rect->bottom)};
    return TRUE;
}

LONG GetDialogBaseUnits() {
    qm::ui::DialogFont font = qm::ui::MeasureDialogFont(nullptr, 0);
    return MAKELONG(static_cast<WORD>((font.m_aveWidth1024 + 512) / 1024), static_cast<WORD>((font.m_height1024 + 512) / 1024));
}
