// A placed PDF page's marks (host/placed's interpreter) recorded as marks of their own: each path,
// image, text run and shading a leaf with its paint and colour space, forms and transparency groups
// and clips as groups, the page fitted onto the placed content's bounds and clipped to them.
// Host-internal.
#pragma once

#include "graphics/CapturePort.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"
#include "placed/PdfPageDrawing.h"

namespace hostdraw {

// Records `page` into `port`: its crop box onto `bounds` (the graphic's inner coordinates, y down),
// then `m` (inner coordinates to the drawing's).
void DrawPdfPage(qgm::CapturePort& port, const hostplaced::PdfPageDrawing& page, const QRRect& bounds,
                 const QRMatrix& m);

// The matrix from the page's user space (y up, its crop box) onto `bounds` (y down), with the page's
// rotation; the identity for an empty box.
QRMatrix PageToBounds(const double cropBox[4], int32 rotate, const QRRect& bounds);

// A colour space of the interpreter as the recording has it: device, separation, DeviceN and indexed
// spaces as they are; calibrated and ICC-based spaces as the device space of their components (the
// recording has no ICC family); nil for a pattern space.
qgm::Ref<qgm::ColorSpace> RecordingSpace(const hostplaced::pdf::ColorSpace* space);

}  // namespace hostdraw
