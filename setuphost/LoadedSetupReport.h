#pragma once
// What the set-up control shows once it has loaded a set-up, written as text
// for a run without a screen. Read from the control's windows, the only view
// of it a host has besides its dispatch interface.
#include <cstdio>
#include <string>

#include "platform/ui/UiTypes.h"

// The visible texts under `control`, one line per control, indented by depth:
// labels as they stand, "[x] text" for a checked box or radio ("[ ]" when
// clear), the wizard's enabled page and command buttons with "> " before the
// pressed one, edits and lists with their values.
std::string DescribeLoadedSetup(HWND control);
// Whether the wizard shows a page: the sign of a finished load.
bool WizardShowsPage(HWND control);
// Writes the description to `out` with a first line saying whether a set-up
// was loaded; returns whether it was.
bool WriteLoadedSetup(HWND control, std::FILE* out);
