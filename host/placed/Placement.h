// What a document states about how it places a file and which colour profiles it works in: the page
// of a placed PDF, the layers it shows or hides against the file's own choice, whether CMYK profiles
// inside placed graphics are honoured, a profile assigned to a placed image, and the document's RGB
// and CMYK working-profile files. Plain data, shared by the document file and the link model.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace hostplaced {

// Whether the CMYK profiles a placed PDF or EPS carries are used. Ignoring them keeps the CMYK
// numbers as the file gives them, which is what print workflows expect, so it is the default.
enum class CmykProfilePolicy : uint8_t { kIgnore, kHonor };

// A placed PDF's page is counted from 1; the file format caps it.
inline constexpr int32_t kMaxPlacedPage = 1000000;

struct Placement {
  int32_t page = 1;
  // Layer (optional-content group) visibility the document sets, by the layer's name; a layer not
  // named keeps the visibility the file gives it. A name several layers share sets them all.
  std::map<std::string, bool> layers;
  CmykProfilePolicy cmykProfiles = CmykProfilePolicy::kIgnore;
  // A profile file the document assigns to a placed image (path as written: relative to the
  // document's folder or absolute), overriding what the image embeds; empty for none.
  std::string profile;

  bool IsDefault() const {
    return page == 1 && layers.empty() && cmykProfiles == CmykProfilePolicy::kIgnore && profile.empty();
  }
  // Written out rather than defaulted: the placed readers also build as C++17.
  friend bool operator==(const Placement& a, const Placement& b) {
    return a.page == b.page && a.layers == b.layers && a.cmykProfiles == b.cmykProfiles &&
           a.profile == b.profile;
  }
  friend bool operator!=(const Placement& a, const Placement& b) { return !(a == b); }
};

// The document's working profiles: profile files (paths as written); empty for the built-in sRGB
// and the host's default CMYK.
struct WorkingProfileFiles {
  std::string rgb;
  std::string cmyk;
  bool IsDefault() const { return rgb.empty() && cmyk.empty(); }
  friend bool operator==(const WorkingProfileFiles& a, const WorkingProfileFiles& b) {
    return a.rgb == b.rgb && a.cmyk == b.cmyk;
  }
  friend bool operator!=(const WorkingProfileFiles& a, const WorkingProfileFiles& b) { return !(a == b); }
};

}  // namespace hostplaced
