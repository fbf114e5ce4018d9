// The report orders of fonts and links, and the counts over their lists.
#include "package/InventoryLists.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/IDocFontUsage.h"
#include "host/IFontUtils.h"
#include "host/IQRFont.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/PackageFontRecord.h"
#include "package/PreflightData.h"

namespace package {
namespace {
constexpr uint32 kLookupScriptFlags = 0x40000000;
constexpr QRReal kLookupFuzz = 0.7;
// The colour space of an RGB placed file.
constexpr uint32 kRGBColorSpace = 2;
}  // namespace

// Reorders the pointers in place and leaves the records themselves alone. The key is the
// permission-test flag, then the name: (true, "A"), (false, "Z"), (false, "B") comes out as B, Z,
// A.
void SortByFontOrder(FontRecordList* list) {
  if (!list) return;
  InterfacePtr<IDocFontUsage> fonts(GetExecutionContextSession(), kDocFontUsageIID);
  InterfacePtr<IFontUtils> utils(UtilsBoss::QueryUtils<IFontUtils>());
  // Each record's class test once, rather than twice per comparison.
  std::vector<std::pair<bool, PackageFontRecord*>> keyed;
  keyed.reserve(list->size());
  for (PackageFontRecord* r : *list) {
    // Without the font usage interface no font is found, the flag is false for each record, and
    // the order falls back to the name alone.
    InterfacePtr<IQRFont> font(
        fonts ? fonts->QueryFont(r->GetName(), nullptr, kLookupScriptFlags, &kLookupFuzz, 0) : nullptr);
    const int8 code = font ? int8(uint8(font->GetTechnology()) & 0xFF) : int8(IQRFont::kTechUnknown);
    // The checks short-circuit, so the test runs only for a font that was found. A record whose
    // font cannot be found gets false and sorts into the first group.
    keyed.emplace_back(font && utils && utils->NeedsPermissionTest(code), r);
  }
  // The sort is stable, so records with the same flag and name keep the order they arrived in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return !a.first;
    return a.second->GetName() < b.second->GetName();
  });
  for (size_t i = 0; i < keyed.size(); ++i) (*list)[i] = keyed[i].second;
}

// Sorts indices instead of descriptors, so each name is fetched once rather than at every
// comparison. names stays in the incoming order and must not be moved while order refers to it.
void SortByLinkOrder(LinkDescList* list) {
  if (!list) return;
  std::vector<std::pair<QRString, QRString>> names(list->size());
  std::vector<size_t> order(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    (*list)[i]->GetLinkName(&names[i].first);
    (*list)[i]->GetCompleteName(&names[i].second);
    order[i] = i;
  }
  // Compares complete names only when neither link name is less than the other. ("b", "2"), ("a",
  // "9"), ("b", "1") gives the index order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (names[a].first < names[b].first) return true;
    if (names[b].first < names[a].first) return false;
    return names[a].second < names[b].second;
  });
  // Built as a separate list because writing into the old one in place would overwrite descriptors
  // that are still to be read. Only pointers move, and no reference is added or released.
  LinkDescList sorted;
  sorted.reserve(list->size());
  for (size_t i : order) sorted.push_back((*list)[i]);
  *list = std::move(sorted);
}

// allOk is only ever lowered here, so an empty list returns the value FontCounts starts with.
FontCounts CountFonts(const FontRecordList& list) {
  FontCounts c;
  c.total = uint32(list.size());
  for (PackageFontRecord* r : list) {
    // A record enters at most one of these groups, and only missing and incomplete fonts clear
    // allOk.
    switch (r->GetStatus()) {
      case kFontMissing:
        ++c.missing, c.allOk = kFalse;
        break;
      case kFontSuppliedInGraphic:
      case kFontEmbeddedInPDF:
        ++c.embedded;
        break;
      case kFontIncomplete:
        ++c.incomplete, c.allOk = kFalse;
        break;
      default:
        break;
    }
    // These two tests are independent of the status and leave allOk alone. A missing font that is
    // not embeddable raises both missing and protectedFonts.
    if (!r->IsEmbeddable()) ++c.protectedFonts;
    if (r->GetIncompleteFlag()) ++c.flaggedIncomplete;
  }
  return c;
}

// The tests are not exclusive, so the counts can add up to more than the list's length. An
// out-of-date placed text with RGB colour raises linked, outOfDate and usingRgb by one each.
LinkCounts CountLinks(const LinkDescList& list) {
  LinkCounts c;
  for (ILinkDesc* d : list) {
    const uint32 kind = d->GetKind(), status = d->GetStatus();
    if (d->IsGraphicKind() || kind == ILinkDesc::kPlacedText) ++c.linked;
    if (status == ILinkDesc::kMissing) ++c.missing, c.allOk = kFalse;
    if (status == ILinkDesc::kOutOfDate) ++c.outOfDate, c.allOk = kFalse;
    if (status == ILinkDesc::kInaccessible) ++c.inaccessible, c.allOk = kFalse;
    if (kind == ILinkDesc::kEmbeddedOther || kind == ILinkDesc::kEmbeddedEPS ||
        kind == ILinkDesc::kEmbeddedPDF || kind == ILinkDesc::kEmbeddedEPSText)
      ++c.embedded;
    // Clears allOk even when the file itself is present and up to date.
    if (d->GetColorSpace() == kRGBColorSpace) ++c.usingRgb, c.allOk = kFalse;
    if (d->GetProfileStatus() == ILinkDesc::kProfileFileMissing) ++c.ospMissing, c.allOk = kFalse;
    // Counts links that have overrides, not the overrides themselves: one link with three adds 1.
    // allOk is unaffected.
    if (d->GetLayerOverrideCount() > 0) ++c.layerOverrides;
  }
  return c;
}

void CopyCounts(const FontCounts& c, bool16* allOk, uint32* total, uint32* missing, uint32* embedded,
                uint32* incomplete, uint32* protectedFonts, uint32* flaggedIncomplete) {
  // Pairs each destination with its value, so a caller may pass null for any count it does not
  // want.
  const std::pair<uint32*, uint32> out[6] = {{total, c.total},
                                             {missing, c.missing},
                                             {embedded, c.embedded},
                                             {incomplete, c.incomplete},
                                             {protectedFonts, c.protectedFonts},
                                             {flaggedIncomplete, c.flaggedIncomplete}};
  for (const auto& [to, value] : out)
    if (to) *to = value;
  if (allOk) *allOk = c.allOk;
}

void CopyCounts(const LinkCounts& c, bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                uint32* layerOverrides) {
  const std::pair<uint32*, uint32> out[8] = {{linked, c.linked},         {missing, c.missing},
                                             {outOfDate, c.outOfDate},   {inaccessible, c.inaccessible},
                                             {embedded, c.embedded},     {usingRgb, c.usingRgb},
                                             {ospMissing, c.ospMissing}, {layerOverrides, c.layerOverrides}};
  for (const auto& [to, value] : out)
    if (to) *to = value;
  if (allOk) *allOk = c.allOk;
}

// Inks of any other kind are in neither count, so the two may add up to less than the list's
// length. An empty list writes 0 to both.
void CountInkKinds(const InkDescList& list, uint32* processInks, uint32* spotInks) {
  uint32 process = 0, spot = 0;
  for (IInkDesc* ink : list) {
    if (ink->GetKind() == 1) ++process;
    if (ink->GetKind() == 2) ++spot;
  }
  if (processInks) *processInks = process;
  if (spotInks) *spotInks = spot;
}

uint32 CountsColourState(uint32 storedState) {
  constexpr uint32 kInOrder = 0, kPartly = 1, kNeither = 2;
  // Values up to kColourInOrder give 0 and kColourNeitherInOrder gives 2. Any other value falls
  // through to 1, so a new stored state would read as partly in order until it is handled here.
  return storedState <= kColourInOrder ? kInOrder : storedState == kColourNeitherInOrder ? kNeither : kPartly;
}

}  // namespace package
