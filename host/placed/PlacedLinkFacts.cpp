// Placed-file facts in the form links give them.
#include "placed/PlacedLinkFacts.h"

#include <algorithm>
#include <cmath>

namespace hostplaced {
namespace {

// Keeps the first occurrence of each name and drops empty ones. The search is linear over the
// names kept so far, and the order of the file's list is preserved.
void AddUnique(std::vector<std::string>& to, const std::string& name) {
  if (!name.empty() && std::find(to.begin(), to.end(), name) == to.end()) to.push_back(name);
}

// Caps instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int32 Clamped(uint64 v) { return int32(std::min<uint64>(v, INT32_MAX)); }

}  // namespace

LinkResourceFacts LinkFactsOf(const PlacedFileFacts& facts) {
  LinkResourceFacts out;
  if (const auto& image = facts.image) {
    out.pixelWidth = Clamped(image->width);
    out.pixelHeight = Clamped(image->height);
    out.bitsPerChannel = Clamped(image->bitsPerComponent);
    if (image->space != ColorSpace::kUnknown) out.colorSpace = ColorSpaceName(image->space);
    // The two resolutions travel as a pair: if either is absent or not finite, both stay unknown,
    // so a reader never sees one axis without the other.
    if (image->ppiX && image->ppiY && std::isfinite(*image->ppiX) && std::isfinite(*image->ppiY)) {
      out.ppiX = image->ppiX;
      out.ppiY = image->ppiY;
    }
    if (image->icc) out.iccProfile = image->icc->description;
    out.spotCount = Clamped(image->spotChannels);
  }
  if (const auto& pdf = facts.pdf) {
    out.pageCount = Clamped(pdf->pageCount);
    out.spotCount = Clamped(pdf->spotColors.size());
    // One base name can land in both lists when the PDF embeds it in one place and not in another,
    // since duplicates are looked for within a single list.
    for (const PdfFont& f : pdf->fonts)
      AddUnique(f.embedded ? out.suppliedFonts : out.neededFonts, f.baseName);
  }
  if (const auto& eps = facts.eps) {
    out.spotCount = Clamped(eps->customColors.size());
    for (const std::string& f : eps->neededFonts) AddUnique(out.neededFonts, f);
    for (const std::string& f : eps->suppliedFonts) AddUnique(out.suppliedFonts, f);
  }
  return out;
}

}  // namespace hostplaced
