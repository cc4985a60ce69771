/*
 * Defines the module's strings, messages and version data as constant tables, nested step by step
 * into kResources, which SdkResources hands out by reference. The tables are immutable, so readers
 * need no lock.
 */
#include "SDK/core/SdkResources.h"

namespace {

const qm::res::StringEntry kStrings[] = {{IDS_PROJNAME, u"OrvekQm"}};
// Both languages share one array, so a string added to kStrings appears under each of them.
const qm::res::StringTable kStringTables[] = {{0x0409, kStrings}, {0x0411, kStrings}};

// The parameter objects' codes (0x60020002 is a success: the value was set,
// clipped).
const qm::res::MessageEntry kMessages[] = {
    {0x60020002, u"The parameter value was clipped to the lower or higher bound.\r\n"},
    {0xE0020000, u"Undefined parameter error\r\n"},
    {0xE0020001, u"The parameter is read-only.\r\n"},
    {0xE0020003, u"The data type of the parameter is fixed.\r\n"},
    {0xE0020004, u"The limitation type of the parameter is illegal.\r\n"},
    {0xE0020005, u"The unit is not specified.\r\n"},
    {0xE0020006, u"This feature is not supported with non-numerical data types.\r\n"},
    {0xE0020007, u"There are too many steps in the range.\r\n"},
    {0xE0020008, u"The value could not be found in the enumeration set.\r\n"},
    {0xE0020009, u"The enumeration set is empty.\r\n"},
    {0xE002000A, u"The index of the value is not available due to a zero increment.\r\n"},
};
const qm::res::MessageTable kMessageTables[] = {{0x0409, kMessages}};

const qm::res::VersionString kVersionStrings[] = {
    {u"CompanyName", u"Orvek"},
    {u"FileDescription", u"OrvekQm Module"},
    {u"FileVersion", u"1, 0, 0, 1"},
    {u"InternalName", u"OrvekQm"},
    {u"OriginalFilename", u"OrvekQm.DLL"},
    {u"ProductName", u"OrvekQm Module"},
    {u"ProductVersion", u"1, 0, 0, 1"},
};
// Language 0x0409 with code page 1200 (0x04B0) forms the block name "040904b0", under which
// GetSdkVersion asks for ProductVersion. Changing either number breaks that query.
const qm::res::VersionBlock kVersionBlocks[] = {{0x0409, 1200, kVersionStrings}};
// The numeric versions stand apart from the texts in kVersionStrings, so a new version has to be
// entered in both places.
const qm::res::VersionInfo kVersion = {{1, 0, 0, 1}, {1, 0, 0, 1}, VFT_DLL, kVersionBlocks};

const qm::res::ModuleResources kResources = {kStringTables, kMessageTables, &kVersion};

}  // namespace

QM_RESOURCES(kResources)

const qm::res::ModuleResources& SdkResources() { return kResources; }
