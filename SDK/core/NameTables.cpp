/*
 * Keeps the name and code tables in memory and answers the controller's table reads from them.
 * StoreName fills entries as UTF-16, cut to length; AnswerLocally matches a command's head against
 * kTables, works out the entry number and returns the text as UTF-8. The descriptions in kTables
 * are constant, so only the entries and the blank-code start need the mutex.
 */
#include "SDK/core/NameTables.h"

#include <cstdio>

#include "SDK/core/CodeText.h"
#include "SDK/core/CommandLanguage.h"
#include "platform/base/CodePage.h"

namespace qm::datafiles {

namespace {

// The rows must stay in the order of NameTableIndex, because a table's number is its index here as
// well as in m_tables.
constexpr NameTableInfo kTables[kNameTableCount] = {
    {"ObjectiveModels.txt", kShortTableEntries, "rORR", "rORN", true},
    {"ObjectiveNames.txt", kLongTableEntries, "rOQR", "rOMN", false},
    {"ObjectiveCodes.txt", kLongTableEntries, "rOMR", "rOMN", false},
    {"BarrierFilterNames.txt", kLongTableEntries, "rVMR", "rVMN", false},
    {"FilterBlockNames.txt", kLongTableEntries, "rIMR", "rIMN", false},
    {"FilterBlockCodes.txt", kLongTableEntries, "rIIR", "rIMN", false},
    {"ObjectiveTypes.txt", kShortTableEntries, "rOSR", "rOSN", true},
    {"DichroicMirrorNames.txt", kLongTableEntries, "rMMR", "rMMN", false},
    {"ExcitationFilterNames.txt", kLongTableEntries, "rUMR", "rUMN", false},
};

constexpr std::string_view kBlankObjectiveCode = "0000000000000";

bool ValidEntry(int table, int entry) {
    return table >= 0 && table < kNameTableCount && entry >= 0 && entry < kTables[table].entries;
}

// The entry number of a "%3d" read: blanks, then one to three digits, then
// nothing. Anything else is no table read of ours.
int EntryNumber(std::string_view argument) {
    std::size_t first = argument.find_first_not_of(' ');
    if (first == std::string_view::npos) return -1;
    std::string_view digits = argument.substr(first);
    // The limit of three digits also keeps the sum below from overflowing. "  7" gives 7, while "7
    // x" and "0007" give -1.
    if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// At most 32 UTF-16 units, never ending in half of a pair.
std::u16string Cut(std::u16string text) {
    if (text.size() <= kNameEntryChars) return text;
    std::size_t size = kNameEntryChars;
    // If the 32nd unit is a high surrogate, its partner would be cut off, so the text ends at 31
    // units.
    if (text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF) --size;
    text.resize(size);
    return text;
}

}  // namespace

// The index is not checked; the caller must pass a valid table.
const NameTableInfo& TableInfo(int table) { return kTables[table]; }

void CNameTables::StoreName(int table, int entry, std::string_view line) {
    if (!ValidEntry(table, entry)) return;
    std::lock_guard guard(m_mutex);
    std::string text;
    if (table == ObjectiveCodes && m_blankCodesFrom >= 0 && entry >= m_blankCodesFrom) {
        text = kBlankObjectiveCode;
    } else if (table == ObjectiveTypes) {
        text = line;
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%03d:", entry);
        // Entry 7 with line "Plan" is stored as "007:Plan". The prefix counts toward the 32
        // characters, leaving 28 for the line.
        text = number + std::string(line);
    }
    if (!m_tables[table]) m_tables[table] = std::make_unique<Table>();
    (*m_tables[table])[entry] = Cut(ToUtf16(text));
}

void CNameTables::ClearNames(int table, int count) {
    if (table < 0 || table >= kNameTableCount) return;
    std::lock_guard guard(m_mutex);
    if (!m_tables[table]) return;
    // Every table is allocated at the long size, so this bound holds for the short ones too.
    for (int entry = 0; entry < count && entry < kLongTableEntries; ++entry) (*m_tables[table])[entry].clear();
}

void CNameTables::SetBlankObjectiveCodesFrom(int entry) {
    std::lock_guard guard(m_mutex);
    m_blankCodesFrom = entry;
}

bool CNameTables::AnswerLocally(std::string_view command, std::string& answer) const {
    std::size_t end = command.find_last_not_of(' ');
    command = end == std::string_view::npos ? std::string_view() : command.substr(0, end + 1);
    // A command without an argument is no table read; the test also makes sure that argument[0]
    // exists below.
    if (command.size() <= cmdlang::kHeadLength) return false;
    std::string_view head = command.substr(0, cmdlang::kHeadLength);
    std::string_view argument = cmdlang::ArgumentsOf(command);
    for (int table = 0; table < kNameTableCount; ++table) {
        const NameTableInfo& info = kTables[table];
        if (head != info.head) continue;
        int entry = -1;
        if (info.byCodeChar) {
            // One code character; what follows it does not count.
            entry = CodeCharToIndex(argument[0]);
            // An index of 0 is accepted for the character '0' alone, so another character that
            // maps to 0 does not read the first entry.
            if (entry == 0 && argument[0] != '0') entry = -1;
        } else {
            entry = EntryNumber(argument);
        }
        if (!ValidEntry(table, entry)) return false;
        answer = Entry(table, entry);
        return true;
    }
    return false;
}

std::string CNameTables::Entry(int table, int entry) const {
    if (!ValidEntry(table, entry)) return {};
    // Entry takes the lock itself, so a caller must not already hold m_mutex, which is not
    // recursive.
    std::lock_guard guard(m_mutex);
    return m_tables[table] ? ToUtf8((*m_tables[table])[entry]) : std::string();
}

}  // namespace qm::datafiles
