// Marks of page items.
#include "draw/ItemPainter.h"

#include "document/DocumentFile.h"
#include "draw/Finally.h"
#include "draw/PlacedContent.h"
#include "graphics/Graphic.h"

namespace hostdraw {
namespace {

using qgm::Ref;

// A polygon keeps no corners of its own in the document; it is the host's default of six sides.
constexpr int32 kPolygonSides = 6;

// HasFill and HasStroke both ask this, so a swatch left in the fields of a group or a placed
// graphic paints nothing.
bool IsGroupOrPlaced(int32 kind) {
  return kind == int32(qdoc::ItemKind::kGroup) || hostdoc::IsPlacedKind(kind);
}

}  // namespace

bool ItemPainter::HasFill(const hostdoc::ItemFields& f) {
  // An open line has nothing inside to fill.
  return f.fill.IsValid() && !IsGroupOrPlaced(f.kind) && f.kind != int32(qdoc::ItemKind::kLine);
}

// A weight of 0 means no stroke, not a hairline. Line items pass here although HasFill refuses
// them.
bool ItemPainter::HasStroke(const hostdoc::ItemFields& f) {
  return f.stroke.IsValid() && f.strokeWeight > 0 && !IsGroupOrPlaced(f.kind);
}

// One of the three is enough: at opacity 100 and blend mode 0, knockout alone still asks for a
// group.
bool ItemPainter::IsTransparent(const hostdoc::ItemFields& f) {
  return f.opacity < 100 || f.blendMode != 0 || f.knockout;
}

// The path stays in the item's inner coordinates; callers put the item's matrix beside it in the
// leaf. Fills and clips pass width 0, only Stroke passes a weight.
Ref<qgm::Path> ItemPainter::Outline(const hostdoc::ItemFields& f, uint32 flags, float width) const {
  qgm::Path::Style style;
  style.lineWidth = width;
  switch (qdoc::ItemKind(f.kind)) {
    case qdoc::ItemKind::kOval:
      return qgm::Path::MakeOval(f.bounds, flags, style);
    case qdoc::ItemKind::kPolygon:
      return qgm::Path::MakePolygon(f.bounds, kPolygonSides, flags, style);
    case qdoc::ItemKind::kLine:
      // From the top left to the bottom right of the bounds, so another direction has to come from
      // the caller's matrix.
      return qgm::Path::MakeLine(f.bounds.LeftTop(), f.bounds.RightBottom(), flags, style);
    default:
      return qgm::Path::MakeRect(f.bounds, flags, style);
  }
}

void ItemPainter::Fill(const hostdoc::ItemFields& f, const QRMatrix& m) {
  // The bounds go along for gradient swatches, which get no paint without an area.
  qgm::Paint* paint = fPaints.Get(f.fill, f.fillTint, &f.bounds);
  if (!paint) return;
  qgm::Graphic::LeafParts leaf;
  leaf.path = Outline(f, 0, 0);
  // One matrix for both, so a gradient laid out over the inner bounds turns and scales with the
  // shape.
  leaf.pathMatrix = leaf.colorMatrix = qgm::ToQGMMatrix(m);
  leaf.colorPaint = Ref<qgm::Paint>::Share(paint);
  leaf.overprint = f.overprintFill;
  fPort.AppendLeaf(qgm::Graphic::MakeLeaf(std::move(leaf)));
}

void ItemPainter::Stroke(const hostdoc::ItemFields& f, const QRMatrix& m) {
  qgm::Paint* paint = fPaints.Get(f.stroke, f.strokeTint, &f.bounds);
  if (!paint) return;
  qgm::Graphic::LeafParts leaf;
  leaf.path = Outline(f, kQGMPathStroke, float(f.strokeWeight));
  leaf.pathMatrix = leaf.colorMatrix = qgm::ToQGMMatrix(m);
  leaf.colorPaint = Ref<qgm::Paint>::Share(paint);
  leaf.overprint = f.overprintStroke;
  fPort.AppendLeaf(qgm::Graphic::MakeLeaf(std::move(leaf)));
}

void ItemPainter::BeginTransparency(const hostdoc::ItemFields& f) {
  qgm::Graphic::GroupParts parts;
  // Percent to a factor: opacity 40 gives alpha 0.4.
  parts.alpha = float(f.opacity / 100.0);
  parts.blendMode = f.blendMode;
  parts.knockout = f.knockout;
  fPort.BeginGroup(std::move(parts));
}

void ItemPainter::BeginClip(const hostdoc::ItemFields& f, const QRMatrix& m) {
  qgm::Graphic::LeafParts clip;
  clip.path = Outline(f, 0, 0);
  clip.pathMatrix = qgm::ToQGMMatrix(m);
  qgm::Graphic::GroupParts parts;
  parts.clip = qgm::Graphic::MakeLeaf(std::move(clip));
  fPort.BeginGroup(std::move(parts));
}

void ItemPainter::BeginAreaClip(const QRRect& area, const QRMatrix& m, const QRMatrix& groupMatrix) {
  qgm::Graphic::LeafParts clip;
  clip.path = qgm::Path::MakeRect(area, 0, {});
  clip.pathMatrix = qgm::ToQGMMatrix(m);
  qgm::Graphic::GroupParts parts;
  parts.clip = qgm::Graphic::MakeLeaf(std::move(clip));
  // m places only the clip rectangle; groupMatrix belongs to the group itself.
  parts.matrix = qgm::ToQGMMatrix(groupMatrix);
  fPort.BeginGroup(std::move(parts));
}

void ItemPainter::Placed(UID item, const hostdoc::ItemFields& f, const QRMatrix& m,
                         const std::function<void(bool begin)>& proxyEvent) {
  const PlacedContent content = DescribePlacedContent(fDB, item, f);
  if (!IsProxy(content) || !proxyEvent) {
    DrawPlacedContent(fPort, content, m);
    return;
  }
  proxyEvent(true);
  // Created after proxyEvent(true), so the closing event is sent only once the opening one has
  // returned, and also when drawing throws.
  Finally end([&] { proxyEvent(false); });
  DrawPlacedContent(fPort, content, m);
}

}  // namespace hostdraw
