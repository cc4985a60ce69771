#include "platform/base/SystemRoot.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include "platform/base/kernel/ForkLocks.h"

namespace qm {

namespace {

std::mutex g_profileMutex;
// The root whose folders were made last; under g_profileMutex. Made at load,
// left to the end: a program's last threads may still ask.
std::filesystem::path* const g_prepared = new std::filesystem::path;
[[maybe_unused]] const bool g_profileForkSafe =
    (forklocks::Register(forklocks::Rank::SystemRoot, g_profileMutex), true);

// A user's profile holds these folders from the start: programs open their
// file dialogs in Documents and keep their settings under AppData.
void MakeProfileFolders(const std::filesystem::path& root) {
    std::lock_guard lock(g_profileMutex);
    std::filesystem::path& prepared = *g_prepared;
    if (root == prepared) return;
    std::error_code ec;
    // A root not made yet gets its folders at the first use after it is.
    if (!std::filesystem::is_directory(root, ec)) return;
    std::filesystem::path profile = root / "Users" / SystemUserName();
    for (const char* folder : kProfileFolders) {
        std::filesystem::path path = profile;
        for (std::string_view rest = folder; !rest.empty();) {
            const size_t cut = rest.find('\\');
            path /= std::string(rest.substr(0, cut));
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
        std::filesystem::create_directories(path, ec);
    }
    prepared = root;
}

}  // namespace

std::filesystem::path SystemRoot() {
    std::filesystem::path root;
    if (const char* set = std::getenv("QM_SYSTEM_ROOT"); set && *set) {
        root = set;
    } else {
        const char* home = std::getenv("HOME");
        root = std::filesystem::path((home && *home) ? home : "/tmp") / ".local" / "share" / "orvek-qm";
    }
    MakeProfileFolders(root);
    return root;
}

std::string SystemUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    return "user";
}

std::string UserProfilePath() { return "C:\\Users\\" + SystemUserName(); }

}  // namespace qm
