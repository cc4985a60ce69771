#pragma once
// The device object's nine name and code tables (objective models, names,
// codes and types, filter block names and codes, barrier, dichroic and
// excitation filter names), refilled from the data files at every port open,
// and the reads they answer without the controller. Every member is
// thread-safe: the tables are refilled at port open while the engine may
// answer a read from them on another thread.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace qm::datafiles {

inline constexpr int kNameTableCount = 9;
inline constexpr int kLongTableEntries = 241;   // entries 0 to 240
inline constexpr int kShortTableEntries = 31;   // entries 0 to 30, read by code character
inline constexpr std::size_t kNameEntryChars = 32;

enum NameTableIndex : int {
    ObjectiveModels = 0,
    ObjectiveNames = 1,
    ObjectiveCodes = 2,
    BarrierFilterNames = 3,
    FilterBlockNames = 4,
    FilterBlockCodes = 5,
    ObjectiveTypes = 6,
    DichroicMirrorNames = 7,
    ExcitationFilterNames = 8,
};

struct NameTableInfo {
    const char* fileName;
    int entries;
    const char* head;       // the read the table answers and the controller is asked with
    const char* sizeQuery;  // asked before the entries; its answer is not used
    bool byCodeChar;        // entries named by IndexToCodeChar, else by "%3d"
};

// The table's description; index 0 to 8.
const NameTableInfo& TableInfo(int table);

class CNameTables {
public:
    // Entry `entry` becomes "%03d:" + line (the objective types: the line
    // alone), cut to 32 characters; an objective code entry at or above the
    // blank-code start holds "0000000000000" instead. Outside the table:
    // ignored.
    void StoreName(int table, int entry, std::string_view line);
    // Empties the first `count` entries of the table.
    void ClearNames(int table, int count);
    // Objective code entries from `entry` to 240 are stored blank; -1 for none.
    void SetBlankObjectiveCodesFrom(int entry);

    // The entry a table read names, perhaps empty; false for any other
    // command (and for an entry number outside its table, which goes to the
    // controller).
    bool AnswerLocally(std::string_view command, std::string& answer) const;

    // The text of one entry; empty outside the tables.
    std::string Entry(int table, int entry) const;

private:
    using Table = std::array<std::u16string, kLongTableEntries>;

    mutable std::mutex m_mutex;
    // A table is made when its first entry is stored (at a port open): the
    // root makes a device object for every slot, most never opened.
    std::array<std::unique_ptr<Table>, kNameTableCount> m_tables;
    int m_blankCodesFrom = -1;
};

}  // namespace qm::datafiles
