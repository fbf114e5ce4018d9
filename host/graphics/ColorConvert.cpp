// Colour conversions for rendering.
#include "graphics/ColorConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qgm {
namespace {

// Converts colour values between colour spaces, by way of RGB where no closer path exists.
// ConvertColor copies the values when SameComponents finds the spaces alike, unpacks an indexed
// colour into its base and starts again, fills Separation and DeviceN targets one component at a
// time, and sends the rest through ToRGB and FromRGB. Lab values travel scaled throughout: L as 0
// to 1, a and b divided by 128. ToSample writes bytes under that same convention.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Starts as white, meaning no ink, which is the neutral start for the multiplying in ToRGB and the
// answer for a space it can't resolve.
struct RGB {
  float r = 1, g = 1, b = 1;
};

RGB LabToRGB(float L01, float a1, float b1) {
  // Undoes the scaling: L01 = 0.5 and a1 = 0.25 become L = 50 and a = 32.
  const double L = L01 * 100.0, a = a1 * 128.0, b = b1 * 128.0;
  const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  // Inverse of the Lab curve, a cube above 6/29 and a straight line below. L = 50 gives fy =
  // 66/116 = 0.569 and Y = 0.184; with a = b = 0 all three values share fy and the result is a
  // gray.
  auto finv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  // D50 white, then the Bradford-adapted D50 XYZ to linear sRGB matrix.
  const double X = 0.9642 * finv(fx), Y = finv(fy), Z = 0.8249 * finv(fz);
  double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
  double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
  double bl = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
  auto gamma = [](double c) {
    // Lab reaches colours that sRGB can't show; each channel is cut to the range on its own.
    c = std::clamp(c, 0.0, 1.0);
    return float(c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
  };
  return {gamma(r), gamma(g), gamma(bl)};
}

void RGBToLab(const RGB& c, float out[3]) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double r = lin(c.r), g = lin(c.g), b = lin(c.b);
  const double X = 0.4360747 * r + 0.3850649 * g + 0.1430804 * b;
  const double Y = 0.2225045 * r + 0.7168786 * g + 0.0606169 * b;
  const double Z = 0.0139322 * r + 0.0971045 * g + 0.7141733 * b;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  const double fx = f(X / 0.9642), fy = f(Y), fz = f(Z / 0.8249);
  // Back to the scaled form: white has Y = 1, so fy = 1, L = 100 and out[0] = 1.
  out[0] = float((116 * fy - 16) / 100);
  out[1] = float(500 * (fx - fy) / 128);
  out[2] = float(200 * (fy - fz) / 128);
}

// Any space's values as RGB, for the spaces that have no direct mapping.
RGB ToRGB(const ColorSpace& s, const float* v);

// The colour at full strength that a colorant stands for: its alternate's answer for tint 1, else a
// neutral dark gray.
RGB ColorantRGB(const ColorSpace& s, int32 c, float tint) {
  const ColorSpace* alt = s.Alternate();
  RGB full{0.3f, 0.3f, 0.3f};
  // Only alternates up to kQGMFamilyLab are followed, so the call to ToRGB ends in a direct
  // mapping and can't come back here.
  if (alt && alt->Family() <= kQGMFamilyLab && !s.AlternateValues().empty()) full = ToRGB(*alt, s.AlternateValues().data());
  (void)c;
  // Fades from white to the full colour: full.r = 0.3 at tint 0.5 gives 1 - 0.5 * 0.7 = 0.65.
  return {1 - tint * (1 - full.r), 1 - tint * (1 - full.g), 1 - tint * (1 - full.b)};
}

RGB ToRGB(const ColorSpace& s, const float* v) {
  switch (s.Family()) {
    case kQGMFamilyGray:
      return {Clamp01(v[0]), Clamp01(v[0]), Clamp01(v[0])};
    case kQGMFamilyRGB:
      return {Clamp01(v[0]), Clamp01(v[1]), Clamp01(v[2])};
    case kQGMFamilyCMYK: {
      const float k = Clamp01(v[3]);
      // Each ink takes its share of the light and black dims what is left: C = 0.5 with K = 0.2
      // gives r = 0.5 * 0.8 = 0.4.
      return {(1 - Clamp01(v[0])) * (1 - k), (1 - Clamp01(v[1])) * (1 - k), (1 - Clamp01(v[2])) * (1 - k)};
    }
    case kQGMFamilyLab:
      // a and b are signed, so only L may be clamped to 0 to 1.
      return LabToRGB(Clamp01(v[0]), v[1], v[2]);
    case kQGMFamilyIndexed: {
      const ColorSpace* base = s.Base();
      const int32 n = s.IndexedComponents();
      // The index is rounded and held inside the table. An empty table gives -1, which leads to
      // white below and keeps std::clamp from getting an upper bound under its lower one.
      const int32 entry = s.IndexedEntries() > 0 ? std::clamp(int32(std::lround(v[0])), 0, s.IndexedEntries() - 1) : -1;
      if (!base || entry < 0) return {};
      std::vector<float> bv(static_cast<size_t>(n));
      for (int32 c = 0; c < n; ++c) {
        const uint8 byte = s.IndexedTable()[size_t(entry) * size_t(n) + size_t(c)];
        // Lab tables store a and b offset by 128: byte 128 is 0 and byte 192 is 0.5.
        bv[size_t(c)] = base->Family() == kQGMFamilyLab ? (c == 0 ? byte / 255.0f : (byte - 128) / 128.0f)
                                                         : byte / 255.0f;
      }
      return ToRGB(*base, bv.data());
    }
    case kQGMFamilySeparation:
    case kQGMFamilyDeviceN: {
      // Each component darkens what the others left: process plates through their own space,
      // colorants through their stand-in.
      RGB out;
      for (int32 c = 0; c < s.NumColorComponents(); ++c) {
        const ColorSpace* part = nullptr;
        int32 plate = -1;
        s.NChannelDef(c, &part, &plate);
        RGB one;
        // The test against &s stops a space that names itself as its part from recursing forever.
        if (part && part != &s && part->Family() != kQGMFamilySeparation && plate >= 0) {
          // The other plates are set to no ink, 0 in a subtractive space and 1 otherwise, so only
          // this plate's effect is multiplied in. A tint of 0.25 stays 0.25 on a CMYK plate and
          // becomes 0.75 on an RGB one.
          std::vector<float> pv(size_t(part->NumColorComponents()), part->IsSubtractive() ? 0.0f : 1.0f);
          pv[size_t(plate)] = part->IsSubtractive() ? v[c] : 1 - v[c];
          one = ToRGB(*part, pv.data());
        } else if (part && part != &s && part->Family() == kQGMFamilySeparation) {
          one = ColorantRGB(*part, 0, Clamp01(v[c]));
        } else {
          const char* name = s.Colorant(c);
          if (name && std::strcmp(name, "None") == 0) continue;
          one = ColorantRGB(s, c, Clamp01(v[c]));
        }
        // Two inks that each leave half the red leave 0.25 of it together.
        out.r *= one.r, out.g *= one.g, out.b *= one.b;
      }
      return out;
    }
    default:
      return {};
  }
}

void FromRGB(const RGB& c, const ColorSpace& to, std::vector<float>& out) {
  // Sized before the switch because RGBToLab writes through out.data(); a family without a case
  // keeps the zeros.
  out.assign(size_t(to.NumColorComponents()), 0.0f);
  switch (to.Family()) {
    case kQGMFamilyGray:
      out[0] = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
      return;
    case kQGMFamilyRGB:
      out = {c.r, c.g, c.b};
      return;
    case kQGMFamilyCMYK: {
      const float k = 1 - std::max({c.r, c.g, c.b});
      // Pure black has to leave here, since 1 - k is the divisor below.
      if (k >= 1) {
        out = {0, 0, 0, 1};
        return;
      }
      // The strongest channel sets k, so its ink is 0: r, g, b of 0.8, 0.4, 0.2 give k = 0.2 and
      // inks 0, 0.5, 0.75.
      out = {(1 - c.r - k) / (1 - k), (1 - c.g - k) / (1 - k), (1 - c.b - k) / (1 - k), k};
      return;
    }
    case kQGMFamilyLab:
      RGBToLab(c, out.data());
      return;
    default:
      return;
  }
}

}  // namespace

bool SameComponents(const ColorSpace& a, const ColorSpace& b) {
  if (&a == &b) return true;
  if (a.NumColorComponents() != b.NumColorComponents()) return false;
  // Equal indexes mean nothing when the tables differ, so an indexed space matches only itself,
  // which the first test has settled.
  if (a.Family() == kQGMFamilyIndexed || b.Family() == kQGMFamilyIndexed) return false;
  const bool aDevice = a.Family() <= kQGMFamilyLab, bDevice = b.Family() <= kQGMFamilyLab;
  if (aDevice || bDevice) return aDevice && bDevice && a.Family() == b.Family();
  // Separations and DeviceN: component by component, the same colorant or the same process plate.
  for (int32 c = 0; c < a.NumColorComponents(); ++c) {
    const char* na = a.Colorant(c);
    const char* nb = b.Colorant(c);
    if (na || nb) {
      // A named colorant never matches a process plate, even where both stand for similar ink.
      if (!na || !nb || std::strcmp(na, nb) != 0) return false;
      continue;
    }
    const ColorSpace *pa = nullptr, *pb = nullptr;
    int32 qa = -1, qb = -1;
    a.NChannelDef(c, &pa, &qa);
    b.NChannelDef(c, &pb, &qb);
    if (!pa || !pb || pa->Family() != pb->Family() || qa != qb) return false;
  }
  return true;
}

// `in` needs one value for each component of `from` and must not point into `out`, which is
// overwritten while `in` is still being read.
void ConvertColor(const ColorSpace& from, const float* in, const ColorSpace& to, std::vector<float>& out) {
  const int32 n = to.NumColorComponents();
  if (SameComponents(from, to)) {
    out.assign(in, in + n);
    return;
  }
  if (from.Family() == kQGMFamilyIndexed && from.Base()) {
    const ColorSpace& base = *from.Base();
    const int32 k = from.IndexedComponents();
    std::vector<float> bv(size_t(k), 0.0f);
    if (from.IndexedEntries() > 0) {
      const int32 entry = std::clamp(int32(std::lround(in[0])), 0, from.IndexedEntries() - 1);
      for (int32 c = 0; c < k; ++c) {
        const uint8 byte = from.IndexedTable()[size_t(entry) * size_t(k) + size_t(c)];
        bv[size_t(c)] = base.Family() == kQGMFamilyLab && c > 0 ? (byte - 128) / 128.0f : byte / 255.0f;
      }
    }
    // Starting again from the base lets a target that matches it take the table's values directly,
    // with no trip through RGB.
    ConvertColor(base, bv.data(), to, out);
    return;
  }
  if (to.Family() == kQGMFamilySeparation || to.Family() == kQGMFamilyDeviceN) {
    // Component by component: a colorant takes the tint of the same colorant in `from` (none: no ink);
    // a process plate takes `from` converted into that process space.
    out.assign(size_t(n), 0.0f);
    for (int32 c = 0; c < n; ++c) {
      if (const char* name = to.Colorant(c)) {
        for (int32 f = 0; f < from.NumColorComponents(); ++f) {
          const char* fn = from.Colorant(f);
          // The search runs on after a hit, so if `from` names a colorant twice the later tint
          // wins.
          if (fn && std::strcmp(fn, name) == 0) out[size_t(c)] = in[f];
        }
        continue;
      }
      const ColorSpace* part = nullptr;
      int32 plate = -1;
      to.NChannelDef(c, &part, &plate);
      // Plates of families beyond Lab are left at 0, which also keeps the nested ConvertColor from
      // entering this branch again.
      if (!part || plate < 0 || part->Family() > kQGMFamilyLab) continue;
      std::vector<float> pv;
      ConvertColor(from, in, *part, pv);
      if (size_t(plate) < pv.size()) out[size_t(c)] = pv[size_t(plate)];
    }
    return;
  }
  FromRGB(ToRGB(from, in), to, out);
}

uint8 ToSample(const ColorSpace& space, int32 c, float v) {
  // Matches the decoding of Lab tables above: 0 becomes 128 and -1 becomes 0, while 1 would reach
  // 256 and is held at 255.
  if (space.Family() == kQGMFamilyLab && c > 0 && c < 3) return uint8(std::clamp(std::lround(v * 128 + 128), 0L, 255L));
  return uint8(std::lround(Clamp01(v) * 255));
}

}  // namespace qgm
