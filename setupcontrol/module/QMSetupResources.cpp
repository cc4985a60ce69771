// The module's resources: the set-up control's string tables, its property
// page, the wizard's dialogs and picture, and its version.
#include <vector>

#include "platform/base/Resources.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "setupcontrol/core/QMSetupIds.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/WizardResources.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL | DS_SETFONT;
const qm::res::DialogItem kPageEnglish[] = {
    {0xFFFF, u"Static", u"QMSetup Control has no properties to set here.", WS_VISIBLE, 0, 13, 25, 224, 16},
};
const qm::res::DialogItem kPageJapanese[] = {
    {0xFFFF, u"Static", u"QMSetup コントロールには、ここで設定するプロパティはありません。", WS_VISIBLE, 0, 13, 25, 224, 16},
};
const qm::res::DialogTemplate kPageDialogs[] = {
    {IDD_PROPPAGE_QMSETUP, 0x0409, kPageStyle, 0, 0, 0, 250, 62, nullptr, 8, u"MS Shell Dlg", kPageEnglish},
    {IDD_PROPPAGE_QMSETUP, 0x0411, kPageStyle, 0, 0, 0, 250, 62, nullptr, 9, u"MS UI Gothic", kPageJapanese},
};

const qm::res::VersionString kVersionStrings[] = {
    {u"CompanyName", u"Orvek"},
    {u"FileDescription", u"QMSetup ActiveX Control Module"},
    {u"FileVersion", u"1, 0, 0, 1"},
    {u"InternalName", u"QMSetup"},
    {u"OriginalFilename", u"QMSetup.ocx"},
    {u"ProductName", u"QMSetup ActiveX Control Module"},
    {u"ProductVersion", u"1, 0, 0, 1"},
};
const qm::res::VersionBlock kVersionBlocks[] = {{0x0400, 1200, kVersionStrings}};
const qm::res::VersionInfo kVersion = {{1, 0, 0, 1}, {1, 0, 0, 1}, VFT_DLL, kVersionBlocks};

// The property page's dialogs followed by the wizard's.
std::vector<qm::res::DialogTemplate> AllDialogs() {
    std::vector<qm::res::DialogTemplate> dialogs(std::begin(kPageDialogs), std::end(kPageDialogs));
    const auto wizard = WizardDialogs();
    dialogs.insert(dialogs.end(), wizard.begin(), wizard.end());
    return dialogs;
}
const std::vector<qm::res::DialogTemplate> kDialogs = AllDialogs();

const qm::res::ModuleResources kResources = {SetupStringTables(), {}, &kVersion, kDialogs, WizardImages()};

}  // namespace

QM_RESOURCES(kResources)
