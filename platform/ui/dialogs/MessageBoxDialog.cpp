// A message box shown for a person: a dialog made on the spot from the text
// and the box type, drawn with the suite's own controls.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Windowing.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::ui {
namespace {

constexpr short kMargin = 7, kButtonWidth = 50, kButtonHeight = 14, kGap = 4, kLineHeight = 8, kCharWidth = 4;
constexpr UINT kTextId = 0xFFFF;

const WCHAR* ButtonText(int id) {
    switch (id) {
        case IDOK: return u"OK";
        case IDCANCEL: return u"Cancel";
        case IDABORT: return u"&Abort";
        case IDRETRY: return u"&Retry";
        case IDIGNORE: return u"&Ignore";
        case IDYES: return u"&Yes";
        case IDNO: return u"&No";
        case IDHELP: return u"Help";
        case IDTRYAGAIN: return u"&Try Again";
        case IDCONTINUE: return u"&Continue";
        default: return u"";
    }
}

struct BoxState {
    std::vector<int> m_buttons;
};

INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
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
    BoxState box{MessageBoxButtons(request.m_type)};
    const int preferred = DefaultMessageBoxAnswer(request.m_type);

    int lines = 1;
    size_t longest = 0, run = 0;
    for (char16_t c : request.m_text) {
        if (c == u'\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    const auto buttons = static_cast<short>(box.m_buttons.size());
    const short buttonsWidth = static_cast<short>(buttons * kButtonWidth + (buttons - 1) * kGap);
    const short textWidth = static_cast<short>(std::min<size_t>(longest * kCharWidth, 400));
    const short width = static_cast<short>(std::max(textWidth, buttonsWidth) + 2 * kMargin);
    const short textHeight = static_cast<short>(lines * kLineHeight);
    const short height = static_cast<short>(kMargin + textHeight + kMargin + kButtonHeight + kMargin);

    std::vector<res::DialogItem> items;
    items.push_back(res::DialogItem{kTextId, WC_STATIC, request.m_text.c_str(), SS_LEFT | SS_NOPREFIX, 0, kMargin,
                                    kMargin, textWidth, textHeight});
    short x = static_cast<short>((width - buttonsWidth) / 2);
    for (int id : box.m_buttons) {
        const DWORD kind = id == preferred ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        items.push_back(res::DialogItem{static_cast<UINT>(id), WC_BUTTON, ButtonText(id),
                                        kind | WS_TABSTOP | WS_VISIBLE, 0, x,
                                        static_cast<short>(kMargin + textHeight + kMargin), kButtonWidth,
                                        kButtonHeight});
        x = static_cast<short>(x + kButtonWidth + kGap);
    }
    // The default button comes first in the tab order, so it holds the focus.
    std::stable_partition(items.begin() + 1, items.end(),
                          [preferred](const res::DialogItem& item) { return static_cast<int>(item.id) == preferred; });
    // Static texts last: the focus and the tab order belong to the buttons.
    std::rotate(items.begin(), items.begin() + 1, items.end());
    const res::DialogTemplate dialog{0,       0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                                                          DS_SETFONT | WS_VISIBLE,
                                     0,       0,      0,
                                     width,   height, request.m_caption.c_str(),
                                     8,       u"MS Shell Dlg", items};
    const INT_PTR answer =
        DialogBoxIndirectParamW(nullptr, &dialog, request.m_owner, &BoxProc, reinterpret_cast<LPARAM>(&box));
    return answer > 0 ? static_cast<int>(answer) : preferred;
}

}  // namespace qm::ui
