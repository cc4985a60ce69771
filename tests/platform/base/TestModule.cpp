// A small module for the module and resource tests. Its DllMain reports to
// the debugger output, so tests see attach and detach even after unloading.
#include "platform/base/Windows.h"

namespace {

// Id 102 has no Japanese entry, so a lookup for it can succeed only through the English table.
// 0xFFFF is the largest 16-bit id.
const qm::res::StringEntry kEnglish[] = {
    {100, u"OrvekQm"}, {101, u"Objective"}, {102, u"Only in English"}, {0xFFFF, u"Last id"}};
const qm::res::StringEntry kJapanese[] = {{100, u"OrvekQm"}, {101, u"対物レンズ"}};
// The keys are Windows language ids: 0x0409 is US English and 0x0411 is Japanese.
const qm::res::StringTable kStrings[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};

// The texts use FormatMessage inserts: %2!d! prints the second argument as an integer, and %0 ends
// the text without a line break. The second message uses its arguments out of order.
const qm::res::MessageEntry kEnglishMessages[] = {
    {0xE0020001, u"The value %1 is out of range (%2!d! to %3!d!).\r\n"},
    {0xE0020002, u"Step %2 of %1%0"},
    {0xE0020003, u"English only.\r\n"},
};
// Only the first message is translated, and its text uses %1 alone.
const qm::res::MessageEntry kJapaneseMessages[] = {{0xE0020001, u"値 %1 は範囲外です。\r\n"}};
const qm::res::MessageTable kMessages[] = {{0x0409, kEnglishMessages}, {0x0411, kJapaneseMessages}};

const qm::res::VersionString kEnglishVersion[] = {
    {u"ProductVersion", u"1, 2, 0, 7"}, {u"FileDescription", u"Test module"}, {u"CompanyName", u"Orvek"}};
const qm::res::VersionString kJapaneseVersion[] = {{u"FileDescription", u"テストモジュール"}};
const qm::res::VersionBlock kVersionBlocks[] = {{0x0409, 1200, kEnglishVersion}, {0x0411, 1200, kJapaneseVersion}};
// The two version numbers differ in their last part, 7 against 8, so mixing them up shows.
const qm::res::VersionInfo kVersion = {{1, 2, 0, 7}, {1, 2, 0, 8}, VFT_DLL, kVersionBlocks};

const qm::res::ModuleResources kResources = {kStrings, kMessages, &kVersion};

// Null until DllMain has run for process attach.
HINSTANCE g_instance = nullptr;

}  // namespace

QM_RESOURCES(kResources)

QM_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    // The handle is stored before a refusal can return, and the attach text is sent in that case
    // too.
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        // DllMain does nothing for thread starts and ends, so those calls are turned off.
        DisableThreadLibraryCalls(instance);
        OutputDebugStringA("test module: attach\n");
#ifdef QM_TEST_REFUSE_ATTACH
        // Returning FALSE for process attach makes the load fail.
        return FALSE;
#endif
    } else if (reason == DLL_PROCESS_DETACH) {
        // For a detach, reserved is null when the module is unloaded and non-null when the process
        // is ending.
        OutputDebugStringA(reserved ? "test module: detach at exit\n" : "test module: detach\n");
    }
    return TRUE;
}

QM_EXPORT HINSTANCE TestModuleInstance() { return g_instance; }

// The module reads its own string table through its instance handle.
QM_EXPORT int TestModuleLoadString(UINT id, char* buffer, int size) { return LoadStringA(g_instance, id, buffer, size); }
