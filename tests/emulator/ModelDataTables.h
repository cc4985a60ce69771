#pragma once
// The emulated controller's name and code tables as the SDK keeps them in
// its data files. Reading them from a controller takes over a thousand paced
// exchanges at every first port open; a test that is not about that reading
// places them first, as an installation that comes with its data files.
#include <string>

namespace qm::emulator {

// The file content of table `table` (0 to 8): one line per entry the SDK
// reads, with the text the model answers for it.
std::string ModelDataTableText(int table);

// Writes the nine tables into the shared data folder of controllers of type
// `controllerType` with firmware `version` (the model's default "V1.00");
// the first port open copies them from there. False when the type has no
// tables or a file cannot be written.
bool PlaceModelDataTables(int controllerType, const std::string& version = "V1.00");

// The same for every controller type that keeps tables.
bool PlaceModelDataTablesOfEveryType(const std::string& version = "V1.00");

}  // namespace qm::emulator
