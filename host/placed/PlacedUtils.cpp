// Placed-content questions asked of the utilities boss: colour management, the resolution and spot
// channels of placed images, and the fonts of placed PDFs one by one.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "host/HostIDs.h"
#include "host/IImageUtils.h"
#include "host/IInkUtils.h"
#include "host/IPlacedPDFUtils.h"
#include "kernel/Kernel.h"
#include "placed/ColorProfiles.h"
#include "placed/PlacedIDs.h"
#include "placed/PlacedItem.h"

// A font of a placed PDF, counted (handles are given out and kept by callers).
struct PDFFontRecord {
  // Starts at 1 for the code that creates the record. GetFontInfo adds one for each handle a
  // caller keeps, and ReleaseFont takes one away and deletes the record at zero.
  std::atomic<int32> references{1};
  // A copy of the font's facts, not a pointer into them, so a kept handle stays usable after the
  // PlacedItem it was read from is gone.
  hostplaced::PdfFont font;
};

namespace hostplaced {
namespace {

QRString Text(const std::string& s) { return QRString(std::string_view(s)); }

class InkUtils final : public CQRUnknown<IInkUtils> {
 public:
  explicit InkUtils(IQRBoss* boss) : CQRUnknown(boss) {}
  // The qualified name is needed: unqualified, the call would find this member and recurse.
  bool16 IsColorManagementOff() const override { return hostplaced::IsColorManagementOff() ? kTrue : kFalse; }
};

// Turns a number into 16.16 fixed point, rounded to nearest: 1.5 gives 98304. Values outside the
// int32 range are clamped before the cast, so the largest result stands for just under 32768.
int32 Fixed(double v) {
  return int32(std::clamp(std::floor(v * 65536 + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

class ImageUtils final : public CQRUnknown<IImageUtils> {
 public:
  explicit ImageUtils(IQRBoss* boss) : CQRUnknown(boss) {}
  bool16 GetResolution(const UIDRef& imageRef, int32* xFixed, int32* yFixed) const override {
    // Both outputs are cleared before anything can fail, so a caller that ignores kFalse reads
    // zeros.
    if (xFixed) *xFixed = 0;
    if (yFixed) *yFixed = 0;
    const PlacedItem p = ReadPlacedItem(imageRef.GetDataBase(), imageRef.GetUID());
    const ImageFacts* image = p.Image();
    const double w = std::fabs(p.bounds.Width()), h = std::fabs(p.bounds.Height());
    // A missing image or an extent of nearly nothing answers kFalse, which also keeps the
    // divisions below away from zero. The extents are absolute, so flipped bounds still give a
    // positive resolution.
    if (!image || w < 1e-9 || h < 1e-9) return kFalse;
    // Pixels over the extent they fill, in inches of the item's inner coordinates.
    if (xFixed) *xFixed = Fixed(image->width * 72.0 / w);
    // The factor 72 turns points into inches: 600 pixels over 144 points is 300 per inch, stored
    // as 19660800. Each axis is worked out alone, so unevenly stretched images give two different
    // values.
    if (yFixed) *yFixed = Fixed(image->height * 72.0 / h);
    return kTrue;
  }
  // An item without image facts answers 0, the same as an image without spot channels.
  int32 GetSpotCount(const UIDRef& imageRef) const override {
    const PlacedItem p = ReadPlacedItem(imageRef.GetDataBase(), imageRef.GetUID());
    return p.Image() ? int32(std::min<uint32>(p.Image()->spotChannels, INT32_MAX)) : 0;
  }
};

// Style words a PostScript name or a "Family,Style" name ends with.
constexpr const char* kStyleWords[] = {
    "Regular", "Roman",  "Book",     "Bold",     "Italic", "Oblique", "BoldItalic",  "BoldOblique",
    "Light",   "Medium", "Semibold", "SemiBold", "Black",  "Heavy",   "LightItalic", "MediumItalic"};

// The comparison is exact and case-sensitive: "Bold" matches, "bold" and "BoldCondensed" do not.
bool IsStyleWord(const std::string& s) {
  return std::find_if(std::begin(kStyleWords), std::end(kStyleWords),
                      [&](const char* w) { return s == w; }) != std::end(kStyleWords);
}

// "Family,Style" or "Family-Style" with a style word: the two parts.
bool SplitStyle(const std::string& base, std::string* family, std::string* style) {
  // The comma is tried first because it separates family and style outright, so "Foo-Bold,Italic"
  // splits into "Foo-Bold" and "Italic".
  for (char sep : {',', '-'}) {
    const size_t at = base.rfind(sep);
    // A separator at either end would leave an empty family or style, so it does not count.
    if (at == std::string::npos || at == 0 || at + 1 >= base.size()) continue;
    const std::string tail = base.substr(at + 1);
    // A hyphen may belong to the family name, so its tail must be a known style word: "Foo-Bold"
    // splits, "Foo-Pro" does not. After a comma any tail is taken.
    if (sep == '-' && !IsStyleWord(tail)) continue;
    *family = base.substr(0, at);
    *style = tail;
    return true;
  }
  return false;
}

class PlacedPDFUtils final : public CQRUnknown<IPlacedPDFUtils> {
 public:
  explicit PlacedPDFUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  // Hands each font to the callback in file order and returns how many were handed over, including
  // the one at which the callback stopped.
  int32 ForEachFont(const UIDRef& item, PDFFontCallback* callback) const override {
    const PlacedItem p = ReadPlacedItem(item.GetDataBase(), item.GetUID());
    const PdfFacts* pdf = p.Pdf();
    if (!pdf || !callback) return 0;
    int32 count = 0;
    for (const PdfFont& f : pdf->fonts) {
      // The record lives on the heap with its own count because the callback may keep it through
      // GetFontInfo. The ReleaseFont below gives up only this loop's reference, so an unkept
      // record dies here and a kept one lives on.
      auto* record = new PDFFontRecord;
      record->font = f;
      ++count;
      // The answer is stored rather than tested at once, so that the record is released on the
      // stopping path too.
      const int32 goOn = callback->OnFont(record);
      ReleaseFont(record);
      if (!goOn) break;
    }
    return count;
  }

  bool16 GetFontInfo(PDFFontHandle font, QRString* name, QRString* type, QRString* style,
                     PDFFontHandle* keep) const override {
    if (!font) return kFalse;
    const PdfFont& f = font->font;
    // Puts the subset tag back in front as PDF writes it: tag "ABCDEF" and base name "Foo-Bold"
    // give "ABCDEF+Foo-Bold".
    if (name) *name = Text((f.subsetTag.empty() ? "" : f.subsetTag + "+") + f.baseName);
    if (type) *type = Text(f.subtype);
    std::string family, s;
    // The style is split from the base name without the tag, and is empty when the name has no
    // recognisable style.
    if (style) *style = SplitStyle(f.baseName, &family, &s) ? Text(s) : QRString();
    // A kept handle is the same record with one more reference, and the caller owes one
    // ReleaseFont for it.
    if (keep) {
      ++font->references;
      *keep = font;
    }
    return kTrue;
  }

  bool16 IsFontEmbedded(PDFFontHandle font) const override {
    return font && font->font.embedded ? kTrue : kFalse;
  }

  // Answers only for fonts the PDF does not embed and whose name splits into family and style. On
  // kFalse the outputs are left untouched.
  bool16 GetSecondReference(PDFFontHandle font, QRString* family, QRString* style) const override {
    if (!font || font->font.embedded) return kFalse;
    std::string f, s;
    if (!SplitStyle(font->font.baseName, &f, &s)) return kFalse;
    if (family) *family = Text(f);
    if (style) *style = Text(s);
    return kTrue;
  }

  void ReleaseFont(PDFFontHandle font) const override {
    // The decrement and the test are one atomic step, so when several holders release at once
    // exactly one of them sees zero and deletes.
    if (font && --font->references == 0) delete font;
  }
};

template <class T>
void Add(hostkernel::DefinitionSet& set, ImplementationID id, const char* name) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<T>(id, name));
}

}  // namespace

void AddPlacedUtilsDefinitions(hostkernel::DefinitionSet& set) {
  Add<InkUtils>(set, kInkUtilsImpl, "kInkUtilsImpl");
  Add<ImageUtils>(set, kImageUtilsImpl, "kImageUtilsImpl");
  Add<PlacedPDFUtils>(set, kPlacedPDFUtilsImpl, "kPlacedPDFUtilsImpl");
  // Attaches the three implementations registered above to the utilities boss, each under its
  // interface's default ID. The IDs here must match those passed to Add.
  set.addIns.push_back({kUtilsBoss,
                        {{IInkUtils::kDefaultIID, kInkUtilsImpl},
                         {IImageUtils::kDefaultIID, kImageUtilsImpl},
                         {IPlacedPDFUtils::kDefaultIID, kPlacedPDFUtilsImpl}}});
}

}  // namespace hostplaced
