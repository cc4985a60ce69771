#pragma once
// The wizard frame: the dialog that fills the set-up control's window. It
// owns one page at a time, decides which pages the connected controller
// reaches, moves between them, paints the status and error texts and is
// the window pages and worker threads report to. It drives the busy window,
// which runs on a thread of its own, through thread messages.
#include <memory>
#include <string>

#include "platform/mfc/Mfc.h"

class CDlgSetupBase;
class CSetupData;
class CQMMessageBox;
class CQMSetupSplashThread;
class IMainControlSite;

class CDlgMainControl : public CDialog {
public:
    CDlgMainControl();
    ~CDlgMainControl() override;

    // Creates dialog 703 as a child of the control window. The events go to
    // `site`, or to the control window itself when it implements
    // IMainControlSite.
    BOOL Create(CWnd* parentCtrl, IMainControlSite* site = nullptr);

    // The control's Start, End and window destruction.
    BOOL Start();
    void End();
    void Destroy();

    // The autofocus hand-over: the console runs on the microscope alone
    // while the frame waits on a thread of its own.
    static DWORD AfSetupThread(LPVOID frame);
    // The hand-over thread's body.
    void StartAfSetup();
    // The console's path: the control module's folder and "QM-RMX.exe".
    static std::u16string AfConsolePath();

    // Loading the set-up: the device choice, then the load thread.
    BOOL Load();
    BOOL LoadSetupDataBef();
    static DWORD LoadThread(LPVOID frame);
    // The load thread's body.
    BOOL LoadSetupData();
    BOOL LoadSetupDataAft();
    void ReadZDriveType();
    void SwitchLampsOff();
    void MoveDicOutOfPosition();
    BOOL DisconnectCurrentDevice();

    void ShowPage(int pageId, BOOL check);
    BOOL CreatePageObject(CDlgSetupBase* page);
    void GoToPage(int pageId);
    void UpdatePageButtons();
    void ForgetPage(CDlgSetupBase* page);
    void SetStatus(UINT id);
    void SetError(UINT id, HRESULT hr);

    void StartBusy();
    void StopBusy();
    // The centre of the page area in screen coordinates.
    POINT GetBusyCentre() const;

    // The page button of a page (sub-pages map to their parent), 0 for none.
    static int PageButtonOf(int pageId);
    // The sub-page radio of a page, 0 for none.
    static int SubPageRadioOf(int pageId);
    // A new page object of that id, or null when the id is no page.
    static CDlgSetupBase* NewPage(int pageId);

    // Waits for `thread` to end while this thread's messages go on being
    // dispatched, so that what the thread posts or sends meanwhile is served.
    static void WaitPumping(HANDLE thread);
    CDlgSetupBase* CurrentPage() const { return m_pCurrentPage; }
    BOOL BusyRunning() const { return m_pBusyThread != nullptr; }

    CWnd* m_pParentCtrl;
    IMainControlSite* m_pSite;
    CDlgSetupBase* m_pCurrentPage;
    int m_nPageX;
    int m_nPageY;
    UINT m_nStatusId;
    UINT m_nErrorId;
    HRESULT m_hrError;
    HANDLE m_hAfThread;
    HANDLE m_hLoadThread;
    BOOL m_bFirstLoadDone;
    CQMMessageBox* m_pMessageBox;
    // The console the hand-over starts; tests point it elsewhere.
    std::u16string m_strAfConsolePath;
    HBRUSH m_brushBack;
    int m_nWidth;
    int m_nHeight;
    int m_nLastPercent;
    UINT_PTR m_nTimer;
    CQMSetupSplashThread* m_pBusyThread;
    WPARAM m_nLastTextKind;

protected:
    BOOL OnInitDialog() override;
    // Enter and Escape inside a page never close the frame.
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override;

    void OnPaint();
    void OnDestroy();
    LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    void OnPageAccessories() { GoToPage(707); }
    void OnPageSystemName() { GoToPage(718); }
    void OnPageSetupMode() { GoToPage(717); }
    void OnPageObjective() { GoToPage(713); }
    void OnPageFilterCube() { GoToPage(710); }
    void OnPageLamp() { GoToPage(719); }
    void OnPageInterlock() { GoToPage(711); }
    void OnPageControl() { GoToPage(708); }
    void OnPageEnding() { GoToPage(709); }
    void OnNext();
    void OnPrevious();
    void OnFinish();
    void OnSubPage1();
    void OnSubPage2();
    void OnSubPage3();
    void OnQuit();

    LRESULT OnUserStatus(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserError(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserErrorNotice(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserReshowPage(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserBusyOn(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserBusyOff(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoadFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnLampChanged(WPARAM wParam, LPARAM lParam);
    void OnAfSetting();
    LRESULT OnAfSetupFinished(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnConnect();
    void OnPassword();
    void OnResetSystem();

    DECLARE_MESSAGE_MAP()

private:
    IMainControlSite* Site() const;
    RECT ItemRect(int id) const;
    BOOL Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    void Check(int id, BOOL check) { CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED); }
    BOOL ItemEnabled(int id) const;
    void EnableItem(int id, BOOL enable);
    void ShowItem(int id, BOOL show);
    void FocusItem(int id);
    // The row of the first page whose button is enabled, -1 for none.
    int FirstEnabledRow() const;
    void ShowSubPages(int pageId);
    // Gives the microscope its switch and buzzer back as the load found
    // them, unless the set-up was sent. A refused call is shown; with
    // `goOn` the next one is still made. FALSE when one was refused.
    BOOL RestoreSwitchAndBuzzer(const WCHAR* operation, BOOL goOn);
    // Gives the device back at End and Destroy.
    void ReleaseDevice(BOOL lampsOff);
    // Waits for a running load thread; its result is dropped.
    void AbandonLoad();
    // Stops and joins a running hand-over thread; the host is shown again.
    void AbandonAfSetup();
    // Takes the microscope back after the console; 812 or 828 shown on failure.
    BOOL ReconnectAfterAf();
    void DestroyMessageBox();

    // What the load thread needs of the user-interface thread, taken
    // before it starts, and the set-up it read, brought into the global
    // set-up on the user-interface thread.
    HWND m_hWndLoad;
    UINT m_nLoadGuidanceId;
    BOOL m_bLoadSwitchOnLoad;
    BOOL m_bLoadBuzzerOnLoad;
    std::unique_ptr<CSetupData> m_pLoadedSetup;
    BOOL m_bLoadAbandoned;

    // The hand-over's stop signal, the window its thread reports to, and
    // whether the host was told to hide.
    HANDLE m_hAfStop;
    HWND m_hWndAf;
    BOOL m_bAfHostHidden;
    BOOL m_bAfAbandoned;
};
