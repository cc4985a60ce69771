/*
 * Lists the sections of the set-up and lets the user go on normally or first take sections from a
 * set-up file. Section names serve as keys: SectionNames picks them for given data and the
 * controller type, the chooser returns the selected ones, and SectionFlags turns those into the
 * flags for CopySections. In file mode CanGoNext does the whole load, from the file dialog to the
 * copy into the set-up, and then has the frame show the page again.
 */
#include "setupcontrol/wizard/DlgSetupSetupmode.h"

#include <memory>

#include "platform/base/Format.h"
#include "setupcontrol/core/DataControl.h"
#include "setupcontrol/core/QMSetupApp.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/DlgMainControl.h"
#include "setupcontrol/wizard/DlgSelectSetup.h"
#include "setupcontrol/wizard/WizardIds.h"

namespace {

// These values index kSectionTexts, kSectionFlags and m_strSections, so all of them must keep the
// same order.
enum Section { kObjective, kFilterCube, kIlluminator, kInterlock, kControl };

constexpr UINT kSectionTexts[CDlgSetupSetupmode::kSectionCount] = {
    IDS_SECTION_OBJECTIVE, IDS_SECTION_FILTER_CUBE, IDS_SECTION_ILLUMINATOR, IDS_SECTION_INTERLOCK,
    IDS_SECTION_CONTROL};
constexpr int kSectionFlags[CDlgSetupSetupmode::kSectionCount] = {
    kSetupSectionNosepiece, kSetupSectionFilter, kSetupSectionLampType, kSetupSectionInterlock,
    kSetupSectionControl};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetupSetupmode, CDlgSetupBase)
    ON_BN_CLICKED(IDC_MODE_NORMAL, &CDlgSetupSetupmode::OnMode)
    ON_BN_CLICKED(IDC_MODE_FILE, &CDlgSetupSetupmode::OnMode)
END_MESSAGE_MAP()

CDlgSetupSetupmode::CDlgSetupSetupmode() : CDlgSetupBase(IDD_SETUP_SETUPMODE) {}

BOOL CDlgSetupSetupmode::CreatePage(CDlgMainControl* parent) {
    m_pParent = parent;
    return Create(IDD_SETUP_SETUPMODE, parent);
}

UINT CDlgSetupSetupmode::GetGuidanceId() { return IDS_GUIDE_SETUP_MODE; }
int CDlgSetupSetupmode::GetPageId() { return IDD_SETUP_SETUPMODE; }

// Binds m_listSections to its control, which OnInitDialog and RefreshPage need before they use it.
void CDlgSetupSetupmode::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_SECTION_LIST, m_listSections); }

BOOL CDlgSetupSetupmode::OnInitDialog() {
    CDlgSetupBase::OnInitDialog();
    if (m_pFixedFont != nullptr) m_listSections.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFixedFont), TRUE);
    // Loaded before RefreshPage, which fills the list from these texts.
    for (int i = 0; i < kSectionCount; ++i) m_strSections[i] = CString(SetupLoadString(kSectionTexts[i]));
    RefreshPage();
    PlacePage();
    return TRUE;
}

// The composition comes from `data`, the controller type and lamp from theApp, so a file's
// sections are offered only as far as they suit the present controller.
void CDlgSetupSetupmode::SectionNames(const CSetupData& data, CStringArray& names) const {
    names.RemoveAll();
    const SetupComposition& c = data.m_Setup.composeCurrent;
    const int type = theApp.m_InfoData.m_nControllerType;
    if (c.bNosepiece) names.Add(m_strSections[kObjective]);
    // Types 5, 6 and 7 have the objective section at most.
    if (type == 5 || type == 6 || type == 7) return;
    if (type != 3 && c.bFilterCube) names.Add(m_strSections[kFilterCube]);
    if (theApp.IsLampSelectable()) names.Add(m_strSections[kIlluminator]);
    if (type != 3) names.Add(m_strSections[kInterlock]);
    names.Add(m_strSections[kControl]);
}

// Matches by text, so the section texts must differ from each other. Names that match none add
// nothing, and an empty list gives 0.
int CDlgSetupSetupmode::SectionFlags(const CStringArray& names) const {
    int flags = 0;
    for (INT_PTR n = 0; n < names.GetSize(); ++n) {
        for (int i = 0; i < kSectionCount; ++i) {
            if (names[n] == m_strSections[i]) flags |= kSectionFlags[i];
        }
    }
    return flags;
}

void CDlgSetupSetupmode::RefreshPage() {
    CStringArray names;
    SectionNames(theApp.m_SetupData, names);
    m_listSections.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i) m_listSections.AddString(names[i]);
    CheckDlgButton(IDC_MODE_NORMAL, BST_CHECKED);
    CheckDlgButton(IDC_MODE_FILE, BST_UNCHECKED);
    // CheckDlgButton sends no BN_CLICKED, so OnMode does not run and the list is enabled here.
    m_listSections.EnableWindow(TRUE);
}

void CDlgSetupSetupmode::OnMode() { m_listSections.EnableWindow(IsDlgButtonChecked(IDC_MODE_NORMAL) == BST_CHECKED); }

// Normal mode passes at once. A cancelled dialog or a failed read gives FALSE with the set-up's
// sections unchanged, since CopySections comes after both.
BOOL CDlgSetupSetupmode::CanGoNext() {
    if (IsDlgButtonChecked(IDC_MODE_NORMAL) == BST_CHECKED) return TRUE;

    CSetupData& global = theApp.m_SetupData;
    std::u16string fileName = global.m_strFileName;
    // Without a file name the dialog starts in the documents folder with a pattern as its name.
    if (fileName.empty()) fileName = qm::Format(u"%s\\*.xml", theApp.m_strMyDocuments.c_str());
    CFileDialog dialog(TRUE, u"xml", fileName.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON,
                       u"XML Files (*.xml)|*.xml||", this);
    if (dialog.DoModal() != IDOK) return FALSE;

    // Read into an object of its own, so the set-up in use stays as it is until sections are
    // copied.
    auto file = std::make_unique<CDataControl>();
    // Reading names the log after the file; until sections are taken the
    // log keeps the set-up's own name.
    const BOOL read = file->ReadXml(dialog.GetPathName());
    // Done before the result is looked at, so that a failed read puts the log's name back too.
    theApp.m_Log.SetTag(global.m_Setup.szSystemName);
    if (!read) {
        SendError(static_cast<UINT>(file->m_nErrorId), 0);
        return FALSE;
    }
    if (theApp.m_InfoData.m_nControllerType == 3) {
        // Type 3 gets no choice of sections: these two are taken together.
        file->CopySections(kSetupSectionNosepiece | kSetupSectionControl, global);
    } else {
        CStringArray names;
        // Built from the file's data, so a file whose composition has no nosepiece does not offer
        // the objective section.
        SectionNames(*file, names);
        CDlgSelectSetup chooser(this);
        chooser.SetItems(names);
        if (chooser.DoModal() != IDOK) return FALSE;
        file->CopySections(SectionFlags(chooser.m_strSelected), global);
    }
    // The re-show deletes this page: nothing of it is used after the send.
    CDlgMainControl* frame = m_pParent;
    frame->SendMessage(WM_USER_RESHOWPAGE, 0, 0);
    return TRUE;
}
