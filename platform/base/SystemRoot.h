#pragma once
// The system root: the one directory that plays drive C:. Files, the
// registry, named kernel objects and devices all live under it, so a process
// that sets its own root is isolated from every other.
#include <filesystem>
#include <string>

namespace qm {

// $QM_SYSTEM_ROOT when set, else ~/.local/share/orvek-qm. Read on each call so
// a test may change the environment before it first touches the platform.
// The first call that finds the root made gives it the profile's folders.
std::filesystem::path SystemRoot();

// The user name used in the known folders (C:\Users\<user>\...).
std::string SystemUserName();

// The user's profile folder, C:\Users\<user>.
std::string UserProfilePath();

// The profile's folders that exist with the system root, below the profile.
inline constexpr const char* kProfileFolders[] = {"Documents", "AppData\\Roaming", "AppData\\Local"};

}  // namespace qm
