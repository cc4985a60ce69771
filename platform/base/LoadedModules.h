#pragma once
// Inside the base layer: what the resource functions need to know about
// loaded modules (Module.cpp keeps the table).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Types.h"

namespace qm::modules {

// The program's HMODULE (GetModuleHandle(NULL)).
HMODULE ProgramHandle();
bool IsProgram(HMODULE module);
// The host path of the program.
const std::filesystem::path& ProgramPath();

// A symbol defined by the module itself (not by a library it uses), for an
// image or a data-file handle; nullptr when there is none or the handle is
// not a loaded module.
void* OwnSymbol(HMODULE module, const char* name);

// The host file a module name or path stands for, as LoadLibrary finds it;
// nullopt with *error set when there is none.
std::optional<std::filesystem::path> FindModuleFile(const std::string& name, DWORD* error);

}  // namespace qm::modules
