#pragma once
// The wizard's dialog templates (English and Japanese, the same ids) and
// its picture, for the control's module to publish with the string table.
#include <span>

#include "platform/base/Resources.h"

std::span<const qm::res::DialogTemplate> WizardDialogs();
std::span<const qm::res::ImageResource> WizardImages();
