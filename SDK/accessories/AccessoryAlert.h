#pragma once
// The accessories' alert box (no owner window, caption "Alert", one OK
// button), shown when a controller's answer cannot be read. Tests install a
// responder that records the text instead of showing it.
#include <functional>
#include <string>

namespace qm::sdk {

void ShowAccessoryAlert(const std::string& text);

// Replaces the way alerts are shown; an empty function restores the default
// (the text on standard error, as a headless run shows a box).
void SetAccessoryAlertResponder(std::function<void(const std::string& text)> responder);

}  // namespace qm::sdk
