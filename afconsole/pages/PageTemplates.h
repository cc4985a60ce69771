#pragma once
// What the console's page templates share: the font, the styles, and the
// page and pop-up shapes. Each area's templates sit in a file of their own.
#include <span>

#include "afconsole/pages/PageIds.h"
#include "platform/base/Resources.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::console::templates {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

inline constexpr LANGID kEnglish = 0x0409;
inline constexpr WORD kPoints = 9;
inline constexpr const WCHAR* kFace = u"MS UI Gothic";
// Pages are hidden children until the console shows one; the dialogs owned pop-ups.
inline constexpr DWORD kPage = WS_CHILD | DS_CONTROL | DS_SETFONT;
inline constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
inline constexpr DWORD kShown = WS_VISIBLE;
inline constexpr DWORD kLabel = SS_LEFT | kShown;
inline constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | kShown;
// Between the left column and the console pane, above the guidance line.
inline constexpr short kPageWidth = 350;
inline constexpr short kPageHeight = 255;

constexpr DialogTemplate Page(UINT id, std::span<const DialogItem> items = {}) {
    return {id, kEnglish, kPage, 0, 0, 0, kPageWidth, kPageHeight, nullptr, kPoints, kFace, items};
}
// The customise dialog's pages, shown one at a time beside its page buttons.
inline constexpr short kCustomisePageWidth = 302;
inline constexpr short kCustomisePageHeight = 275;
constexpr DialogTemplate CustomisePage(UINT id, std::span<const DialogItem> items = {}) {
    return {id, kEnglish, kPage, 0, 0, 0, kCustomisePageWidth, kCustomisePageHeight, nullptr, kPoints, kFace, items};
}
constexpr DialogTemplate Popup(UINT id, const WCHAR* caption, short cx, short cy,
                               std::span<const DialogItem> items = {}) {
    return {id, kEnglish, kPopup, 0, 0, 0, cx, cy, caption, kPoints, kFace, items};
}

// The templates of each area.
std::span<const DialogTemplate> MainPageDialogs();
std::span<const DialogTemplate> FocusPageDialogs();
std::span<const DialogTemplate> ReservationDialogs();
std::span<const DialogTemplate> CustomiseDialogs();
std::span<const DialogTemplate> CellPageDialogs();
std::span<const DialogTemplate> TransferDialogs();

}  // namespace qm::console::templates
