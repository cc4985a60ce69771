/*
 * Runs one blocking exchange with the device. SendCommand routes a command into the command edit
 * and OnBnClickedSend sends what the edit holds, so typed text goes out unrouted. Lines are then
 * read until one answers the command; it is classified, dispatched and shown, or the exchange ends
 * as TIMEOUT. Dispatching may start further exchanges, which reuse the same edit, reply area and
 * clocks before the outer one returns.
 */
#include <cstring>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/core/UsbLink.h"
#include "platform/base/Clock.h"

namespace {

// Set by a time-out: the next exchange first reads and drops one line, the late answer.
BOOL g_bDrainNextReply = FALSE;

constexpr int kReadAttempts = 10;
// Lines that answer another command are passed over, not counted as failed
// reads, up to this many in one exchange.
constexpr int kMaxSkippedLines = 64;
// One read waits this long for a line, so ten take about a second.
constexpr DWORD kReadWaitMs = 100;
// As much as the SDK reads: a relayed line with ten values fits whole.
constexpr DWORD kReplyReadSize = 120;
// Stands in for the response time when the tick difference is negative as a signed number.
constexpr LONG kNegativeResponseTime = 999999999;

const char16_t* const kCaption = u"QM-RMX";
const char16_t* const kExchanging = u"送受信中";

}  // namespace

void CQMRMXDlg::SendCommand(const CString& command) {
    SetDlgItemText(IDC_COMMAND, RouteCommand(command));
    OnBnClickedSend();
}

CString CQMRMXDlg::RouteCommand(const CString& command) const {
    return CString(qm::console::RouteCommand(m_nConnectKind, command.Utf8()).c_str());
}

void CQMRMXDlg::OnBnClickedClear1() { SetDlgItemText(IDC_COMMAND, u""); }

void CQMRMXDlg::OnBnClickedClear2() {
    m_strReplyText.Empty();
    m_strReplyText2.Empty();
    UpdateData(FALSE);
}

void CQMRMXDlg::ShowMessage(UINT id) {
    CString text;
    text.LoadString(id);
    ShowText(text, MB_ICONEXCLAMATION);
}

void CQMRMXDlg::ShowText(const CString& text, UINT icon) { ShowConsoleMessage(text, icon); }

int CQMRMXDlg::ShowConsoleMessage(const CString& text, UINT type) { return ::MessageBoxW(m_hWnd, text, kCaption, type); }

std::string CQMRMXDlg::ReplyAreaText() const {
    return std::string(m_replyArea, strnlen(m_replyArea, kReplyAreaSize));
}

BOOL CQMRMXDlg::ReadReply() {
    // Clears the whole area although a read fills at most 120 bytes, so the text is always
    // terminated and keeps nothing of a longer line before it.
    std::memset(m_replyArea, 0, kReplyAreaSize);
    DWORD count = 0;
    return qm::console::ReceiveFromDeviceWaiting(m_hDevice, m_replyArea, kReplyReadSize, &count, kReadWaitMs);
}

void CQMRMXDlg::OnBnClickedSend() {
    CString device;
    GetDlgItemText(IDC_DEVICE, device);
    // The connection is judged by the device text, which OnDeviceArrival fills and OnDeviceRemoved
    // blanks.
    if (device.Find(u"QM-XEPO") < 0 && device.Find(u"QM-RMX") < 0) {
        ShowMessage(IDS_CONNECT_DEVICE);
        SetDlgItemText(IDC_EXCHANGE_STATUS, u"");
        return;
    }
    OnBnClickedClear2();
    // Paints the cleared fields now, because the reads below hold up this thread.
    UpdateWindow();
    SetDlgItemText(IDC_EXCHANGE_STATUS, u"--");

    m_nResponseTime = 0;
    m_nSendClock = m_nReplyClock = 0;
    std::memset(m_replyArea, 0, kReplyAreaSize);
    m_nSendClock = GetTickCount();

    CString typed;
    GetDlgItemText(IDC_COMMAND, typed);
    const std::string command = typed.Utf8();
    SetDlgItemText(IDC_EXCHANGE_STATUS, kExchanging);

    if (g_bDrainNextReply) {
        ReadReply();
        m_strReplyText.Empty();
        g_bDrainNextReply = FALSE;
    }
    if (command.empty()) {
        ShowMessage(IDS_INPUT_COMMAND);
        SetDlgItemText(IDC_EXCHANGE_STATUS, u"");
        return;
    }
    if (!qm::console::SendToDevice(m_hDevice, command.c_str())) return;

    int failed = 0;
    int skipped = 0;
    // The two counters are separate: silence ends the exchange at the tenth empty read, unrelated
    // lines at the 65th.
    while (failed < kReadAttempts && skipped <= kMaxSkippedLines) {
        if (!ReadReply()) {
            ++failed;
            continue;
        }
        // Copied out because a nested exchange overwrites m_replyArea.
        const std::string reply = ReplyAreaText();
        if (!qm::console::AnswersCommand(command, reply)) {
            ++skipped;
            continue;
        }
        m_nReplyClock = GetTickCount();
        // Unsigned subtraction survives the tick counter's wrap: sent at 0xFFFFFFF0 and answered
        // at 0x10 gives 32 ms.
        const LONG elapsed = static_cast<LONG>(m_nReplyClock - m_nSendClock);
        m_nResponseTime = elapsed < 0 ? kNegativeResponseTime : elapsed;
        const CString text(reply.c_str());
        m_strReplyText = text;
        // Must precede DispatchReply: it reads the command edit and m_nResponseTime, which a
        // nested exchange replaces.
        ClassifyReply(text);
        DispatchReply(text);
        UpdateData(FALSE);
        return;
    }
    m_strReplyText = u"TIMEOUT";
    g_bDrainNextReply = TRUE;
    ClassifyReply(CString(u"TIMEOUT"));
    UpdateData(FALSE);
}

void CQMRMXDlg::ClassifyReply(const CString& reply) {
    CString command;
    GetDlgItemText(IDC_COMMAND, command);
    const std::u16string text = qm::console::ClassifyReplyText(reply.Utf8(), command.Utf8(), m_nResponseTime);
    SetDlgItemText(IDC_EXCHANGE_STATUS, text.c_str());
}
