// The texts of the device errors, by the low word of their codes. The library
// holds nothing but this string table; it is loaded as data.
#include "platform/base/Resources.h"

namespace {

// The key is the low word alone: a code ending in 0x04B7 finds "The device did not respond in
// time." The ids form four ascending runs, starting at 0x04B0, 0x0514, 0x0578 and 0x05DC (1200,
// 1300, 1400 and 1500), with gaps between them. A changed id detaches its text from the code that
// callers look up.
const qm::res::StringEntry kEnglish[] = {
    {0x04B0, u"A device error occurred."},
    {0x04B1, u"The device driver could not be used."},
    {0x04B2, u"The data transfer to the device failed."},
    {0x04B3, u"The device is busy with another command."},
    {0x04B4, u"The device reported an overflow."},
    {0x04B5, u"The device sent a response that could not be understood."},
    {0x04B6, u"The device refused the command."},
    {0x04B7, u"The device did not respond in time."},
    {0x04B8, u"The device is not connected."},
    {0x04B9, u"No device is selected."},
    {0x04BA, u"The device does not know the command."},
    {0x04BB, u"The device refused an argument of the command."},
    {0x04BC, u"The accessory is not mounted."},
    {0x04BD, u"The device could not take any more commands."},
    {0x04BE, u"The command is not allowed in the present state of the device."},
    {0x04BF, u"The command could not be sent to the device."},
    {0x04C0, u"No devices are available."},
    {0x0514, u"A database error occurred."},
    {0x0515, u"Only custom entries of the database can be changed."},
    {0x0516, u"The database has no free custom entry."},
    {0x0517, u"The value cannot be changed."},
    {0x0518, u"The position is not valid."},
    {0x0519, u"The code is not valid."},
    {0x051A, u"Nothing is mounted at this position."},
    {0x0578, u"The video capture could not be used."},
    {0x0579, u"The image format is not valid."},
    {0x057A, u"The image size could not be read."},
    {0x057B, u"The image could not be read."},
    {0x057C, u"The video capture is running."},
    {0x05DC, u"The handle is not valid."},
    {0x05DD, u"The file could not be created."},
};
// 0x0409 is the Windows language identifier of US English, the one language given here.
const qm::res::StringTable kStringTables[] = {{0x0409, kEnglish}};

// Only the string tables are filled in; the members left out at the end take their defaults. The
// tables have static storage, so they last as long as the module does.
const qm::res::ModuleResources kResources = {kStringTables, {}, nullptr};

}  // namespace

QM_RESOURCES(kResources)
