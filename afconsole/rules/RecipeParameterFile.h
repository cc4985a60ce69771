#pragma once
// The recipe parameter file: one ini section "BLOCK<n>" per parameter block
// of the autofocus unit, keys "1", "2", ... in the order of the block's
// values. What the file's layout says, as pure functions: how many values
// each block holds, where a download stores, how an answer splits into
// values, which text may go to the unit as a value, and the one rule by
// which a download takes a block and an upload keeps one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/IniDocument.h"

namespace qm::console {

inline constexpr int kParameterBlocks = 865;
// The last block, which makes the progress 100 %.
inline constexpr int kLastParameterBlock = kParameterBlocks - 1;
// A value is read through a buffer of this many characters, its end included.
inline constexpr int kIniValueBuffer = 255;
// An answer splits into at most this many values.
inline constexpr int kMaxBlockValues = 255;
// The block whose first five values are the objective codes registered at
// revolver addresses 1-5.
inline constexpr int kRegisteredObjectivesBlock = 18;

// The number of values a download reads for the block: 1, 5 or 10.
int ParameterBlockKeyCount(int block);
// Whether a download stores the unit's parameters before writing the block:
// the first block of each group of 75 from block 135 on.
bool IsParameterStorePoint(int block);
// The transfer's progress in percent after the block.
int ParameterBlockProgress(int block);

// "BLOCK<n>".
std::string ParameterBlockSection(int block);
// The file an upload writes: the chosen name with ".ini" appended unless it
// already ends in ".ini" (case-sensitive, as the files were always named).
std::u16string UploadFilePath(std::u16string_view chosen);
// The data of an "aPRR" answer for the block, or nullopt when the data
// answers another block ("<n>:" must lead it).
std::optional<std::string> ParameterBlockData(std::string_view data, int block);
// The values of a block's data, split at every ','; at most kMaxBlockValues.
std::vector<std::string> SplitParameterValues(std::string_view values);
// Whether the text may be written to the unit as a value: a decimal number,
// sign and fraction allowed, that fits the read buffer.
bool IsParameterValue(std::string_view text);
// The objective code a value of the registered-objectives block names: a
// whole number 0-60; nullopt for anything else.
std::optional<int> RegisteredObjectiveCode(std::string_view text);

// Whether a download takes the block whose keys "1", "2", ... hold these
// texts (up to the first missing key): at least as many as the block holds,
// each of those a value the unit may be sent, and for the registered-
// objectives block codes of the table.
bool IsSoundParameterBlock(int block, const std::vector<std::string>& values);
// The same for the block as the file holds it.
bool IsSoundParameterBlock(const IniDocument& file, int block);
// The first block of the file a download would not take; -1 when it takes
// every one.
int FirstUnsoundParameterBlock(const IniDocument& file);
// An upload's answer for the block (its values after "<n>:") written into
// the block's section, value i as key i. A block the download would not take
// back is not written: false, the file unchanged.
bool StoreParameterBlock(IniDocument& file, int block, std::string_view values);

}  // namespace qm::console
