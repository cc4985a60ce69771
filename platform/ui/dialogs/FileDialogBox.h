#pragma once
// The open and save dialogs as modal dialogs of the suite's own controls, for
// a person at a real screen.
#include <optional>
#include <string>

#include "platform/ui/dialogs/CommonDialogs.h"

namespace qm::ui {

// The path chosen (without the default extension, which the caller adds), or
// nothing for Cancel.
std::optional<std::u16string> RunFileDialogBox(const FileDialogRequest& request);

}  // namespace qm::ui
