/*
 * Builds the host's resources as constant tables: a dialog whose single item is the set-up
 * control, the messages in two languages and the icon. The smaller tables nest in larger ones, and
 * kSetupHostResources gathers them for the program to register.
 */
#include "setuphost/SetupHostResources.h"

#include "platform/ui/dialogs/Dialogs.h"
#include "setuphost/SetupHostIds.h"

extern const unsigned char kImage_setuphost_png[];
extern const unsigned int kImage_setuphost_pngSize;

namespace {

// The control as stored with the dialog: state version 1.0 and the design
// extent (752 x 418 pixels in HIMETRIC).
const WCHAR* const kControlState[] = {u"_Version=65536", u"_ExtentX=19897", u"_ExtentY=11060"};
// The class id in braces stands where a window class name would. The item starts at 0, 0 and has
// the template's own size, so the control fills the dialog.
const qm::res::DialogItem kItems[] = {
    {IDC_QMSETUPCTRL1, u"{94E9E54B-1F7F-4B13-883C-A93C6F5577B8}", nullptr, WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 320,
     239, kControlState},
};
const qm::res::DialogTemplate kDialogs[] = {
    {IDD_QMSETUPTEST_DIALOG, 0x0409, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     WS_EX_APPWINDOW, 0, 0, 320, 239, u"QM Setup", 9, u"MS UI Gothic", kItems},
};

const qm::res::StringEntry kEnglish[] = {
    {IDS_FINISH_SETUP, u"Finish QM Setup.\nPush OK to exit."},
    {IDS_START_NO_ARGUMENT, u"The argument of QMSetup.ocx is not set."},
    {IDS_START_RUNNING, u"QMSetup.ocx is operating."},
    {IDS_START_NO_SDK, u"The SDK instance was not able to be acquired with QMSetup.ocx."},
    {IDS_START_LOCKED, u"SDK cannot be multiple started."},
};
const qm::res::StringEntry kJapanese[] = {
    {IDS_FINISH_SETUP, u"QMセットアップを終了します。\nOKを押すと終了します。"},
    {IDS_START_NO_ARGUMENT, u"QMSetup.ocxの引数が設定されていません。"},
    {IDS_START_RUNNING, u"QMSetup.ocxは動作中です。"},
    {IDS_START_NO_SDK, u"QMSetup.ocxでSDKのインスタンスを取得できませんでした。"},
    {IDS_START_LOCKED, u"SDKを多重起動することはできません。"},
};
// 0x0409 is US English and 0x0411 Japanese. Both tables hold the same ids, so a new message
// belongs in each.
const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};

const qm::res::ImageResource kImages[] = {
    {IDR_MAINFRAME, qm::res::ImageKind::Icon, {kImage_setuphost_png, kImage_setuphost_pngSize}},
};

}  // namespace

const qm::res::ModuleResources kSetupHostResources = {kStrings, {}, nullptr, kDialogs, kImages};
