#include "afconsole/pages/JogControl.h"

int DefaultJogSpeedIndex(int magnification) {
    switch (magnification) {
        case 5:
        case 10: return 1;  // 1250 um/s
        case 20: return 4;  // 125 um/s
        case 40:
        case 50: return 6;  // 38 um/s
        case 100:
        case 150: return 8;  // 1 um/s
        default: return 0;   // 2500 um/s, also 2.5x
    }
}

// Sees the end of a hold on UP or DOWN before the button does: the release,
// wherever it happens, and the loss of the mouse capture.
class JogControl::HoldWatch : public CWnd {
public:
    explicit HoldWatch(JogControl& jog) : m_jog(jog) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_LBUTTONUP: {
                // The button releases its capture and, over the button, clicks:
                // the click stops the move; a release beside it stops it here.
                m_releasing = true;
                const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
                m_releasing = false;
                m_jog.Stop();
                return result;
            }
            case WM_CAPTURECHANGED:
                if (!m_releasing) m_jog.Stop();
                break;
            case WM_DESTROY: m_jog.Stop(); break;
            default: break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    JogControl& m_jog;
    bool m_releasing = false;
};

JogControl::JogControl(Sender send) : m_send(std::move(send)) {}

JogControl::~JogControl() {
    for (auto& watch : m_watch)
        if (watch && watch->m_hWnd) watch->UnsubclassWindow();
}

void JogControl::Attach(CWnd& page) {
    m_page = &page;
    const UINT ids[2] = {IDC_JOG_UP, IDC_JOG_DOWN};
    for (int i = 0; i < 2; ++i) {
        m_watch[i] = std::make_unique<HoldWatch>(*this);
        m_watch[i]->SubclassDlgItem(ids[i], &page);
    }
}

BOOL JogControl::PreTranslate(const MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) return TRUE;
    if (msg.message != WM_LBUTTONDOWN || !m_page) return FALSE;
    // The press's own point: the message carries it in its window's client
    // coordinates.
    POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ::ClientToScreen(msg.hwnd, &point);
    const UINT ids[2] = {IDC_JOG_UP, IDC_JOG_DOWN};
    for (int direction = 0; direction < 2; ++direction) {
        HWND button = ::GetDlgItem(m_page->m_hWnd, static_cast<int>(ids[direction]));
        RECT rect{};
        // A disabled button (a search is running) must not move the focus,
        // though its parent gets the press.
        if (!button || !::IsWindowEnabled(button) || !::GetWindowRect(button, &rect)) continue;
        if (point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom)
            Start(direction);
    }
    return FALSE;
}

void JogControl::Start(int direction) {
    CString command;
    command.Format(u"cZGO%d,", direction);
    if (const int index = SpeedIndex(); index >= 0) command.AppendFormat(u"%d", index);
    m_moving = true;
    Send(command);
}

void JogControl::OnClicked() {
    m_moving = false;
    Send(CString(u"cZST"));
}

void JogControl::Stop() {
    if (!m_moving) return;
    m_moving = false;
    Send(CString(u"cZST"));
}

void JogControl::Send(const CString& command) {
    if (m_send) m_send(command);
}

int JogControl::SpeedIndex() const {
    if (!m_page) return -1;
    for (int i = 0; i < kJogSpeeds; ++i)
        if (m_page->IsDlgButtonChecked(static_cast<int>(IDC_JOG_SPEED1 + i)) == BST_CHECKED) return i;
    return -1;
}

bool JogControl::FollowAddress(int address, int& shownAddress, const int (&magnification)[5]) {
    if (address == 0 || address == shownAddress) return false;
    shownAddress = address;
    // The address byte can hold any value; only 1-5 name an objective.
    if (address < 1 || address > 5 || !m_page) return true;
    const int chosen = DefaultJogSpeedIndex(magnification[address - 1]);
    for (int i = 0; i < kJogSpeeds; ++i)
        m_page->CheckDlgButton(static_cast<int>(IDC_JOG_SPEED1 + i), i == chosen ? BST_CHECKED : BST_UNCHECKED);
    return true;
}
