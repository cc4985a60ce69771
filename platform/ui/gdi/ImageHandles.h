#pragma once
// Inside the drawing layer: handles for decoded images, the standard icons
// and the image resources of a module.
#include <memory>
#include <span>

#include "platform/ui/gdi/GdiObjects.h"

namespace qm::gdi {

HICON IconFromImage(std::shared_ptr<Bitmap> image);
HBITMAP BitmapFromImage(std::shared_ptr<Bitmap> image);
// IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK:
// drawn once, shared, never freed. Null for other ids.
HICON StandardIcon(LPCWSTR id);
// The bytes of a bitmap or icon resource of the module (the program's own
// for null); empty when it has none of that name.
std::span<const BYTE> ImageResource(HINSTANCE instance, LPCWSTR name, UINT type);

}  // namespace qm::gdi
