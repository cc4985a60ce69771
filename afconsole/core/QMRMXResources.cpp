#include "afconsole/core/QMRMXResources.h"

#include "afconsole/core/QMRMXIds.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace {

// The console pane, at the foot of the main dialog.
const qm::res::DialogItem kMainItems[] = {
    {IDC_COMMAND, u"Edit", nullptr, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 7, 250, 150, 14},
    {IDC_SEND, u"Button", u"Send", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 162, 250, 40, 14},
    {IDC_CLEAR1, u"Button", u"Clear1", WS_VISIBLE | WS_TABSTOP, 0, 207, 250, 40, 14},
    {IDC_CLEAR2, u"Button", u"Clear2", WS_VISIBLE | WS_TABSTOP, 0, 252, 250, 40, 14},
    {IDC_BUTTON1, u"Button", u"Button1", WS_VISIBLE | WS_TABSTOP, 0, 297, 250, 40, 14},
    {IDC_DEVICE, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, 7, 268, 90, 12},
    {IDC_EXCHANGE_STATUS, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, 102, 268, 235, 12},
    {IDC_REPLY, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, 7, 284, 330, 12},
    {IDC_REPLY2, u"Static", u"", WS_VISIBLE | SS_LEFT | WS_BORDER, 0, 7, 300, 330, 12},
    {IDC_EDIT_SPARE, u"Edit", nullptr, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 7, 316, 330, 14},
};
constexpr DWORD kMainStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;
// One template for both languages: the pane's texts are the same in each.
const qm::res::DialogTemplate kDialogs[] = {
    {IDD_QMRMX_DIALOG, 0x0409, kMainStyle, WS_EX_APPWINDOW, 0, 0, 344, 337, u"QM-RMX", 9, u"MS UI Gothic", kMainItems},
};

const qm::res::StringEntry kEnglish[] = {
    {IDS_CONNECT_DEVICE, u"Please connect with a device."},
    {IDS_INPUT_COMMAND, u"Please input a send command."},
};
const qm::res::StringEntry kJapanese[] = {
    {IDS_CONNECT_DEVICE, u"デバイスに接続してください"},
    {IDS_INPUT_COMMAND, u"送信コマンドを入力してください。"},
};
const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};

}  // namespace

const qm::res::ModuleResources kQMRMXResources = {kStrings, {}, nullptr, kDialogs, {}};
