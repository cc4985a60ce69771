/*
 * Fills the name tables and the version-dependent settings of a device when its port opens. The
 * firmware number is read before the tables and decides the completion wait and the objective code
 * offset handed to the command engine; the version text then names the folder in which the table
 * files are looked for. A table comes from the user's file, failing that from a copy of the shared
 * file, failing that from the controller, entry by entry, and what the controller gave is written
 * out for the next open. Line n of a file, counted from 0, is entry n of its table.
 */
#include "SDK/core/DeviceDataFiles.h"

#include <cstdlib>
#include <filesystem>

#include "SDK/core/CodeText.h"
#include "SDK/core/SdkFolders.h"
#include "SDK/core/SimulatorDevice.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Directories.h"
#include "platform/base/Errors.h"
#include "platform/base/FileOperations.h"
#include "platform/base/FindFile.h"
#include "platform/base/Format.h"
#include "platform/base/LocalMemory.h"
#include "platform/base/Message.h"
#include "platform/base/Paths.h"
#include "platform/com/Bstr.h"

namespace qm::datafiles {

namespace {

constexpr const char* kUpdate = "UpdateCachedParam";
constexpr const char* kCreate = "CreateCachedParam";
constexpr LONG kXepo = 2;
constexpr LONG kAutofocusUnit = 3;
constexpr std::size_t kMaxLineChars = 255;
constexpr std::size_t kMaxVersionChars = 32;

// The system's text for an error, without its line end.
std::string SystemText(DWORD error) {
    LPSTR buffer = nullptr;
    // System texts may hold placeholders such as %1, and no arguments are passed for them, so
    // inserts are ignored. With FORMAT_MESSAGE_ALLOCATE_BUFFER the function expects the address of
    // the pointer in place of a buffer, hence the cast.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = n > 0 && buffer ? std::string(buffer, n) : qm::Format("error %lu", static_cast<unsigned long>(error));
    // The text was allocated by the system and is released with LocalFree once the string holds
    // its own copy.
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Returns a Win32 code, with ERROR_SUCCESS (zero) for success, so that callers can use the call
// itself as a condition.
DWORD ReadDataFile(const std::string& path, std::string& content) {
    DWORD error = ERROR_SUCCESS;
    std::optional<std::filesystem::path> host = HostPath(path, &error);
    if (!host) return error;
    return ReadWholeFile(*host, content);
}

DWORD WriteDataFile(const std::string& path, const std::string& content) {
    DWORD error = ERROR_SUCCESS;
    std::optional<std::filesystem::path> host = HostPath(path, &error);
    if (!host) return error;
    return WriteFileAtomically(*host, content);
}

// What a data file keeps of an entry's answer: the text after its first ':'
// (all of it when there is none), on one line.
std::string LineOf(const std::string& answer) {
    std::size_t colon = answer.find(':');
    std::string line = colon == std::string::npos ? answer : answer.substr(colon + 1);
    // A line end left inside an answer would split it into two lines and move the later entries of
    // the table up by one number.
    std::erase_if(line, [](char c) { return c == '\n' || c == '\r'; });
    return line;
}

// Calls fn(line) for each line of the file, at most `limit`; lines are cut at
// 255 characters (the rest of a long line is dropped, not taken for the next
// entry) and lose a carriage return before their line feed.
template <class Fn>
int ForEachLine(const std::string& content, int limit, Fn fn) {
    int count = 0;
    std::size_t pos = 0;
    // A line feed at the very end starts no further line: "A\nB\n" is two lines. An empty line in
    // the middle counts, so "A\n\nB" is three and an empty entry keeps its place.
    while (pos < content.size() && count < limit) {
        std::size_t end = content.find('\n', pos);
        std::string_view line(content.data() + pos, (end == std::string::npos ? content.size() : end) - pos);
        pos = end == std::string::npos ? content.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The view points into content and must not be kept longer than that string lives.
        fn(count++, line.substr(0, kMaxLineChars));
    }
    return count;
}

// With a limit of 2 this tells whether a file has at least two lines without walking the rest of
// it.
int CountLines(const std::string& content, int limit) {
    return ForEachLine(content, limit, [](int, std::string_view) {});
}

// The firmware number of a version answer: the text after its first 'V'
// without '.' and blanks, read as a decimal number; nullopt without digits.
std::optional<LONG> FirmwareNumber(const std::string& text) {
    std::size_t v = text.find('V');
    if (v == std::string::npos) return std::nullopt;
    LONG number = 0;
    int digits = 0;
    for (char c : text.substr(v + 1)) {
        if (c == '.' || c == ' ') continue;
        // Nine digits at most keep the number within a LONG. "1:V1.15" gives 115; any other
        // character, such as a letter after the digits, ends the number.
        if (c < '0' || c > '9' || digits == 9) break;
        number = number * 10 + (c - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return number;
}

// The unit number the identity reads name: the type for types 1 to 3, else 0.
LONG ControllerUnit(LONG controllerType) { return controllerType >= 1 && controllerType <= 3 ? controllerType : 0; }

// LoadTables is reached with types 1, 2 and 4, which take the full set, and with 5 to 7, which
// take the four objective tables below.
bool UsesAllTables(LONG controllerType) { return controllerType <= 4; }

bool IsShortTableSet(int table) {
    return table == ObjectiveModels || table == ObjectiveNames || table == ObjectiveCodes || table == ObjectiveTypes;
}

}  // namespace

// Null for type 3 and for unlisted types. UpdateCachedParam returns for those before it asks for
// the word, so the folder functions get a real one.
const char* ModelWord(LONG controllerType) {
    switch (controllerType) {
        case 1: return "720KR";
        case 2: return "XEPO";
        case 4: return "720WKR";
        case 5: return "860PH";
        case 6: return "HRBS";
        case 7: return "OTYK";
        default: return nullptr;
    }
}

// The result becomes part of a path, so letters, digits, '.', '_' and '-' alone are accepted, and
// nullopt is the refusal. "1:V1.15" and "1: V1.15" both give "V1.15", while "V1/15" is refused.
// Blanks are skipped after a colon but not in a text without one.
std::optional<std::string> VersionFolderName(std::string_view answer) {
    std::size_t colon = answer.find(':');
    if (colon != std::string_view::npos) {
        answer = answer.substr(colon + 1);
        std::size_t first = answer.find_first_not_of(' ');
        answer = first == std::string_view::npos ? std::string_view() : answer.substr(first);
    }
    if (answer.empty() || answer.size() > kMaxVersionChars) return std::nullopt;
    for (char c : answer) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain) return std::nullopt;
    }
    // ".." anywhere and a trailing '.' (which the file system would drop,
    // naming another folder) are refused.
    if (answer.find("..") != std::string_view::npos || answer.back() == '.') return std::nullopt;
    return std::string(answer);
}

CDeviceDataFiles::CDeviceDataFiles(engine::CDeviceCommandEngine& engine, engine::IDeviceEngineHost& log)
    : m_engine(engine), m_log(log) {}

void CDeviceDataFiles::Log(const char* function, LONG level, const std::string& text) {
    m_log.WriteLog(function, text.c_str(), level);
}

bool CDeviceDataFiles::AnswerLocally(std::string_view command, std::string& answer) const {
    std::string entry;
    if (!m_tables.AnswerLocally(command, entry)) return false;
    // An empty entry counts as an answer for a real controller. In slot 0 it is reported as not
    // answered, with the caller's text left as it was.
    if (entry.empty() && m_engine.Slot() == 0) return false;
    answer = entry;
    return true;
}

// The incoming answer is handed to the engine as the prefilled value, which is what the simulator
// gives back, so callers set a plausible reply first. A failed read leaves answer unchanged, and
// callers rely on that for their defaults. With raw set the read goes past the cache and the local
// answers.
HRESULT CDeviceDataFiles::Read(bool raw, const std::string& command, std::string& answer) {
    BSTR text = SysAllocString(ToUtf16(command).c_str());
    BSTR value = SysAllocString(ToUtf16(answer).c_str());
    HRESULT hr = raw ? m_engine._GetStringData(text, &value) : m_engine.GetStringData(nullptr, text, &value);
    if (SUCCEEDED(hr)) answer = value ? ToUtf8(value) : std::string();
    SysFreeString(value);
    SysFreeString(text);
    return hr;
}

// --- The values read at port open ----------------------------------------------

HRESULT CDeviceDataFiles::ReadVersionText(std::string& text) {
    // Types 1 to 3 ask for their own unit, for example "rVEN2" for type 2, and type 4 asks
    // "rVEN0"; types 5 to 7 use a command without a unit. On failure the caller's text stays as it
    // came in.
    LONG type = m_engine.ControllerType();
    std::string command;
    if (type >= 1 && type <= 4)
        command = qm::Format("rVEN%d", static_cast<int>(ControllerUnit(type)));
    else if (type >= 5 && type <= 7)
        command = "rVER";
    else
        return m_engine.ReportError(ORVEKQM_ERROR_NODEVICE);
    std::string answer = "V1.00";
    HRESULT hr = Read(false, command, answer);
    if (SUCCEEDED(hr)) text = answer;
    return hr;
}

HRESULT CDeviceDataFiles::ReadFirmwareVersion() {
    // 100, that is V1.00, stands for the simulator, for a failed read and for an answer without a
    // number after 'V'. The members and the engine are set in those cases too, so later steps do
    // not work with values from an earlier port.
    LONG firmware = 100;
    HRESULT hr = S_OK;
    if (m_engine.Slot() != 0) {
        std::string text = "1:V1.00";
        hr = ReadVersionText(text);
        if (SUCCEEDED(hr)) firmware = FirmwareNumber(text).value_or(firmware);
    }
    LONG type = m_engine.ControllerType();
    m_firmwareVersion = firmware;
    // Type 2 with firmware 115 gets the offset 150, with firmware 200 it gets 0. Types above 3 get
    // 0 whatever their firmware.
    m_objectiveOffset = type >= 1 && type <= 3 && firmware < 200 ? 150 : 0;
    m_engine.SetFirmwareVersion(m_firmwareVersion);
    m_engine.SetObjectiveCodeOffset(m_objectiveOffset);
    return hr;
}

HRESULT CDeviceDataFiles::ReadFocusInterfaceKind() {
    // Reset first, so that another controller type, a failed read or an unexpected digit ends as
    // 0.
    m_focusKind = 0;
    if (m_engine.ControllerType() != kXepo) return S_OK;
    std::string answer = qm::Format("8:%d", simulator::GetSimulationWhoDigit(5));
    HRESULT hr = Read(false, "rIFA8", answer);
    // The number starts after the two characters "8:", so an answer of two characters or fewer has
    // none. "8:2" gives 2 and "8:7" gives 0.
    if (SUCCEEDED(hr) && answer.size() > 2) {
        LONG kind = std::strtol(answer.c_str() + 2, nullptr, 10);
        m_focusKind = kind == 1 || kind == 2 ? kind : 0;
    }
    return hr;
}

// --- Port open ----------------------------------------------------------------

HRESULT CDeviceDataFiles::UpdateCachedParam() {
    LONG type = m_engine.ControllerType();
    // Both reads come before the switch and the blanking rule, which use their members. Their
    // results are not passed on: a failed read leaves defaults, and the port open goes on with
    // them.
    ReadFocusInterfaceKind();
    ReadFirmwareVersion();
    switch (type) {
        case 1:
        case 2:
            // Firmware 115 makes the engine wait for completions, firmware 120 does not. For type
            // 3 the boundary is 200.
            m_completionWait = m_firmwareVersion < 120 ? 1 : 0;
            if (type == kXepo) simulator::ReadLampSettings();
            break;
        case kAutofocusUnit:
            m_completionWait = m_firmwareVersion < 200 ? 1 : 0;
            m_engine.SetCompletionWait(m_completionWait);
            // Type 3 ends here: no folder is looked up and no table is loaded for it.
            return S_OK;
        case 4:
        case 5:
        case 6:
        case 7:
            m_completionWait = 0;
            break;
        default:
            return m_engine.ReportError(ORVEKQM_ERROR_NODEVICE);
    }
    m_engine.SetCompletionWait(m_completionWait);

    const char* word = ModelWord(type);
    std::string userPath = GetUserDataFolder(word);
    std::string sharedPath = GetSharedDataFolder(word);
    if (!sharedPath.empty()) sharedPath += "\\";

    // A real controller starts with the V1.00 text, which stays when the version read fails. The
    // simulator has no version of its own and takes one from the shared folder, so this must run
    // while sharedPath still names the model's folder and not yet a version below it.
    std::string versionText = m_engine.Slot() != 0 ? "1:V1.00" : VersionFolder(sharedPath);
    if (m_engine.Slot() != 0) ReadVersionText(versionText);
    std::optional<std::string> version = VersionFolderName(versionText);
    if (!version) {
        Log(kUpdate, 2, qm::Format("Unusable version [%s], using %s", versionText.c_str(), kDefaultVersionFolder));
        version = kDefaultVersionFolder;
    }
    if (!sharedPath.empty()) {
        sharedPath += *version + "\\";
        // The result is not checked. Without the folder, the shared file cannot be read and the
        // tables come from the user's file or the controller.
        SHCreateDirectoryExA(nullptr, sharedPath.c_str(), nullptr);
    }

    // True for a real controller of types 1 to 3 with firmware below 200, unless the focus kind is
    // 2. The tables then get 150 as the first code to blank, otherwise -1.
    bool blankCodes = m_engine.Slot() != 0 && m_objectiveOffset != 0 && m_focusKind != 2;
    m_tables.SetBlankObjectiveCodesFrom(blankCodes ? static_cast<int>(m_objectiveOffset) : -1);
    // Names of a previously opened controller must not remain when a table is skipped or cannot be
    // loaded below.
    for (int table = 0; table < kNameTableCount; ++table) m_tables.ClearNames(table, kLongTableEntries);
    if (userPath.empty()) return S_OK;  // no user folder: the tables stay empty
    LoadTables(userPath + "\\" + *version + "\\", sharedPath, type);
    return S_OK;
}

std::string CDeviceDataFiles::VersionFolder(const std::string& sharedPath) {
    // The simulator plays the highest version the shared folder has files for.
    std::string best;
    if (!sharedPath.empty()) {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA((sharedPath + "*").c_str(), &data);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = data.cFileName;
                // Names of equal length compare character by character in version order, so
                // "V1.20" wins over "V1.15". The length test also drops "." and "..".
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() == 5 && name > "V0.00" &&
                    name > best)
                    best = name;
            } while (FindNextFileA(search, &data));
            FindClose(search);
        }
    }
    // The "1:" prefix gives the name the form of a controller's answer, which VersionFolderName
    // cuts off again.
    return best.empty() ? "1:V1.00" : "1:" + best;
}

void CDeviceDataFiles::LoadTables(const std::string& userPath, const std::string& sharedPath, LONG type) {
    for (int table = 0; table < kNameTableCount; ++table) {
        if (!UsesAllTables(type) && !IsShortTableSet(table)) continue;
        std::string userFile = userPath + TableInfo(table).fileName;
        std::string sharedFile = sharedPath.empty() ? std::string() : sharedPath + TableInfo(table).fileName;
        // A null pointer tells CreateCachedParam that there is no shared folder to copy from or to
        // give to.
        const std::string* shared = sharedPath.empty() ? nullptr : &sharedFile;

        std::string content;
        if (DWORD error = ReadDataFile(userFile, content)) {
            Log(kUpdate, 2, qm::Format("FATAL fopen[%s]--%s", userFile.c_str(), SystemText(error).c_str()));
            if (FAILED(CreateCachedParam(table, userFile, shared))) {
                Log(kUpdate, 0, qm::Format("Create File Error %s", userFile.c_str()));
                continue;
            }
            // A copy just made that still cannot be read leaves the table empty.
            if (ReadDataFile(userFile, content) != ERROR_SUCCESS) continue;
        }
        // The count returned is that of the lines stored. A file of two lines or more is accepted
        // even when it has fewer than the table's entries.
        if (LoadTable(table, content) >= 2) continue;

        // One line or none is no table: made again from the shared copy or the
        // controller. Until then it is not used, even when that fails.
        m_tables.ClearNames(table, kLongTableEntries);
        // Deleting the file first means that, if making it again fails, the next open finds no
        // file and tries anew. There is one such attempt per table and open, so a bad source
        // cannot cause a loop.
        DeleteFileA(userFile.c_str());
        if (FAILED(CreateCachedParam(table, userFile, shared))) {
            Log(kUpdate, 0, qm::Format("Create File Error2 %s", userFile.c_str()));
            continue;
        }
        if (ReadDataFile(userFile, content) == ERROR_SUCCESS) LoadTable(table, content);
    }
}

int CDeviceDataFiles::LoadTable(int table, const std::string& content) {
    // A file shorter than the one loaded before would otherwise leave old names in the entries
    // beyond its end.
    m_tables.ClearNames(table, kLongTableEntries);
    return ForEachLine(content, TableInfo(table).entries,
                       [&](int entry, std::string_view line) { m_tables.StoreName(table, entry, line); });
}

// Makes the user's file from the shared copy or the controller, without touching the tables;
// LoadTables reads the file afterwards.
HRESULT CDeviceDataFiles::CreateCachedParam(int table, const std::string& userFile, const std::string* sharedFile) {
    if (table < 0 || table >= kNameTableCount) return m_engine.ReportError(ORVEKQM_ERROR_INVALIDARG);
    const NameTableInfo& info = TableInfo(table);
    Log(kCreate, 0, "File=" + userFile);

    std::size_t separator = userFile.find_last_of('\\');
    std::string folder = separator == std::string::npos ? std::string() : userFile.substr(0, separator);
    if (int error = SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr); error != ERROR_SUCCESS) {
        Log(kCreate, 2, "Warning SHCreateDirectoryEx " + SystemText(static_cast<DWORD>(error)));
        // An existing folder is reported as an error code as well, but is the normal case from the
        // second table on, so it is logged and passed over.
        if (error != static_cast<int>(ERROR_FILE_EXISTS) && error != static_cast<int>(ERROR_ALREADY_EXISTS)) {
            Log(kCreate, 2, qm::Format("Fatal Error SHCreateDirectoryEx %8x", static_cast<unsigned>(error)));
            return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
        }
    }

    // A shared copy of one line or none is no table either: read the controller instead.
    std::string shared;
    if (sharedFile && ReadDataFile(*sharedFile, shared) == ERROR_SUCCESS && CountLines(shared, 2) >= 2 &&
        CopyFileA(sharedFile->c_str(), userFile.c_str(), FALSE))
        return S_OK;

    // The simulator answers reads with what they are prefilled with: no table
    // to keep, and none to give the shared folder, where a controller of the
    // same version would take it for its own.
    if (m_engine.Slot() == 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

    // The result code alone matters here: a refused size query ends the attempt before the long
    // run of entry reads, whose number comes from info.entries.
    std::string size = "000:000";
    HRESULT hr = Read(true, info.sizeQuery, size);
    if (FAILED(hr)) return hr;

    // The whole table is read before anything is written, so that a refused
    // entry leaves no short file behind.
    std::string content;
    for (int entry = 0; entry < info.entries; ++entry) {
        // Entry 7 is asked for either by its single code character or as the number padded to
        // three places, "  7".
        std::string command = info.head + (info.byCodeChar ? std::string(1, IndexToCodeChar(entry))
                                                           : qm::Format("%3d", entry));
        std::string answer = "000:00000000000000000000";
        hr = Read(true, command, answer);
        if (FAILED(hr)) {
            Log(kCreate, 0, qm::Format("_GetLongData <%s>[%8x]:MAX_DATA=%d", command.c_str(),
                                       static_cast<unsigned>(hr), info.entries));
            return hr;
        }
        // An empty answer still adds its line feed, which keeps line and entry numbers equal.
        content += LineOf(answer) + "\n";
    }
    if (DWORD error = WriteDataFile(userFile, content)) {
        Log(kCreate, 2, "FATAL fopen " + SystemText(error));
        return HRESULT_FROM_WIN32(error);
    }
    // TRUE keeps a shared file that already exists. A failed copy does not matter to the result,
    // since the user's file is already complete.
    if (sharedFile) CopyFileA(userFile.c_str(), sharedFile->c_str(), TRUE);
    return S_OK;
}

}  // namespace qm::datafiles
