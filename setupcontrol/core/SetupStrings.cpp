#include "setupcontrol/core/SetupStrings.h"

#include "platform/base/Locale.h"

namespace {

const qm::res::StringEntry kEnglish[] = {
    {IDS_FILE_ACCESS_ERROR, u"File access error."},
    {IDS_FILE_OPENING_ERROR, u"File opening error."},
    {IDS_XML_FORMAT_ERROR, u"XML format error."},
    {IDS_RUNTIME_LOCALE, u"eng"},
};
const qm::res::StringEntry kJapanese[] = {
    {IDS_FILE_ACCESS_ERROR, u"ファイルアクセスエラーです。"},
    {IDS_FILE_OPENING_ERROR, u"ファイルを開けません。"},
    {IDS_XML_FORMAT_ERROR, u"XML の形式が正しくありません。"},
    {IDS_RUNTIME_LOCALE, u"jpn"},
};
const qm::res::StringTable kTables[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};

}  // namespace

std::span<const qm::res::StringTable> SetupStringTables() { return kTables; }

std::u16string SetupLoadString(UINT id) {
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    for (const auto& table : kTables) {
        if ((PRIMARYLANGID(table.language) == LANG_JAPANESE) != japanese) continue;
        for (const auto& entry : table.entries)
            if (entry.id == id) return entry.text;
    }
    return {};
}
