// The marks of one page item in a recording: its outline filled and stroked with the paints of its
// swatches, its transparency as a group, its content's clip, and placed graphics. Host-internal.
#pragma once

#include <functional>

#include "document/DocumentData.h"
#include "draw/InkPaints.h"
#include "graphics/CapturePort.h"

namespace hostdraw {

class ItemPainter {
 public:
  ItemPainter(IDataBase* db, qgm::CapturePort& port) : fDB(db), fPort(port), fPaints(db) {}

  // What the item marks of its own (groups and placed graphics have no fill or stroke).
  static bool HasFill(const hostdoc::ItemFields& f);
  static bool HasStroke(const hostdoc::ItemFields& f);
  // Opacity below 100, a blending mode other than normal, or a knockout group.
  static bool IsTransparent(const hostdoc::ItemFields& f);

  void Fill(const hostdoc::ItemFields& f, const QRMatrix& m);
  void Stroke(const hostdoc::ItemFields& f, const QRMatrix& m);
  // Opens the item's transparency group (close it with EndGroup).
  void BeginTransparency(const hostdoc::ItemFields& f);
  // Opens a group clipped to the item's outline (a frame's content stays inside the frame).
  void BeginClip(const hostdoc::ItemFields& f, const QRMatrix& m);
  // Opens a group clipped to `area` under `m`, with `groupMatrix` as its matrix.
  void BeginAreaClip(const QRRect& area, const QRMatrix& m, const QRMatrix& groupMatrix);
  void EndGroup() { fPort.EndGroup(); }
  // A proxy's marks go between proxyEvent(true) and proxyEvent(false) (also when recording fails).
  void Placed(UID item, const hostdoc::ItemFields& f, const QRMatrix& m,
              const std::function<void(bool begin)>& proxyEvent = {});

  qgm::CapturePort& Port() { return fPort; }
  PaintCache& Paints() { return fPaints; }

 private:
  qgm::Ref<qgm::Path> Outline(const hostdoc::ItemFields& f, uint32 flags, float width) const;

  IDataBase* fDB;
  qgm::CapturePort& fPort;
  PaintCache fPaints;
};

}  // namespace hostdraw
