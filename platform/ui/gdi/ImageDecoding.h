#pragma once
// Inside the drawing layer: bitmaps and icons from the bytes of a BMP or PNG
// file (as resources compile them in), checked against every size they
// claim, so a damaged image gives null instead of a crash.
#include <memory>
#include <span>

#include "platform/ui/gdi/GdiObjects.h"

namespace qm::gdi {

// A BMP file (with or without its 14-byte file header; 1, 4, 8, 24 and 32 bits
// per pixel, uncompressed) or a PNG file. Icons keep the alpha of a PNG.
std::shared_ptr<Bitmap> DecodeImage(std::span<const BYTE> bytes, bool alpha);

}  // namespace qm::gdi
