#pragma once
// What the pages share with the console's main dialog: the state it reads
// from the unit, and the services it offers them. The pages sit below the
// main dialog, so they see it through this class only.
#include "afconsole/rules/StatusFields.h"
#include "platform/mfc/Mfc.h"

class CConsolePage;
class CSetup;
class Dlg01;
class Cus_Dlg01;

class ConsolePageHost {
public:
    // One exchange of the command, routed for the connection.
    virtual void SendCommand(const CString& command) = 0;
    // The main dialog's own window.
    virtual CWnd& MainWindow() = 0;
    // The device state of the status monitor.
    virtual StatusFields& DeviceStatus() = 0;
    // The pages that others reach: the set-up executor, the set-up
    // reservation dialog and the customise dialog.
    virtual CSetup& SetupExecutor() = 0;
    virtual Dlg01& ReservationDialog() = 0;
    virtual Cus_Dlg01& CustomizeDialog() = 0;

    // Navigation: every command control of the console at once.
    virtual void EnableAllControls() = 0;
    virtual void DisableAllControls() = 0;
    // Recipes and the device-state display.
    virtual void ReadRecipeNames() = 0;
    virtual void UpdateRecipeLists() = 0;
    virtual void ReadCustomizeSettings() = 0;
    virtual void ShowCellSettings() = 0;
    // Navigation: a page by its number 1-8 (any other hides them all), the
    // objective page as its button shows it, the exit sequence, and the
    // console locked but for the running search's OFF.
    virtual void ShowPage(int page) = 0;
    virtual void OnBnClickedObjInfo() = 0;
    virtual void OnBnClickedExit() = 0;
    virtual void LockForSearch1() = 0;
    virtual void LockForSearch2() = 0;

    // Recipe names: closes the console as its Exit button does, once the
    // page that asks has returned.
    virtual void CloseConsole() = 0;
    // The main operation page: the address buttons of the three pages that
    // carry them.
    virtual void UpdateRevolverButtons() = 0;
    virtual void SetRevolverButtonLabels() = 0;
    // Objective registration, focus information and calibration: the page
    // by number (1-8, Tab01-Tab08) and the soft limits as the last "aFLR"
    // answer left them.
    virtual CConsolePage* ConsolePage(int page) = 0;
    int GetUpperSoftLimit() const { return m_nUpperSoftLimit; }
    int GetLowerSoftLimit() const { return m_nLowerSoftLimit; }

    // What the connect sequence and single reads leave for the pages.
    int m_nMagnification[5] = {};
    int m_nObjectiveCode[5] = {};
    CString m_strMagnification[5];
    CString m_strObjectiveName[5];
    CString m_strRecipeName[10];
    CString m_strRecipeObjectiveLabel[10][5];
    int m_nRecipeObjectiveCode[10][5] = {};
    int m_nLastAjo[5] = {};
    int m_nCurrentRecipe = 0;
    int m_nUpperSoftLimit = 0;
    int m_nLowerSoftLimit = 0;
    CString m_strLastRecipeName;
    CString m_strLastCellReply;
    int m_nLanguage = 0;
    int m_nConnectKind = 0;
    BYTE m_bObjectiveChanged = 0;
    int m_nAutoLowerLimitOn = 0;
    int m_nAutoLowerLimit = 0;
    BYTE m_bTransferring = 0;
    CString m_strLastParameterBlock;
    BYTE m_bCustomizeChanged = 0;
    BYTE m_bConnected = 0;
    int m_nRequestedAddress = 0;
    CString m_strProgressTitle;
    int m_nBlock19Code[5] = {};
    // Set-up runs and transfers holding the console disabled: a repaint
    // re-enables it only when none does.
    int m_nDisableHolds = 0;
    // The reply areas of the console pane, and the head and data of the
    // reply dispatched last.
    CString m_strReplyText;
    CString m_strReplyText2;
    CString m_strReplyHead;
    CString m_strReplyData;

    // Set-up reservations: what the reservation dialog and the executor
    // need of the main dialog and of its other pages.
    // The recipe row chosen on the focus-information recipe page, and
    // whether its Inside Setup is ticked.
    virtual int SelectedRecipe() = 0;
    virtual BOOL InnerSurfaceSelected() = 0;
    // Whether the "Focus Info." page button is the checked one.
    virtual BOOL FocusInfoPageSelected() = 0;
    // Shows page 1-8 (Tab01-Tab08) alone.
    virtual void ShowPageNumber(int page) = 0;
    // A message box of the console; returns the button chosen.
    virtual int ShowConsoleMessage(const CString& text, UINT type) = 0;
    // The text for the user's language: Japanese when it is 411.
    CString LanguageText(const char16_t* english, const char16_t* japanese) const {
        return CString(m_nLanguage == 411 ? japanese : english);
    }

protected:
    ~ConsolePageHost() = default;
};
