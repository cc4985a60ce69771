#pragma once
// Resource tables of a module or a program.
//
// How a module (or a program) declares its resources
// ----------------------------------------------------
// Write the tables as constant C++ data in one source file of the module,
// texts as UTF-16 literals, and publish them with QM_RESOURCES once per
// module or program:
//
//     #include "platform/base/Resources.h"
//
//     namespace {
//     const qm::res::StringEntry kEnglish[] = {{100, u"OrvekQm"}, {101, u"Ready."}};
//     const qm::res::StringEntry kJapanese[] = {{100, u"OrvekQm"}, {101, u"準備完了。"}};
//     const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};
//
//     const qm::res::MessageEntry kMessages[] = {{0xE0020001, u"The value is out of range.\r\n"}};
//     const qm::res::MessageTable kMessageTables[] = {{0x0409, kMessages}};
//
//     const qm::res::VersionString kVersionStrings[] = {
//         {u"ProductVersion", u"1, 0, 0, 1"}, {u"FileDescription", u"Example"}};
//     const qm::res::VersionBlock kVersionBlocks[] = {{0x0409, 1200, kVersionStrings}};
//     const qm::res::VersionInfo kVersion = {{1, 0, 0, 1}, {1, 0, 0, 1}, VFT_DLL, kVersionBlocks};
//
//     const qm::res::ModuleResources kResources = {kStrings, kMessageTables, &kVersion};
//     }  // namespace
//     QM_RESOURCES(kResources)
//
// QM_RESOURCES exports the C function QmModuleResources() returning the
// table, so LoadString, FormatMessage and the version functions find it by
// HMODULE, by file path and in a module loaded with LOAD_LIBRARY_AS_DATAFILE;
// it also registers the program's own table (HMODULE NULL). Any part may be
// left empty. Dialog templates and images (DialogResources.h) follow the
// version: {kStrings, kMessageTables, &kVersion, kDialogs, kImages}. String ids are 16-bit, as Windows string tables have them.
#include <span>

#include "platform/base/DialogResources.h"
#include "platform/base/Types.h"
#include "platform/base/VersionInfo.h"

namespace qm::res {

struct StringEntry {
    UINT id;
    const WCHAR* text;
};
struct StringTable {
    LANGID language;
    std::span<const StringEntry> entries;
};

struct MessageEntry {
    DWORD id;
    const WCHAR* text;
};
struct MessageTable {
    LANGID language;
    std::span<const MessageEntry> entries;
};

struct VersionString {
    const WCHAR* name;
    const WCHAR* value;
};
// One "\StringFileInfo\<language><codePage>" block, e.g. 0x0409, 1200 for
// "040904b0"; it is listed in "\VarFileInfo\Translation" too.
struct VersionBlock {
    LANGID language;
    WORD codePage;
    std::span<const VersionString> strings;
};
// Four parts each, most significant first: 1, 2, 3, 4 is version 1.2.3.4.
struct VersionInfo {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileType;
    std::span<const VersionBlock> blocks;
};

struct ModuleResources {
    std::span<const StringTable> strings;
    std::span<const MessageTable> messages;
    const VersionInfo* version = nullptr;
    std::span<const DialogTemplate> dialogs = {};
    std::span<const ImageResource> images = {};
};

// The exported entry point QM_RESOURCES defines.
inline constexpr const char* kResourcesExport = "QmModuleResources";
using ResourcesProc = const ModuleResources* (*)();

// Keeps the program's table known while the object lives (QM_RESOURCES).
class Registration {
public:
    explicit Registration(const ModuleResources* resources);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    const ModuleResources* m_resources;
};

// The table of a loaded module, or of the program for NULL; nullptr when it
// has none or the handle is not a loaded module.
const ModuleResources* FindResources(HMODULE module);

// The template with that id in the UI language (else the best other
// language, as for strings); nullptr when the module has none.
const DialogTemplate* FindDialog(HMODULE module, UINT id);
// The picture of that id and kind; nullptr when missing.
const ImageResource* FindImage(HMODULE module, UINT id, ImageKind kind);

}  // namespace qm::res

#define QM_RESOURCES(table)                                                                          \
    QM_EXPORT const ::qm::res::ModuleResources* QmModuleResources() { return &(table); }            \
    namespace {                                                                                      \
    const ::qm::res::Registration qmResourcesRegistration_(&(table));                                \
    }
