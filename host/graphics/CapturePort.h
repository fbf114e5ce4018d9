// The ports that record: a graphix capture port appends everything drawn into it to a group (opening
// and closing nested groups, adding markers), and a GState port over a graphix port. Host-internal.
#pragma once

#include <vector>

#include "graphics/Graphic.h"

namespace qgm {

class CapturePort final : public Object {
 public:
  static constexpr Kind kKind = Kind::kCapturePort;
  // Nil unless `root` is a group graphic.
  static Ref<CapturePort> Make(Ref<Graphic> root);

  Graphic* Root() const { return fOpen.front().get(); }
  Graphic* Current() const { return fOpen.back().get(); }
  // Open groups, the root included.
  size_t Depth() const { return fOpen.size(); }

  // The host's drawing steps; each may be failed by a test (its ProcSite) and then raises ZIBError.
  void AppendLeaf(Ref<Graphic> leaf);
  // Opens a group inside the current one and answers it.
  Graphic* BeginGroup(Graphic::GroupParts parts);
  // Closes the innermost group; the root stays open (a surplus end closes nothing: false).
  bool EndGroup();
  void AddMetadata(int32 type, const std::string& name, Ref<Dictionary> dict);

  // The QGMGraphixPort procedures.
  ZIBErr StartDrawingArea(const QGMMatrix& m, int32* started);
  ZIBErr DrawGraphic(Ref<Graphic> g);
  ZIBErr EndDrawing();

  // Leaves appended so far (what an interrupter counts).
  uint64 MarkCount() const { return fMarks; }
  // Page drawings into a tiled port become tiles of their own (IPageTileUtils).
  void SetTiled(bool tiled) { fTiled = tiled; }
  bool IsTiled() const { return fTiled; }

 private:
  CapturePort() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override;

  std::vector<Ref<Graphic>> fOpen;
  uint64 fMarks = 0;
  bool fInArea = false;
  bool fTiled = false;
  QGMMatrix fAreaMatrix;
};

// A port with a graphics state over a graphix port (a capture port or a graphix raster port).
class GStatePort final : public Object {
 public:
  static constexpr Kind kKind = Kind::kGStatePort;
  static Ref<GStatePort> Make(Ref<Object> graphixPort);
  Object* Graphix() const { return fPort.get(); }

 private:
  GStatePort() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override { fPort.GiveTo(out); }
  Ref<Object> fPort;
};

// The capture port behind a handle: the port itself, or the one under a GState port; nil otherwise.
CapturePort* ResolveCapturePort(ZIBRef port);

}  // namespace qgm
