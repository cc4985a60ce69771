#include "afconsole/core/QMRMXDlg.h"

#include <utility>

#include "afconsole/core/UsbLink.h"

BOOL CQMRMXDlg::OpenDevice() {
    // The unit before the controller, on the default kind before the alternative one.
    struct Wanted {
        WORD productId;
        LPCWSTR name;
    };
    static constexpr Wanted kWanted[] = {{kProductIdAutofocusUnit, u"QM-RMX"}, {kProductIdController, u"QM-XEPO"}};
    bool found = false;
    for (int kind : {0, 1}) {
        qm::console::SelectInterfaceGuid(kind);
        for (const Wanted& wanted : kWanted)
            if (!found && FindDevice(wanted.productId, wanted.name)) found = true;
        if (found) break;
    }
    if (!found) return FALSE;
    return OpenFoundDevice();
}

LRESULT CQMRMXDlg::OnDeviceArrival(WPARAM, LPARAM) {
    if (!qm::console::IsNoHandle(m_hDevice)) return 0;  // already open: an arrival posted twice
    // What is present before the open is tried: a device that comes while
    // it runs is a change the watcher then reports.
    std::vector<std::string> present = qm::console::PresentInterfaces();
    if (!OpenDevice()) {
        // Wait for the present devices to change rather than never again.
        StartWatcher(std::move(present));
        return 0;
    }
    CString device;
    device.Format(u"%04X:%s", static_cast<unsigned>(m_nProductId), static_cast<LPCWSTR>(m_strDeviceName));
    SetDlgItemText(IDC_DEVICE, device);
    SendCommand(CString(u"rPNM0"));
    return 0;
}

LRESULT CQMRMXDlg::OnDeviceRemoved(WPARAM, LPARAM) {
    // No job can end on a device that is gone: the run ends here. A
    // transfer's message comes last, with the watch for the device already on.
    m_setup.EndRunOnRemoval();
    StopJogs();
    SetDlgItemText(IDC_DEVICE, u"");
    StartDeviceWatch();
    m_cusDlg01.m_tab08.EndOnRemoval();
    return 0;
}
