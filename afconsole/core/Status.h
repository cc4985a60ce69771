#pragma once
// The status monitor: turns each status block the poller reads into the
// console's device state (the fields every page paints from), a text per
// field and a hexadecimal dump. Its window is a hidden child of the main
// dialog; the statics only mirror the fields for diagnosis.
#include "afconsole/core/QMRMXIds.h"
#include "afconsole/rules/StatusFields.h"
#include "platform/mfc/Mfc.h"

class Status : public CDialog, public StatusFields {
public:
    enum { IDD = IDD_STATUS };
    static constexpr int kBlockSize = 64;

    Status() : CDialog(IDD) {}
    ~Status() override;

    using CDialog::Create;
    // Makes the hidden window as a child of `parent`, the main dialog.
    virtual BOOL Create(CWnd* parent);

    // Decodes one block of kBlockSize bytes; runs on the status poller's thread.
    void Update(const BYTE* block);

    // The texts of statics 1062-1074, in their order, and the whole dump.
    CString m_strMic;
    CString m_strRevoAddress;
    CString m_strOffsetPos;
    CString m_strAfMode;
    CString m_strRevoOffsetMode;
    CString m_strSearchMode;
    CString m_strLimitStatus;
    CString m_strSearchMode2;
    CString m_strOffsetMode;
    CString m_strProgress;
    CString m_strProcedure;
    CString m_strAfStatus;
    CString m_strZPos;
    CString m_strHexBlock;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The byte at `index`, read back from its two digits of the dump.
    int HexByte(int index) const;
    // Puts the value's text on its member and its static.
    void ShowValue(CString& text, UINT id, long value);
    // Lets the progress window of the running (or just ended) procedure see it.
    void InvalidateProgressWindow(int procedure);
};
