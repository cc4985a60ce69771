// A message box shown for a person: a dialog made on the spot from the text
// and the box type, drawn with the suite's own controls.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Locale.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::ui {
namespace {

// The box's layout in pixels, as a classic desktop lays out its boxes: the
// icon top left, the text beside it, the buttons in a row below both.
constexpr int kEdge = 11, kIconGap = 12, kRowGap = 12, kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6,
              kButtonPadding = 16;
constexpr UINT kTextId = 0xFFFF, kIconId = 0x14;

struct ButtonTexts {
    int m_id;
    const WCHAR* m_english;
    const WCHAR* m_japanese;
};
constexpr ButtonTexts kButtonTexts[] = {
    {IDOK, u"OK", u"OK"},
    {IDCANCEL, u"Cancel", u"キャンセル"},
    {IDABORT, u"&Abort", u"中止(&A)"},
    {IDRETRY, u"&Retry", u"再試行(&R)"},
    {IDIGNORE, u"&Ignore", u"無視(&I)"},
    {IDYES, u"&Yes", u"はい(&Y)"},
    {IDNO, u"&No", u"いいえ(&N)"},
    {IDHELP, u"Help", u"ヘルプ"},
    {IDTRYAGAIN, u"&Try Again", u"再実行(&T)"},
    {IDCONTINUE, u"&Continue", u"続行(&C)"},
};

const WCHAR* ButtonText(int id) {
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    for (const ButtonTexts& texts : kButtonTexts)
        if (texts.m_id == id) return japanese ? texts.m_japanese : texts.m_english;
    return u"";
}

LPCWSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONASTERISK: return IDI_ASTERISK;
        default: return nullptr;
    }
}

struct BoxState {
    std::vector<int> m_buttons;
    UINT m_type;
};

// What `text` takes when the control draws it: measured with the control's
// own font, wrapped at `maxWidth`.
SIZE Measure(HWND control, const std::u16string& text, int maxWidth, UINT format) {
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, maxWidth, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

std::u16string TextOf(HWND control) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Sizes the box to its icon, text and buttons.
void LayOut(HWND box, const BoxState& state) {
    HWND icon = GetDlgItem(box, static_cast<int>(kIconId));
    HWND text = GetDlgItem(box, static_cast<int>(kTextId));
    const int iconSize = icon ? GetSystemMetrics(SM_CXICON) : 0;
    const int textLeft = kEdge + (icon ? iconSize + kIconGap : 0);
    const SIZE textSize = Measure(text, TextOf(text), GetSystemMetrics(SM_CXSCREEN) * 5 / 8 - textLeft,
                                  DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    const int contentHeight = std::max<int>(iconSize, textSize.cy);
    // A short text sits level with the middle of the icon.
    const int textTop = kEdge + (contentHeight - textSize.cy) / 2;
    if (icon) MoveWindow(icon, kEdge, kEdge + (contentHeight - iconSize) / 2, iconSize, iconSize, FALSE);
    MoveWindow(text, textLeft, textTop, textSize.cx, textSize.cy, FALSE);

    std::vector<std::pair<HWND, int>> buttons;
    int rowWidth = -kButtonGap;
    for (int id : state.m_buttons) {
        HWND button = GetDlgItem(box, id);
        const int width = std::max<int>(kButtonWidth, Measure(button, TextOf(button), 0x7FFF, DT_SINGLELINE).cx + kButtonPadding);
        buttons.emplace_back(button, width);
        rowWidth += width + kButtonGap;
    }
    // The title shows the caption whole: room for it in a bolder title font,
    // and for the title bar's icon and its buttons.
    const int captionWidth = static_cast<int>(Measure(box, TextOf(box), 0x7FFF, DT_SINGLELINE | DT_NOPREFIX).cx);
    const int titleWidth = captionWidth + captionWidth / 2 + 4 * (GetSystemMetrics(SM_CXSIZE) + 4) + 2 * kEdge;
    const int width = std::max({textLeft + static_cast<int>(textSize.cx) + kEdge, rowWidth + 2 * kEdge, titleWidth});
    const int rowTop = kEdge + contentHeight + kRowGap;
    int x = (width - rowWidth) / 2;
    for (auto [button, buttonWidth] : buttons) {
        MoveWindow(button, x, rowTop, buttonWidth, kButtonHeight, FALSE);
        x += buttonWidth + kButtonGap;
    }
    SetWindowPos(box, nullptr, 0, 0, width, rowTop + kButtonHeight + kEdge,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        const auto* box = reinterpret_cast<const BoxState*>(lParam);
        if (LPCWSTR icon = IconOf(box->m_type))
            SendDlgItemMessageW(hwnd, static_cast<int>(kIconId), STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
        LayOut(hwnd, *box);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const auto* box = reinterpret_cast<const BoxState*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    int id = LOWORD(wParam);
    // Esc and the close box answer Cancel, or OK on a box with OK alone.
    if (id == IDCANCEL && box->m_buttons.size() == 1 && box->m_buttons[0] == IDOK) id = IDOK;
    if (std::find(box->m_buttons.begin(), box->m_buttons.end(), id) != box->m_buttons.end()) EndDialog(hwnd, id);
    return TRUE;
}

}  // namespace

int RunMessageBoxDialog(const MessageBoxRequest& request) {
    BoxState box{MessageBoxButtons(request.m_type), request.m_type};
    const int preferred = DefaultMessageBoxAnswer(request.m_type);

    // Sizes and places come from the text and the font once the box exists (LayOut).
    std::vector<res::DialogItem> items;
    for (int id : box.m_buttons) {
        const DWORD kind = id == preferred ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        items.push_back(res::DialogItem{static_cast<UINT>(id), WC_BUTTON, ButtonText(id),
                                        kind | WS_TABSTOP | WS_VISIBLE, 0, 0, 0, 0, 0});
    }
    // The default button comes first in the tab order, so it holds the focus.
    std::stable_partition(items.begin(), items.end(),
                          [preferred](const res::DialogItem& item) { return static_cast<int>(item.id) == preferred; });
    // Icon and text last: the focus and the tab order belong to the buttons.
    if (IconOf(request.m_type))
        items.push_back(res::DialogItem{kIconId, WC_STATIC, nullptr, SS_ICON | WS_VISIBLE, 0, 0, 0, 0, 0});
    items.push_back(res::DialogItem{kTextId, WC_STATIC, request.m_text.c_str(), SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0,
                                    0, 0, 0, 0});
    const res::DialogTemplate dialog{0,       0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                                                          DS_SETFONT | WS_VISIBLE,
                                     0,       0,      0,
                                     0,       0,      request.m_caption.c_str(),
                                     8,       u"MS Shell Dlg", items};
    const INT_PTR answer =
        DialogBoxIndirectParamW(nullptr, &dialog, request.m_owner, &BoxProc, reinterpret_cast<LPARAM>(&box));
    return answer > 0 ? static_cast<int>(answer) : preferred;
}

}  // namespace qm::ui
