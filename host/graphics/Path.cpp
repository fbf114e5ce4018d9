// Paths: checked construction, the common shapes and bounds under a matrix.
#include "graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/Text.h"

namespace qgm {

// Turns ops and points, or a rectangle, into path objects and measures them. The shape makers only
// compute coordinates and pass them to MakePlain, which holds the checks, so a bad line width or a
// non-finite corner makes them return nil too. In an accepted path the ops and points agree in
// number, which lets readers walk the points without testing for the end. Bounds serves both kinds
// of path and leaves the measuring of text to the text object.
QRMatrix ToQRMatrix(const QGMMatrix& m) { return QRMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty); }
QGMMatrix ToQGMMatrix(const QRMatrix& m) {
  return QGMMatrix{float(m.A()), float(m.B()), float(m.C()), float(m.D()), float(m.Tx()), float(m.Ty())};
}

void Path::GiveUpOwned(std::vector<const Object*>& out) { fText.GiveTo(out); }

Ref<Path> Path::MakePlain(std::vector<uint8> ops, std::vector<float> points, uint32 flags, Style style) {
  if (points.size() % 2 != 0 || int64(points.size() / 2) > kQGMMaxPathPoints) return nullptr;
  if (!std::isfinite(style.lineWidth) || style.lineWidth < 0) return nullptr;
  // Counts the points the ops consume: a move, a line and a curve need 1 + 1 + 3 = 5, thus 10
  // floats, and a close needs none.
  size_t need = 0;
  for (uint8 op : ops) {
    switch (op) {
      case kQGMMoveTo:
      case kQGMLineTo:
        need += 1;
        break;
      case kQGMCurveTo:
        need += 3;
        break;
      case kQGMClosePath:
        break;
      default:
        return nullptr;
    }
  }
  if (need != points.size() / 2) return nullptr;
  for (float v : points) {
    if (!std::isfinite(v)) return nullptr;
  }
  Ref<Path> p(new Path);
  p->fOps = std::move(ops);
  p->fPoints = std::move(points);
  p->fFlags = flags;
  p->fStyle = style;
  return p;
}

Ref<Path> Path::MakeText(Ref<Object> text, const QGMMatrix& textMatrix, float lineWidth, uint32 flags) {
  // The unchecked cast to Text in Bounds relies on this test of the kind.
  if (!text || text->GetKind() != Kind::kText) return nullptr;
  Ref<Path> p(new Path);
  p->fText = std::move(text);
  p->fTextMatrix = textMatrix;
  p->fFlags = flags;
  // A bad width does not refuse the path, as it would in MakePlain, but becomes 0.
  p->fStyle.lineWidth = std::isfinite(lineWidth) && lineWidth >= 0 ? lineWidth : 0;
  return p;
}

Ref<Path> Path::MakeRect(const QRRect& r, uint32 flags, Style style) {
  const float l = float(r.Left()), t = float(r.Top()), rr = float(r.Right()), b = float(r.Bottom());
  // The close op draws the fourth side, so the first corner is not repeated.
  return MakePlain({kQGMMoveTo, kQGMLineTo, kQGMLineTo, kQGMLineTo, kQGMClosePath}, {l, t, rr, t, rr, b, l, b},
                   flags, style);
}

Ref<Path> Path::MakeOval(const QRRect& r, uint32 flags, Style style) {
  // Four cubic arcs; the control distance k = 4/3 (sqrt 2 - 1) keeps each within 0.03% of a circle.
  constexpr double k = 0.5522847498307936;
  const double cx = (r.Left() + r.Right()) / 2, cy = (r.Top() + r.Bottom()) / 2;
  const double rx = r.Width() / 2, ry = r.Height() / 2;
  auto P = [](double x, double y) { return std::pair<float, float>{float(x), float(y)}; };
  // One start point and four curves of three points make 13. In the rectangle 0, 0, 200, 100 the
  // outline starts at (200, 50) and its first curve ends at (100, 100), with control points near
  // (200, 77.6) and (155.2, 100).
  const std::pair<float, float> pts[] = {
      P(cx + rx, cy),
      P(cx + rx, cy + k * ry), P(cx + k * rx, cy + ry), P(cx, cy + ry),
      P(cx - k * rx, cy + ry), P(cx - rx, cy + k * ry), P(cx - rx, cy),
      P(cx - rx, cy - k * ry), P(cx - k * rx, cy - ry), P(cx, cy - ry),
      P(cx + k * rx, cy - ry), P(cx + rx, cy - k * ry), P(cx + rx, cy)};
  std::vector<float> points;
  for (auto [x, y] : pts) points.insert(points.end(), {x, y});
  return MakePlain({kQGMMoveTo, kQGMCurveTo, kQGMCurveTo, kQGMCurveTo, kQGMCurveTo, kQGMClosePath},
                   std::move(points), flags, style);
}

Ref<Path> Path::MakeLine(QRPoint from, QRPoint to, uint32 flags, Style style) {
  return MakePlain({kQGMMoveTo, kQGMLineTo}, {float(from.x), float(from.y), float(to.x), float(to.y)}, flags,
                   style);
}

Ref<Path> Path::MakePolygon(const QRRect& r, int32 sides, uint32 flags, Style style) {
  // Side counts out of range are corrected, not refused: 2 becomes 3 and 500 becomes 100.
  sides = std::clamp(sides, 3, 100);
  const double cx = (r.Left() + r.Right()) / 2, cy = (r.Top() + r.Bottom()) / 2;
  const double rx = r.Width() / 2, ry = r.Height() / 2;
  std::vector<uint8> ops;
  std::vector<float> points;
  for (int32 i = 0; i < sides; ++i) {
    // Starts a quarter turn back, at the smallest y. Four sides in the rectangle 0, 0, 100, 100
    // give (50, 0), (100, 50), (50, 100) and (0, 50).
    const double a = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / sides;
    ops.push_back(i == 0 ? kQGMMoveTo : kQGMLineTo);
    points.insert(points.end(), {float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))});
  }
  ops.push_back(kQGMClosePath);
  return MakePlain(std::move(ops), std::move(points), flags, style);
}

bool Path::Bounds(const QRMatrix& m, QRRect* out) const {
  QRRect r;
  bool any = false;
  if (const auto* text = static_cast<const qgm::Text*>(fText.get())) {
    any = text->Bounds(ToQRMatrix(fTextMatrix).Then(m), &r);
  } else {
    double l = 0, t = 0, rr = 0, b = 0;
    for (size_t i = 0; i + 1 < fPoints.size(); i += 2) {
      // Curve control points count like points on the outline. A curve stays within the hull of
      // its control points, so the box can be larger than the curve but does not cut it.
      const QRPoint p = m.Transform(QRPoint{fPoints[i], fPoints[i + 1]});
      if (!any) {
        l = rr = p.x, t = b = p.y;
        any = true;
      } else {
        l = std::min(l, p.x), rr = std::max(rr, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
      }
    }
    r = QRRect(l, t, rr, b);
  }
  // The caller's rectangle is left untouched in this case.
  if (!any) return false;
  if (IsStroke() && fStyle.lineWidth > 0) {
    // Half the line on every side under the matrix's larger scale, as the host grows an item's path
    // bounds by half its stroke weight (a sharp miter may reach a little further).
    const double scale = std::max(std::abs(m.GetXScale()), std::abs(m.GetYScale()));
    // A line of width 4 under scales 2 and 3 reaches 4 / 2 * 3 = 6 on each side; the negative
    // inset below grows the rectangle by that.
    const double reach = fStyle.lineWidth / 2 * scale;
    r.Inset(-reach, -reach);
  }
  *out = r;
  return true;
}

}  // namespace qgm
