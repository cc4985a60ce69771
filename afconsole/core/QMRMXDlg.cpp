#include "afconsole/core/QMRMXDlg.h"

#include "platform/mfc/DataExchange.h"

BEGIN_MESSAGE_MAP(CQMRMXDlg, CDuvAVODlg)
    ON_BN_CLICKED(IDC_SEND, &CQMRMXDlg::OnBnClickedSend)
    ON_BN_CLICKED(IDC_CLEAR1, &CQMRMXDlg::OnBnClickedClear1)
    ON_BN_CLICKED(IDC_CLEAR2, &CQMRMXDlg::OnBnClickedClear2)
    ON_MESSAGE(WM_USER_DEVICE_ARRIVAL, &CQMRMXDlg::OnDeviceArrival)
    ON_MESSAGE(WM_USER_DEVICE_REMOVED, &CQMRMXDlg::OnDeviceRemoved)
END_MESSAGE_MAP()

CQMRMXDlg::CQMRMXDlg(CWnd* parent) : CDuvAVODlg(IDD, parent) {}

// The workers call back into this class: they end before it does.
CQMRMXDlg::~CQMRMXDlg() { CloseDevice(); }

void CQMRMXDlg::DoDataExchange(CDataExchange* dx) {
    CDuvAVODlg::DoDataExchange(dx);
    DDX_Text(dx, IDC_REPLY, m_strReplyText);
    DDX_Text(dx, IDC_REPLY2, m_strReplyText2);
}
