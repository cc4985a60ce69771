// The main dialog's report of a run without a display: what the connect
// sequence read, then the normal exit.
#include <cstdio>

#include "afconsole/core/QMRMXDlg.h"

// Keeps the stream for OnHeadlessReport, which flushes it but does not close it; the caller must
// keep it open until then.
void CQMRMXDlg::ReportWhenConnected(FILE* out) { m_report = out; }

// Writes the report once and ends the dialog through OnCancel. Without a stream it does nothing,
// so an ordinary run is unaffected.
LRESULT CQMRMXDlg::OnHeadlessReport(WPARAM, LPARAM) {
    if (m_report == nullptr) return 0;
    auto text = [this](UINT id) {
        CString value;
        GetDlgItemText(id, value);
        return value.Utf8();
    };
    const char* kinds[] = {"not identified", "the autofocus unit", "the controller with the autofocus unit"};
    // An unexpected kind falls back to 0, which keeps the index inside the three texts.
    const int kind = m_nConnectKind >= 0 && m_nConnectKind <= 2 ? m_nConnectKind : 0;
    if (!m_bConnected) {
        const std::string device = text(IDC_DEVICE);
        std::fprintf(m_report, "QM-RMX: not connected (%s).\n",
                     device.empty() ? "no autofocus unit or controller found" : ("device " + device + " refused").c_str());
    } else {
        std::fprintf(m_report, "QM-RMX: connected to %s\n", kinds[kind]);
        std::fprintf(m_report, "  device:   %s\n", text(IDC_DEVICE).c_str());
        std::fprintf(m_report, "  version:  %s (console %s)\n", text(IDC_DEVICE_VERSION).c_str(),
                     text(IDC_CONSOLE_VERSION).c_str());
        for (int i = 0; i < 5; ++i)
            std::fprintf(m_report, "  OBJ. %d:   %-6s %s\n", i + 1, m_strMagnification[i].Utf8().c_str(),
                         m_strObjectiveName[i].Utf8().c_str());
        std::fprintf(m_report, "  recipe:   %d\n", m_nCurrentRecipe);
        // Rows count from 1 and n from 0, so a current index of 2 marks the row "recipe  3".
        for (int n = 0; n < 10; ++n) {
            std::fprintf(m_report, "  recipe %2d: %-20s", n + 1, m_strRecipeName[n].Utf8().c_str());
            for (int i = 0; i < 5; ++i) std::fprintf(m_report, " %s", m_strRecipeObjectiveLabel[n][i].Utf8().c_str());
            std::fprintf(m_report, "%s\n", n == m_nCurrentRecipe ? "  (current)" : "");
        }
    }
    std::fflush(m_report);
    // Cleared before OnCancel, so a further report message returns at once instead of printing and
    // closing again.
    m_report = nullptr;
    OnCancel();
    return 0;
}
