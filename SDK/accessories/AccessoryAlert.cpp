/*
 * Routes an alert text to the installed responder, or to standard error when none is set.
 */
#include "SDK/accessories/AccessoryAlert.h"

#include <cstdio>
#include <mutex>

namespace qm::sdk {
namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_responder;
}  // namespace

void ShowAccessoryAlert(const std::string& text) {
    // Copied under the lock and called after its release, so a responder may install another one
    // without deadlocking.
    std::function<void(const std::string&)> responder;
    {
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    if (responder) {
        responder(text);
        return;
    }
    std::fprintf(stderr, "Alert: %s\n", text.c_str());
}

void SetAccessoryAlertResponder(std::function<void(const std::string& text)> responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

}  // namespace qm::sdk
