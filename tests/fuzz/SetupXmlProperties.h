#pragma once
// What must hold for any set-up file: reading it never crashes, a file
// refused leaves the record it was read into as it was, and a file that
// loads saves to a file that loads back and saves to the same bytes.
// Shared by the fuzz target and the replay of its saved inputs.
#include <string>
#include <string_view>

namespace qm::fuzz {

// A device of the type with the ranges the presets are clamped to, and a
// global set-up of its defaults, in the application object (type 2 before
// each check).
void UseSetupXmlDevice(int controllerType);

// Empty when every property holds; otherwise the one that broke. `folder`
// is a Windows path the check may write its files in.
std::string CheckSetupXml(std::string_view bytes, const std::u16string& folder);

}  // namespace qm::fuzz
