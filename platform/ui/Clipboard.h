#pragma once
// The process's clipboard: the text the edits copy and cut to and paste
// from. It is the process's own; the display's selections are not taken or
// offered, so text moves between the windows of one program only.
#include <optional>
#include <string>

namespace qm::ui::clipboard {

// Replaces what the clipboard holds.
void SetText(std::u16string text);
// What it holds; nothing before the first copy.
std::optional<std::u16string> Text();

}  // namespace qm::ui::clipboard
