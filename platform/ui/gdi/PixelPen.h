#pragma once
// Inside the drawing layer: one-pixel lines as GDI draws them (the end point
// left out, styled pens with their dash patterns).
#include "platform/ui/gdi/DrawingLibraries.h"

#include "platform/ui/gdi/DeviceContext.h"

namespace qm::gdi {

// Draws a polyline with the DC's pen through `cr` (already set up by
// DeviceContext::Begin). Each segment leaves out its end point; with
// `closed`, the last point joins the first.
void StrokePolyline(const DeviceContext& dc, cairo_t* cr, const POINT* points, int count, bool closed);

// Sets the operator and source for the DC's pen colour and SetROP2 mode.
void SetPenSource(const DeviceContext& dc, cairo_t* cr, COLORREF color);

}  // namespace qm::gdi
