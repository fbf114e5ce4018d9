// The interpreter's small types and the recording of marks: what the host keeps of an interpreted
// page and hands to sinks again. Nothing here reads a PDF, so it stays in the host library while the
// interpreter itself lives in the PDF module (PdfModule.h).
#include <cmath>

#include "placed/PdfContent.h"

namespace hostplaced {
namespace pdf {

// ---- small types ----------------------------------------------------------------------------------

Matrix Matrix::Then(const Matrix& o) const {
  // The result applies this matrix first and o second, and the order matters: scaling by 2 and
  // then moving by 10 takes x = 3 to 16, while moving first takes it to 26.
  return {a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
          c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
}

// x and y arrive by value, so ox and oy may point at the caller's own x and y.
void Matrix::Apply(double x, double y, double* ox, double* oy) const {
  *ox = a * x + c * y + e;
  *oy = b * x + d * y + f;
}

// One infinity or NaN among the six entries is enough to fail; it would otherwise spread through
// Then and Apply.
bool Matrix::IsFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
         std::isfinite(f);
}

const char* FamilyName(Family f) {
  switch (f) {
    case Family::kDeviceGray:
      return "DeviceGray";
    case Family::kDeviceRGB:
      return "DeviceRGB";
    case Family::kDeviceCMYK:
      return "DeviceCMYK";
    case Family::kCalGray:
      return "CalGray";
    case Family::kCalRGB:
      return "CalRGB";
    case Family::kLab:
      return "Lab";
    case Family::kICCBased:
      return "ICCBased";
    case Family::kIndexed:
      return "Indexed";
    case Family::kSeparation:
      return "Separation";
    case Family::kDeviceN:
      return "DeviceN";
    case Family::kPattern:
      return "Pattern";
  }
  // Reached only by a value outside the listed enumerators. Like the names above, it is a string
  // literal, so the caller never frees it.
  return "";
}

// Mostly zeros, one per component. Separation and DeviceN start at full tint, and CMYK starts with
// only its last component at 1, which is black.
std::vector<double> ColorSpace::InitialValues() const {
  switch (family) {
    case Family::kSeparation:
    case Family::kDeviceN:
      return std::vector<double>(size_t(components), 1.0);
    case Family::kDeviceCMYK:
      return {0, 0, 0, 1};
    case Family::kLab:
      return {0, 0, 0};
    case Family::kPattern:
      return {};
    default:
      // The clamp turns a negative count into an empty vector; cast directly to size_t, it would
      // become a huge size.
      return std::vector<double>(size_t(std::max(components, 0)), 0.0);
  }
}

Family ColorSpace::ProcessFamily() const {
  const ColorSpace* s = this;
  // Follows base until a family with a direct answer turns up: Indexed over ICCBased over
  // DeviceCMYK answers on the third turn. The limit of 8 spaces bounds the walk even if the chain
  // loops, and a chain that ends early or runs too long counts as gray.
  for (int i = 0; i < 8 && s; ++i) {
    switch (s->family) {
      case Family::kDeviceGray:
      case Family::kCalGray:
        return Family::kDeviceGray;
      case Family::kDeviceRGB:
      case Family::kCalRGB:
        return Family::kDeviceRGB;
      case Family::kDeviceCMYK:
        return Family::kDeviceCMYK;
      case Family::kLab:
        return Family::kLab;
      default:
        s = s->base.get();
    }
  }
  return Family::kDeviceGray;
}

uint64 Statistics::SkippedOperatorCount() const {
  uint64 n = 0;
  // Sums occurrences, not distinct names: counts of 3 and 2 under two names give 5.
  for (const auto& [name, count] : skippedOperators) n += count;
  return n;
}

uint64 Statistics::SkippedResourceCount() const {
  uint64 n = 0;
  for (const auto& [name, count] : skippedResources) n += count;
  return n;
}

// ---- Recording ------------------------------------------------------------------------------------

void Recording::Replay(MarkSink& sink) const {
  // The events alone hold the order across kinds; e.index picks the payload from the list for that
  // kind. Groups and clips therefore open and close around the same marks as when recorded.
  for (const Event& e : events) {
    switch (e.kind) {
      case Kind::kBeginGroup:
        sink.BeginGroup(groups[e.index]);
        break;
      case Kind::kEndGroup:
        sink.EndGroup();
        break;
      case Kind::kBeginClip:
        sink.BeginClip(clips[e.index].path, clips[e.index].ctm, clips[e.index].evenOdd);
        break;
      case Kind::kEndClip:
        sink.EndClip();
        break;
      case Kind::kPath:
        sink.OnPath(paths[e.index]);
        break;
      case Kind::kImage:
        sink.OnImage(images[e.index]);
        break;
      case Kind::kText:
        sink.OnText(texts[e.index]);
        break;
      case Kind::kShading:
        sink.OnShading(shadings[e.index]);
        break;
    }
  }
}

void Recorder::BeginGroup(const GroupInfo& g) {
  // The size before the push is the index the new entry will get, so the event must be added
  // first. Swapping the two lines would make it point one past its group.
  fOut.events.push_back({Recording::Kind::kBeginGroup, uint32(fOut.groups.size())});
  fOut.groups.push_back(g);
}
// The 0 is a filler: Replay doesn't read the index of an end event.
void Recorder::EndGroup() { fOut.events.push_back({Recording::Kind::kEndGroup, 0}); }
void Recorder::BeginClip(const Path& path, const Matrix& ctm, bool evenOdd) {
  fOut.events.push_back({Recording::Kind::kBeginClip, uint32(fOut.clips.size())});
  fOut.clips.push_back({path, ctm, evenOdd});
}
void Recorder::EndClip() { fOut.events.push_back({Recording::Kind::kEndClip, 0}); }
void Recorder::OnPath(const PathMark& m) {
  // Each kind numbers its own entries, so the first path after two clips still gets index 0.
  fOut.events.push_back({Recording::Kind::kPath, uint32(fOut.paths.size())});
  fOut.paths.push_back(m);
}
void Recorder::OnImage(const ImageMark& m) {
  fOut.events.push_back({Recording::Kind::kImage, uint32(fOut.images.size())});
  fOut.images.push_back(m);
}
void Recorder::OnText(const TextMark& m) {
  fOut.events.push_back({Recording::Kind::kText, uint32(fOut.texts.size())});
  fOut.texts.push_back(m);
}
void Recorder::OnShading(const ShadingMark& m) {
  fOut.events.push_back({Recording::Kind::kShading, uint32(fOut.shadings.size())});
  fOut.shadings.push_back(m);
}

}  // namespace pdf
}  // namespace hostplaced
