// The override walk of the text overrides rule.
#include "rules/builtin/TextOverridesScan.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "host/AttributeBossList.h"
#include "host/ITextAttributeReport.h"

namespace preflight::builtin {

// Walks a stretch of text and collects the parts whose local overrides still count after
// filtering. Each step looks from the current position for the first character run with overrides,
// compares what it finds with the styles, and hands back candidate styles together with the
// attribute lists behind them. Those lists are then filtered in place, and a style whose list ends
// up empty is dropped from the finding. The ignored classes are fetched at the first candidate and
// kept for the rest of the scan.
bool OverridesCount(AttributeBossList* overrides, const std::vector<ClassID>& ignored) {
  if (!overrides) return false;
  overrides->ClearNonStyleOverrides();
  for (ClassID cls : ignored) {
    InterfacePtr<IQRUnknown> held(overrides->QueryByClassID(cls, kTextAttributeReportIID));
    if (held) overrides->ClearOverride(cls);
  }
  // Runs from the last entry down so that removing one does not shift those still to be looked at.
  for (int32 i = overrides->CountBosses() - 1; i >= 0; --i) {
    InterfacePtr<ITextAttributeReport> report(
        static_cast<ITextAttributeReport*>(overrides->QueryBossN(i, kTextAttributeReportIID)));
    if (report && report->IsWithoutVisibleEffect() && report->HoldsDefaultValue())
      overrides->ClearOverride(overrides->GetClassN(i));
  }
  return overrides->CountBosses() > 0;
}

namespace {

// A style is set only together with the attributes that justify it, so the scan can filter the
// list and withdraw the style if nothing is left.
struct Found {
  int32 start = 0, end = 0;
  UID paragraphStyle, characterStyle;
  // Held through shared pointers for the one step that fills them.
  std::shared_ptr<AttributeBossList> paragraph = std::make_shared<AttributeBossList>();
  std::shared_ptr<AttributeBossList> character = std::make_shared<AttributeBossList>();
};

// The overrides at `pos`, within [pos, limit): the first character run there with local overrides
// narrows the stretch to itself. False when neither kind has overrides there.
bool FindOverrides(const OverrideSource& source, int32 pos, int32 limit, Found* found) {
  found->start = pos;
  found->end = limit;
  AttributeBossList paragraphOverrides;
  const UID paragraphStyle = source.ParagraphStyle(pos, &paragraphOverrides);
  const bool examineParagraph = !source.IsRootParagraphStyle(paragraphStyle);

  AttributeBossList characterOverrides;
  bool haveCharacterRun = false;
  for (int32 at = pos; at < limit;) {
    AttributeBossList overrides;
    int32 runStart = at, runLength = 0;
    const UID style = source.CharacterRun(at, &overrides, &runStart, &runLength);
    if (!overrides.IsEmpty()) {
      found->start = std::max(runStart, pos);
      // The end stays at least one past the start and within the limit. With pos 12, limit 20 and
      // a run at 10 of length 5 the stretch is [12, 15); with length 0 it is [12, 13).
      found->end = int32(
          std::clamp<int64>(int64(runStart) + std::max(runLength, 0), int64(found->start) + 1, int64(limit)));
      AttributeBossList styled;
      source.ResolveStyle(style, &styled);
      // Overrides that merely repeat what the character style gives are no finding, yet the walk
      // still stops at this run and the scan goes on behind it.
      if (overrides.IntersectionContainsDifferences(styled)) {
        found->character->ApplyAttributes(overrides);
        found->characterStyle = style;
      }
      characterOverrides = std::move(overrides);
      haveCharacterRun = true;
      break;
    }
    // A run that does not reach past `at` (zero length, or an extent before it) moves the walk on
    // by one index rather than holding it in place.
    const int64 next = int64(runStart) + int64(std::max(runLength, 0));
    at = next > int64(at) ? int32(std::min<int64>(next, limit)) : at + 1;
  }

  if (examineParagraph) {
    if (!paragraphOverrides.IsEmpty()) {
      found->paragraph->ApplyAttributes(paragraphOverrides);
      // The paragraph's own overrides take precedence; character overrides are held against the
      // paragraph style only when the paragraph has none.
      found->paragraphStyle = paragraphStyle;
    } else if (haveCharacterRun) {
      AttributeBossList styled;
      source.ResolveStyle(paragraphStyle, &styled);
      styled.ClearNonStyleOverrides();
      // Character formatting that differs from the paragraph style is also charged to that style,
      // so one run can name both styles.
      if (styled.IntersectionContainsDifferences(characterOverrides)) {
        found->paragraph->ApplyAttributes(characterOverrides);
        found->paragraphStyle = paragraphStyle;
      }
    }
  }
  return found->paragraphStyle != kInvalidUID || found->characterStyle != kInvalidUID;
}

}  // namespace

std::vector<OverrideFinding> ScanOverrides(const OverrideSource& source, int32 start, int32 end,
                                           const std::vector<ClassID>& ignored) {
  return ScanOverridesAskingIgnored(source, start, end, [&] { return ignored; });
}

std::vector<OverrideFinding> ScanOverridesAskingIgnored(
    const OverrideSource& source, int32 start, int32 end,
    const std::function<std::vector<ClassID>()>& ignoredClasses) {
  std::vector<OverrideFinding> findings;
  // Empty until the first candidate, which keeps an ignored list that is itself empty from being
  // asked for again.
  std::optional<std::vector<ClassID>> asked;
  for (int32 pos = std::max(start, 0); pos < end;) {
    Found found;
    const bool any = FindOverrides(source, pos, end, &found);
    if (any) {
      if (!asked) asked = ignoredClasses();
      const std::vector<ClassID>& ignored = *asked;
      // Filtering changes the list, so each list is tested just once. An invalid style comes with
      // an empty list and stays invalid.
      if (!OverridesCount(found.paragraph.get(), ignored)) found.paragraphStyle = kInvalidUID;
      if (!OverridesCount(found.character.get(), ignored)) found.characterStyle = kInvalidUID;
      if (found.paragraphStyle != kInvalidUID || found.characterStyle != kInvalidUID)
        findings.push_back({found.start, found.end, found.paragraphStyle, found.characterStyle});
    }
    // Every step ends past the position it began at.
    pos = std::max(found.end, pos + 1);
  }
  return findings;
}

}  // namespace preflight::builtin
