#pragma once
// Customise page 8: copies one recipe of the autofocus unit onto another,
// uploads every parameter block of the unit into a recipe parameter file and
// downloads such a file back. A transfer is paced by a worker thread that
// sends the page one message per block and waits for it; every command and
// every file access happens on the window thread inside those messages.
#include <string>

#include "afconsole/pages/CustomisePage.h"
#include "afconsole/pages/PageIds.h"
#include "platform/base/IniDocument.h"
#include "platform/base/Threads.h"

class Cus_Tab08 : public CustomisePage {
public:
    enum { IDD = IDD_CUS_TAB01 + 7 };
    Cus_Tab08() : CustomisePage(IDD) {}
    ~Cus_Tab08() override;

    // Source and destination: the ten recipes each, filled by the main dialog.
    CListBox m_listSource;
    CListBox m_listDestination;
    // The file of the transfer under way, or of the last one.
    CString m_strFilePath;

    // The current recipe as the source, the next one (9 then 0) as the destination.
    void InitRecipeSelection();
    void OnBnClickedCopy();
    void OnBnClickedUpload();
    void OnBnClickedDownload();
    // Whether an upload or a download runs; the main dialog refuses to end meanwhile.
    bool Transferring() const { return m_transfer != Transfer::Idle; }
    // A copy holds the console disabled from "cCPY" until it ends: the
    // progress window saw the unit's procedure end, or the unit went away.
    // Each gives the hold back once.
    void EndCopy();
    // The unit went away: a copy or a transfer under way ends at once.
    void EndOnRemoval();

    // One key of the transfer's file: its text, or "ERROR" when it is
    // missing, at most 254 characters of it.
    CString ReadIniValue(const CString& section, const CString& key) const;

    void EnableControls() override;
    void DisableControls() override;
    void SetJapaneseLabels() override;

    static DWORD UploadThread(LPVOID page);
    static DWORD DownloadThread(LPVOID page);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    void OnDestroy();
    LRESULT OnUploadEnd(WPARAM, LPARAM);
    LRESULT OnUploadBlock(WPARAM block, LPARAM);
    LRESULT OnDownloadBlock(WPARAM block, LPARAM);
    LRESULT OnDownloadEnd(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    enum class Transfer { Idle, Uploading, Downloading };

    void ShowText(const CString& text, UINT icon);
    // Shows the progress window at 0 % under the title, the console disabled.
    void StartProgress(const CString& title);
    void ShowProgress(int percent);
    // Starts the pacing thread of the transfer; false when none could start.
    bool StartTransfer(Transfer kind, LPTHREAD_START_ROUTINE thread);
    // Ends the transfer: progress window hidden, console enabled again.
    void EndTransfer();
    // A block failed: the transfer ends with the message naming it, the
    // thread stops.
    LRESULT FailTransfer(int block);
    // Every block is in: the upload ends with its message.
    void CompleteUpload();
    void JoinTransferThread();
    // A copy that no procedure end will close (the unit refused it or is
    // gone): its window goes and the console comes back.
    void AbandonCopy();
    // The transfer's file is read whole when it starts and, for an upload,
    // written whole at its end: key by key, the file would be locked,
    // re-read, rewritten and synced some 7,500 times.
    bool LoadFile();
    bool SaveFile() const;
    // An upload's first block: whether the file can be written, without
    // writing it or making it.
    bool ProbeUploadFile();
    // The pacing loop of both transfers.
    static DWORD Pace(LPVOID page, UINT blockMessage, UINT endMessage);

    Transfer m_transfer = Transfer::Idle;
    // The block the transfer handles next.
    int m_nNextBlock = 0;
    qm::IniDocument m_file;
    HANDLE m_hTransferThread = nullptr;
    // Set once the window goes: a block still on its way is not handled.
    bool m_bClosing = false;
    bool m_bCopying = false;
};
