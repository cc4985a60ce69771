#pragma once
// The system root: the one directory that plays drive C:. Files, the
// registry, named kernel objects and devices all live under it, so a process
// that sets its own root is isolated from every other.
#include <filesystem>
#include <string>

namespace qm {

// $QM_SYSTEM_ROOT when set, else ~/.local/share/orvek-qm. Read on each call so
// a test may change the environment before it first touches the platform.
std::filesystem::path SystemRoot();

// The user name used in the known folders (C:\Users\<user>\...).
std::string SystemUserName();

}  // namespace qm
