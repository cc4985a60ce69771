#include "platform/base/SystemRoot.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qm {

std::filesystem::path SystemRoot() {
    if (const char* root = std::getenv("QM_SYSTEM_ROOT"); root && *root)
        return std::filesystem::path(root);
    const char* home = std::getenv("HOME");
    std::filesystem::path base = (home && *home) ? home : "/tmp";
    return base / ".local" / "share" / "orvek-qm";
}

std::string SystemUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    return "user";
}

}  // namespace qm
