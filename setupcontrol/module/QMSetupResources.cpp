// The module's resources: the set-up control's string tables, its property
// page, its tool-box bitmap, the wizard's dialogs and pictures, and its
// version.
#include <span>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "setupcontrol/core/QMSetupIds.h"
#include "setupcontrol/core/SetupStrings.h"
#include "setupcontrol/wizard/WizardResources.h"

extern const unsigned char kImage_qmsetup_png[];
extern const unsigned int kImage_qmsetup_pngSize;

namespace {

// WS_CHILD with DS_CONTROL lets the page sit inside a property frame and take part in its tab
// order; DS_SETFONT makes the point size and face in the templates count.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL | DS_SETFONT;
const qm::res::DialogItem kPageEnglish[] = {
    {0xFFFF, u"Static", u"QMSetup Control has no properties to set here.", WS_VISIBLE, 0, 13, 25, 224, 16},
};
const qm::res::DialogItem kPageJapanese[] = {
    {0xFFFF, u"Static", u"QMSetup コントロールには、ここで設定するプロパティはありません。", WS_VISIBLE, 0, 13, 25, 224, 16},
};
// Both templates carry the same id and differ by language, so an id alone does not pick one.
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
// These numbers stand apart from the FileVersion and ProductVersion texts above; a new version has
// to be entered in both places.
const qm::res::VersionInfo kVersion = {{1, 0, 0, 1}, {1, 0, 0, 1}, VFT_DLL, kVersionBlocks};

const qm::res::ImageResource kControlImages[] = {
    {IDB_QMSETUP, qm::res::ImageKind::Bitmap, {kImage_qmsetup_png, kImage_qmsetup_pngSize}},
};

// The control's own resources followed by the wizard's.
template <typename T>
std::vector<T> Joined(std::span<const T> control, std::span<const T> wizard) {
    std::vector<T> all(control.begin(), control.end());
    all.insert(all.end(), wizard.begin(), wizard.end());
    return all;
}
// The element type is spelled out because a plain array does not deduce to a span. The join runs
// while the module loads, so the wizard's tables must not wait for another source file's dynamic
// initialisation.
const std::vector<qm::res::DialogTemplate> kDialogs = Joined<qm::res::DialogTemplate>(kPageDialogs, WizardDialogs());
const std::vector<qm::res::ImageResource> kImages = Joined<qm::res::ImageResource>(kControlImages, WizardImages());

// Statics of one source file are initialised from top to bottom, so this has to stay below
// kDialogs and kImages; above them it would take vectors not yet constructed.
const qm::res::ModuleResources kResources = {SetupStringTables(), {}, &kVersion, kDialogs, kImages};

}  // namespace

QM_RESOURCES(kResources)
