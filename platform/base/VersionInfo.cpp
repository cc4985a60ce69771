/*
 * Answers version queries by packing a module's version resource into one flat block that links
 * its parts by offsets, so a plain byte copy in the caller's buffer works at any address. The size
 * call and the fill call each build that block anew through BlockOf and keep nothing between them.
 * Queries read only the caller's copy, checking its magic number first, and answer with pointers
 * into it, which last as long as that buffer does. The A and W functions share this path and
 * differ in converting their arguments and in which stored text a string query returns.
 */
#include "platform/base/VersionInfo.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Errors.h"
#include "platform/base/LoadedModules.h"
#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/base/StringFunctions.h"

namespace {

// The block GetFileVersionInfo hands out: a header, the translations, the
// string entries, then the texts they point at (offsets from the block's
// start; each value is there in UTF-16 and in UTF-8 for the A functions).
constexpr uint32_t kMagic = 0x49564D51;  // "QMVI"

// Sits at offset 0, where Query reads it through a cast. The size, counts and offsets are known
// only once everything else is appended, so BuildBlock writes them as zero first and fills them in
// last.
struct Header {
    uint32_t magic;
    uint32_t size;
    VS_FIXEDFILEINFO fixed;
    uint32_t translationCount;
    uint32_t translationOffset;
    uint32_t entryCount;
    uint32_t entryOffset;
};

struct Entry {
    DWORD translation;   // MAKELONG(language, code page)
    uint32_t nameOffset;
    uint32_t wideOffset;
    // Both lengths leave out the terminator: UTF-16 units here, bytes in narrowLength. Query adds
    // the one.
    uint32_t wideLength;
    uint32_t narrowOffset;
    uint32_t narrowLength;
};

class BlockWriter {
public:
    // Pads to a multiple of 4 first, because the DWORD and Entry arrays are later read in place.
    // With 105 bytes written, three zeros follow and the next piece gets offset 108. It returns an
    // offset, not a pointer, since the vector may move as it grows.
    uint32_t Append(const void* data, size_t bytes) {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
        auto offset = static_cast<uint32_t>(m_bytes.size());
        auto p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + bytes);
        return offset;
    }
    uint32_t AppendWide(const std::u16string& text) { return Append(text.c_str(), (text.size() + 1) * 2); }
    uint32_t AppendNarrow(const std::string& text) { return Append(text.c_str(), text.size() + 1); }
    uint8_t* At(uint32_t offset) { return m_bytes.data() + offset; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// The version words run from the most significant down: {1, 2, 3, 4} gives 0x00010002 for high = 0
// and 0x00030004 for high = 2.
DWORD Pack(const WORD v[4], int high) { return MAKELONG(v[high + 1], v[high]); }

std::vector<uint8_t> BuildBlock(const qm::res::VersionInfo& info) {
    BlockWriter writer;
    Header header{};
    header.magic = kMagic;
    header.fixed = {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION,
                    Pack(info.fileVersion, 0), Pack(info.fileVersion, 2),
                    Pack(info.productVersion, 0), Pack(info.productVersion, 2),
                    VS_FFI_FILEFLAGSMASK, 0, VOS_NT_WINDOWS32, info.fileType, VFT2_UNKNOWN, 0, 0};
    // Reserves the header's place, so that it comes first whatever follows.
    writer.Append(&header, sizeof header);

    std::vector<DWORD> translations;
    std::vector<Entry> entries;
    for (const qm::res::VersionBlock& block : info.blocks) {
        DWORD translation = MAKELONG(block.language, block.codePage);
        translations.push_back(translation);
        for (const qm::res::VersionString& s : block.strings) {
            // An entry without a name or value is left out, though its block's translation stays
            // listed.
            if (!s.name || !s.value) continue;
            // A braced list is evaluated left to right, so the texts land in the block as name,
            // UTF-16 value, UTF-8 value.
            entries.push_back({translation, writer.AppendWide(s.name), writer.AppendWide(s.value),
                               static_cast<uint32_t>(qm::wcslen16(s.value)), writer.AppendNarrow(qm::ToUtf8(s.value)),
                               static_cast<uint32_t>(qm::ToUtf8(s.value).size())});
        }
    }
    // The arrays follow the texts because the entries collect their offsets while the texts are
    // being appended.
    uint32_t translationOffset = writer.Append(translations.data(), translations.size() * sizeof(DWORD));
    uint32_t entryOffset = writer.Append(entries.data(), entries.size() * sizeof(Entry));
    std::vector<uint8_t> bytes = writer.Take();
    // Taken only now that the vector has stopped growing; an earlier pointer could dangle after a
    // reallocation.
    auto* h = reinterpret_cast<Header*>(bytes.data());
    h->size = static_cast<uint32_t>(bytes.size());
    h->translationCount = static_cast<uint32_t>(translations.size());
    h->translationOffset = translationOffset;
    h->entryCount = static_cast<uint32_t>(entries.size());
    h->entryOffset = entryOffset;
    return bytes;
}

// The version block of a module or program file, or nullopt with the error.
std::optional<std::vector<uint8_t>> BlockOf(const std::string& fileName, DWORD* error) {
    DWORD findError = ERROR_FILE_NOT_FOUND;
    auto path = qm::modules::FindModuleFile(fileName, &findError);
    if (!path) {
        *error = findError == ERROR_MOD_NOT_FOUND ? ERROR_FILE_NOT_FOUND : findError;
        return std::nullopt;
    }
    std::error_code ec;
    // Compares the files themselves, not the spelling of their paths, so a link to the program
    // counts as the program. If the comparison fails, the result is false and the file is loaded
    // like a module.
    bool program = std::filesystem::equivalent(*path, qm::modules::ProgramPath(), ec);
    HMODULE module = program ? nullptr : LoadLibraryExA(path->c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!program && !module) {
        *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return std::nullopt;
    }
    const qm::res::ModuleResources* resources = qm::res::FindResources(module);
    std::optional<std::vector<uint8_t>> block;
    if (resources && resources->version) block = BuildBlock(*resources->version);
    else *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    // The block holds copies of the texts, so it outlives the module. The program has no handle
    // here and nothing to release.
    if (module) FreeLibrary(module);
    return block;
}

DWORD Size(const std::string& fileName, LPDWORD handle) {
    // Set before the lookup, so it is 0 on failure too.
    if (handle) *handle = 0;
    DWORD error = 0;
    auto block = BlockOf(fileName, &error);
    if (!block) {
        SetLastError(error);
        return 0;
    }
    return static_cast<DWORD>(block->size());
}

BOOL Fill(const std::string& fileName, DWORD length, LPVOID data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = 0;
    auto block = BlockOf(fileName, &error);
    if (!block) {
        SetLastError(error);
        return FALSE;
    }
    // A short buffer is refused rather than cut, so VerQueryValue never
    // follows an offset past its end.
    if (length < block->size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block->data(), block->size());
    return TRUE;
}

// Empty parts are dropped, so leading, doubled and trailing separators don't matter: "\" gives no
// parts and "\VarFileInfo\Translation" gives two.
std::vector<std::u16string> SplitPath(const std::u16string& subBlock) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : subBlock) {
        if (c == u'\\' || c == u'/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::optional<DWORD> ParseTranslation(const std::u16string& hex) {
    if (hex.size() != 8) return std::nullopt;
    DWORD value = 0;
    for (char16_t c : hex) {
        int digit = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<DWORD>(digit);
    }
    // The parsed 0x040904B0 becomes 0x04B00409, the same word order as Entry::translation, so
    // Query can compare the two directly.
    return MAKELONG(HIWORD(value), LOWORD(value));   // "040904b0": language, then code page
}

BOOL Query(LPCVOID block, const std::u16string& subBlock, bool wide, LPVOID* buffer, UINT* length) {
    if (!block || !buffer || !length) return FALSE;
    auto base = static_cast<const uint8_t*>(block);
    auto header = static_cast<const Header*>(block);
    if (header->magic != kMagic) return FALSE;
    std::vector<std::u16string> parts = SplitPath(subBlock);
    // An empty path and a lone "\" both end up here and select the fixed information.
    if (parts.empty()) {
        *buffer = const_cast<VS_FIXEDFILEINFO*>(&header->fixed);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    // With no translations stored this falls through and fails at the three-part test below.
    if (parts.size() == 2 && _wcsicmp(parts[0].c_str(), u"VarFileInfo") == 0 &&
        _wcsicmp(parts[1].c_str(), u"Translation") == 0 && header->translationCount > 0) {
        *buffer = const_cast<uint8_t*>(base + header->translationOffset);
        *length = header->translationCount * sizeof(DWORD);
        return TRUE;
    }
    if (parts.size() != 3 || _wcsicmp(parts[0].c_str(), u"StringFileInfo") != 0) return FALSE;
    auto translation = ParseTranslation(parts[1]);
    if (!translation) return FALSE;
    auto entries = reinterpret_cast<const Entry*>(base + header->entryOffset);
    // The first match in resource order wins if a name occurs twice. Names compare without regard
    // to case, but the translation must match exactly.
    for (uint32_t i = 0; i < header->entryCount; ++i) {
        const Entry& e = entries[i];
        if (e.translation != *translation) continue;
        if (_wcsicmp(reinterpret_cast<const WCHAR*>(base + e.nameOffset), parts[2].c_str()) != 0) continue;
        *buffer = const_cast<uint8_t*>(base + (wide ? e.wideOffset : e.narrowOffset));
        *length = (wide ? e.wideLength : e.narrowLength) + 1;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) { return Size(fileName ? fileName : "", handle); }
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) { return Size(qm::ToUtf8(fileName), handle); }
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD length, LPVOID data) {
    return Fill(fileName ? fileName : "", length, data);
}
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
    return Fill(qm::ToUtf8(fileName), length, data);
}
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    return Query(block, qm::ToUtf16(subBlock), false, buffer, length);
}
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    // A null path is treated as an empty one and so yields the fixed information.
    return Query(block, subBlock ? std::u16string(subBlock) : std::u16string(), true, buffer, length);
}
