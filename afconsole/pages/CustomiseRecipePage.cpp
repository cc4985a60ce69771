/*
 * Carries out Load and Save for a recipe page by sending text commands through the main dialog.
 * The helpers look the host up on every call and, without one, send nothing or answer 0 or false.
 * Both button handlers keep the console disabled while they work and enable it again at the end.
 */
#include "afconsole/pages/CustomiseRecipePage.h"

#include "afconsole/pages/Cus_Dlg01.h"

namespace {
constexpr int kJapanese = 411;
}

BEGIN_MESSAGE_MAP(CustomiseRecipePage, CConsolePage)
    ON_BN_CLICKED(IDC_CUS_LOAD, &CustomiseRecipePage::OnBnClickedLoad)
    ON_BN_CLICKED(IDC_CUS_SAVE, &CustomiseRecipePage::OnBnClickedSave)
END_MESSAGE_MAP()

void CustomiseRecipePage::DoDataExchange(CDataExchange* dx) {
    CConsolePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CUS_RECIPE, m_cmbRecipe);
}

void CustomiseRecipePage::SendCommand(const CString& command) {
    if (ConsolePageHost* host = Host()) host->SendCommand(command);
}

int CustomiseRecipePage::CurrentRecipe() const {
    const ConsolePageHost* host = Host();
    return host ? host->m_nCurrentRecipe : 0;
}

void CustomiseRecipePage::MarkChanged() {
    if (ConsolePageHost* host = Host()) host->m_bCustomizeChanged = 1;
}

bool CustomiseRecipePage::Japanese() const {
    const ConsolePageHost* host = Host();
    return host && host->m_nLanguage == kJapanese;
}

void CustomiseRecipePage::SetTexts(std::initializer_list<std::pair<UINT, const char16_t*>> texts) {
    for (const auto& [id, text] : texts) SetDlgItemText(id, text);
}

void CustomiseRecipePage::EnableCommands(bool enable) {
    // The page names only its own controls; an id its template lacks is skipped.
    std::vector<UINT> ids = CommandControls();
    ids.push_back(IDC_CUS_SAVE);
    ids.push_back(IDC_CUS_LOAD);
    for (UINT id : ids)
        if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

void CustomiseRecipePage::OnBnClickedLoad() {
    ConsolePageHost* host = Host();
    if (!host) return;
    // Asked first, while the changes still belong to the current recipe; the command below makes
    // another one current.
    host->CustomizeDialog().ConfirmSaveChanges();
    host->DisableAllControls();
    // The index counts from zero and goes out unchanged: the third entry sends "cI2S19,2".
    const short recipe = static_cast<short>(m_cmbRecipe.GetCurSel());
    CString command;
    command.Format(u"cI2S19,%d", recipe);
    host->SendCommand(command);
    host->SendCommand(CString(u"rI2R19"));
    host->UpdateRecipeLists();
    host->EnableAllControls();
}

void CustomiseRecipePage::OnBnClickedSave() {
    ConsolePageHost* host = Host();
    if (!host) return;
    host->DisableAllControls();
    const CString question(Japanese() ? u"上記設定を保存します。" : u"The above setup will be saved.");
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        host->SendCommand(CString(u"cDEA7"));
        // Cleared only after a Yes; after a No the changes still count as unsaved.
        host->m_bCustomizeChanged = 0;
    }
    // Reached after either answer, so a No does not leave the console disabled.
    host->EnableAllControls();
}
