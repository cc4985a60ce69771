/*
 * Decodes a 64-byte status block into the atomic fields of StatusFields and mirrors the values as
 * text in a dialog. Update first turns the block into 128 hexadecimal digits and then reads the
 * bytes it needs back from them through HexByte, so the dump has to be complete before any field
 * is decoded. Along the way it invalidates the progress window concerned; at the end it has the
 * main dialog show its cell settings and raises that dialog's changed flag.
 */
#include "afconsole/core/Status.h"

#include <cstdint>

#include "afconsole/core/QMRMXDlg.h"
#include "platform/mfc/DataExchange.h"

namespace {

// Where the fields lie in the block.
constexpr int kMicByte = 0x03;
constexpr int kAddressByte = 0x05;
constexpr int kOffsetByte = 0x10;  // 10h-11h, high byte first
constexpr int kModesByte = 0x12;
constexpr int kSearchByte = 0x13;
constexpr int kProgressByte = 0x1A;
constexpr int kProcedureByte = 0x1B;
constexpr int kAfStatusByte = 0x1F;
constexpr int kZByte = 0x38;  // 38h-3Bh, most significant first

constexpr int kCopyProcedure = 11;

bool IsSetupProcedure(int procedure) { return procedure >= 1 && procedure <= 3; }

// A character outside 0-9 and A-F counts as 0, lower-case letters included; the dump is written
// with %02X, which gives capitals.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

}  // namespace

Status::~Status() = default;

BOOL Status::Create(CWnd* parent) {
    m_pParentWnd = parent;
    return CDialog::Create(IDD, parent);
}

void Status::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The order must match the control ids, which run on from IDC_STATUS_VALUE1, and the order in
    // which Update hands those ids to ShowValue. The fourteenth text, the dump, does not pass
    // through ShowValue.
    CString* texts[] = {&m_strMic,        &m_strRevoAddress, &m_strOffsetPos, &m_strAfMode,   &m_strRevoOffsetMode,
                        &m_strSearchMode, &m_strLimitStatus, &m_strSearchMode2, &m_strOffsetMode, &m_strProgress,
                        &m_strProcedure,  &m_strAfStatus,    &m_strZPos,       &m_strHexBlock};
    for (int i = 0; i < 14; ++i) DDX_Text(dx, static_cast<int>(IDC_STATUS_VALUE1) + i, *texts[i]);
}

// Byte n lies at digits 2n and 2n+1: byte 05h is read at 10 and 11, and the digits 2F give 2 * 16
// + 15 = 47.
int Status::HexByte(int index) const {
    const LPCWSTR digits = m_strHexBlock;
    return HexDigit(digits[2 * index]) * 16 + HexDigit(digits[2 * index + 1]);
}

void Status::ShowValue(CString& text, UINT id, long value) {
    text.Format(u"%ld", value);
    if (m_hWnd != nullptr) SetDlgItemText(static_cast<int>(id), text);
}

void Status::InvalidateProgressWindow(int procedure) {
    CQMRMXDlg* main = dynamic_cast<CQMRMXDlg*>(m_pParentWnd);
    if (main == nullptr) return;
    const int last = m_nLastProcedure.load(std::memory_order_relaxed);
    CWnd* window = nullptr;
    // A 0 goes to the window whose procedure was painted last: with 2 painted before and 0 now,
    // the set-up window is painted once more and can see the end.
    if (IsSetupProcedure(procedure) || (procedure == 0 && IsSetupProcedure(last)))
        window = &main->m_dlg01.m_progress1;
    else if (procedure == kCopyProcedure || (procedure == 0 && last == kCopyProcedure))
        window = &main->m_dlg01.m_progress2;
    if (window != nullptr && window->m_hWnd != nullptr) window->InvalidateRect(nullptr, FALSE);
}

void Status::Update(const BYTE* block) {
    constexpr auto relaxed = std::memory_order_relaxed;
    CString rows[2];
    for (int row = 0; row < 2; ++row) {
        for (int at = row * 32; at < row * 32 + 32; at += 8) {
            const BYTE* b = block + at;
            rows[row].AppendFormat(u"%02X%02X%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                                   b[7]);
        }
    }
    if (m_hWnd != nullptr) {
        SetDlgItemText(IDC_STATUS_DUMP1, rows[0]);
        SetDlgItemText(IDC_STATUS_DUMP2, rows[1]);
    }
    m_strHexBlock = rows[0] + rows[1];

    UINT id = IDC_STATUS_VALUE1;
    // The text shows the method as the unit sent it; the field folds the
    // variants of OP (4, 5) into 3.
    const int mic = HexByte(kMicByte) & 0x0F;
    m_nMic.store(mic == 4 || mic == 5 ? 3 : mic, relaxed);
    ShowValue(m_strMic, id++, mic);
    m_nRevoAddress.store(HexByte(kAddressByte), relaxed);
    ShowValue(m_strRevoAddress, id++, m_nRevoAddress.load(relaxed));
    // The cast to 16 bits brings the sign back: FFh, FEh make 65534, which is stored as -2.
    m_nOffsetPos.store(static_cast<int16_t>(HexByte(kOffsetByte) << 8 | HexByte(kOffsetByte + 1)), relaxed);
    ShowValue(m_strOffsetPos, id++, m_nOffsetPos.load(relaxed));
    // For example 6Ch, in bits 0110 1100, gives m_nAfMode 1, the revo offset mode 1, the search
    // mode 0 and m_nLimitStatus 3.
    const int modes = HexByte(kModesByte);
    m_nAfMode.store(modes >> 2 & 1, relaxed);
    ShowValue(m_strAfMode, id++, m_nAfMode.load(relaxed));
    ShowValue(m_strRevoOffsetMode, id++, modes >> 3 & 1);
    ShowValue(m_strSearchMode, id++, modes >> 4 & 1);
    m_nLimitStatus.store(modes >> 5 & 3, relaxed);
    ShowValue(m_strLimitStatus, id++, m_nLimitStatus.load(relaxed));
    const int search = HexByte(kSearchByte);
    m_nSearchMode2.store(search & 3, relaxed);
    ShowValue(m_strSearchMode2, id++, m_nSearchMode2.load(relaxed));
    m_nOffsetMode.store(search >> 2 & 1, relaxed);
    ShowValue(m_strOffsetMode, id++, m_nOffsetMode.load(relaxed));
    m_nProgress.store(HexByte(kProgressByte), relaxed);
    ShowValue(m_strProgress, id++, m_nProgress.load(relaxed));
    const int procedure = HexByte(kProcedureByte);
    m_nProcedure.store(procedure, relaxed);
    ShowValue(m_strProcedure, id++, procedure);
    // Kept until a progress window takes it, so a procedure that starts and
    // ends between two of its paints still has its end seen.
    if (IsSetupProcedure(procedure) || procedure == kCopyProcedure) m_nProcedureSeen.store(procedure, relaxed);
    // Comes after the progress and procedure stores, since the paint it asks for reads both.
    InvalidateProgressWindow(procedure);
    m_nAfStatus.store(HexByte(kAfStatusByte), relaxed);
    ShowValue(m_strAfStatus, id++, m_nAfStatus.load(relaxed));
    // Each byte is widened to unsigned before its shift, because a top byte of 80h or more shifted
    // by 24 does not fit a signed int. FFFFFFF0h ends as -16.
    const uint32_t z = static_cast<uint32_t>(HexByte(kZByte)) << 24 | static_cast<uint32_t>(HexByte(kZByte + 1)) << 16 |
                       static_cast<uint32_t>(HexByte(kZByte + 2)) << 8 | static_cast<uint32_t>(HexByte(kZByte + 3));
    m_nZPos.store(static_cast<int32_t>(z), relaxed);
    ShowValue(m_strZPos, id++, m_nZPos.load(relaxed));

    CQMRMXDlg* main = dynamic_cast<CQMRMXDlg*>(m_pParentWnd);
    if (main != nullptr) main->ShowCellSettings();
    if (m_hWnd != nullptr) InvalidateRect(nullptr, FALSE);
    if (main != nullptr) main->m_bStatusChanged.store(1, relaxed);
}
