// The recipe copy and transfer page.
#include "afconsole/pages/PageTemplates.h"

namespace qm::console::templates {
namespace {

// A group box is only a frame: without WS_TABSTOP the Tab key passes over it and goes to the
// controls inside.
constexpr DWORD kGroup = BS_GROUPBOX | kShown;
// LBS_NOTIFY makes the list tell its parent window about selection changes and double clicks;
// without it the page would get no such notification. The lists are 60 units high, roughly seven
// lines of text, so WS_VSCROLL lets the user reach longer contents.
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown;
// The places the page draws its pictures at.
constexpr DWORD kImagePlace = SS_LEFT;

// Within the customise dialog's page frame, as wide as the other customise pages.
constexpr DialogItem kCus_Tab08Items[] = {
    {IDC_CUS_TAB08_COPY_GROUP, u"Button", u"Recipe Copy", kGroup, 0, 5, 6, 292, 92},
    {IDC_CUS_TAB08_SOURCE_LABEL, u"Static", u"Source", kLabel, 0, 34, 18, 80, 10},
    {IDC_CUS_TAB08_DESTINATION_LABEL, u"Static", u"Destination", kLabel, 0, 150, 18, 80, 10},
    {IDC_CUS_TAB08_IMAGE1, u"Static", nullptr, kImagePlace, 0, 10, 30, 20, 20},
    {IDC_CUS_TAB08_SOURCE, u"ListBox", nullptr, kList, 0, 34, 30, 90, 60},
    {IDC_CUS_TAB08_IMAGE1 + 1, u"Static", nullptr, kImagePlace, 0, 128, 30, 20, 20},
    {IDC_CUS_TAB08_DESTINATION, u"ListBox", nullptr, kList, 0, 150, 30, 90, 60},
    {IDC_CUS_TAB08_COPY, u"Button", u"Copy", kButton, 0, 244, 76, 48, 14},

    {IDC_CUS_TAB08_UPLOAD_GROUP, u"Button", u"Recipe Upload", kGroup, 0, 5, 104, 292, 68},
    {IDC_CUS_TAB08_UPLOAD_LABEL, u"Static", u"Recipe", kLabel, 0, 20, 146, 40, 10},
    {IDC_CUS_TAB08_IMAGE1 + 2, u"Static", nullptr, kImagePlace, 0, 20, 120, 20, 20},
    {IDC_CUS_TAB08_IMAGE1 + 3, u"Static", nullptr, kImagePlace, 0, 90, 120, 20, 20},
    {IDC_CUS_TAB08_IMAGE1 + 4, u"Static", nullptr, kImagePlace, 0, 160, 120, 20, 20},
    {0xFFFF, u"Static", u"PC", kLabel, 0, 164, 146, 20, 10},
    {IDC_CUS_TAB08_UPLOAD, u"Button", u"Upload", kButton, 0, 244, 152, 48, 14},

    {IDC_CUS_TAB08_DOWNLOAD_GROUP, u"Button", u"Recipe Download", kGroup, 0, 5, 178, 292, 68},
    {IDC_CUS_TAB08_DOWNLOAD_LABEL, u"Static", u"Recipe", kLabel, 0, 20, 220, 40, 10},
    {IDC_CUS_TAB08_IMAGE1 + 5, u"Static", nullptr, kImagePlace, 0, 20, 194, 20, 20},
    {IDC_CUS_TAB08_IMAGE1 + 6, u"Static", nullptr, kImagePlace, 0, 90, 194, 20, 20},
    {IDC_CUS_TAB08_IMAGE1 + 7, u"Static", nullptr, kImagePlace, 0, 160, 194, 20, 20},
    {0xFFFF, u"Static", u"PC", kLabel, 0, 164, 220, 20, 10},
    {IDC_CUS_TAB08_DOWNLOAD, u"Button", u"Download", kButton, 0, 244, 226, 48, 14},
};

// The id is counted from the first customise page, so this is the eighth one and the customise
// page ids have to stay consecutive. A page added to this file needs its own entry here, as
// TransferDialogs hands out just this array.
constexpr DialogTemplate kDialogs[] = {
    CustomisePage(IDD_CUS_TAB01 + 7, kCus_Tab08Items),
};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run
// and the caller has nothing to free.
std::span<const DialogTemplate> TransferDialogs() { return kDialogs; }

}  // namespace qm::console::templates
