#pragma once
// Helpers for the dialog and control tests: a dialog whose procedure runs a
// handler given at creation and records the notifications its controls send.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/User.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::test {

// One notification a dialog heard: WM_COMMAND (id, code), WM_NOTIFY (id,
// code) or a scroll message (id of the bar, code in `code`, position in `value`).
struct Heard {
    UINT message;
    int id;
    int code;
    int value = 0;
    bool operator==(const Heard&) const = default;
};

// The codes of what one control sent, in order.
std::vector<int> Codes(const std::vector<Heard>& heard, int id);

class TestDialog {
public:
    using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

    // Creates a modeless dialog from the template (shown when it says so).
    explicit TestDialog(const qm::res::DialogTemplate& dialog, HWND parent = nullptr, Handler handler = {});
    ~TestDialog();
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;

    HWND Hwnd() const { return m_hwnd; }
    HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }
    const std::vector<Heard>& HeardSoFar() const { return m_heard; }
    // What came since the last call.
    std::vector<Heard> TakeHeard();

    Handler m_handler;

private:
    static INT_PTR Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Record(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    std::vector<Heard> m_heard;
};

// A captioned pop-up dialog that stays hidden until the program shows it.
inline constexpr DWORD kHiddenPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// A DialogBox procedure that runs the handler passed as its parameter.
INT_PTR ModalHandlerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Builds templates tersely: a child-style dialog by default.
qm::res::DialogItem Control(UINT id, const WCHAR* cls, const WCHAR* text, DWORD style, short x, short y, short cx,
                            short cy);

}  // namespace qm::test
