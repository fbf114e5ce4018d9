// The walk of the text overrides rule over a composed run: which stretches of its text carry local
// formatting that departs from the applied paragraph and character styles. Separate from the rule so
// that the walk can be tested over strands of any shape.
#pragma once

#include <functional>
#include <vector>

#include "host/IDs.h"
#include "host/Types.h"
#include "host/UID.h"

class AttributeBossList;

namespace preflight::builtin {

// The story's strands and styles, as the walk asks for them.
class OverrideSource {
 public:
  virtual ~OverrideSource() = default;
  // The paragraph style at `at` and the paragraph's local overrides.
  virtual UID ParagraphStyle(int32 at, AttributeBossList* overrides) const = 0;
  // Whether the style stands for no paragraph style (the root of the paragraph styles).
  virtual bool IsRootParagraphStyle(UID style) const = 0;
  // The character run that holds `at`: its style, its local overrides and its extent.
  virtual UID CharacterRun(int32 at, AttributeBossList* overrides, int32* start, int32* length) const = 0;
  // Every attribute a style gives.
  virtual void ResolveStyle(UID style, AttributeBossList* out) const = 0;
};

// One stretch of overridden text: [start, end) and the styles whose overrides count there
// (kInvalidUID for a kind whose overrides do not count).
struct OverrideFinding {
  int32 start = 0;
  int32 end = 0;
  UID paragraphStyle;
  UID characterStyle;
};

// The overridden stretches of [start, end), in text order, with the attributes of `ignored` classes
// not counting. Each step of the walk moves at least one index on and never before `start`, whatever
// extents the strands answer.
std::vector<OverrideFinding> ScanOverrides(const OverrideSource& source, int32 start, int32 end,
                                           const std::vector<ClassID>& ignored);
// The same, with the ignored classes asked of `ignored` only once a stretch with overrides is found
// (at most once a scan): most runs carry none, and reading them costs more than the walk.
std::vector<OverrideFinding> ScanOverridesAskingIgnored(const OverrideSource& source, int32 start, int32 end,
                                                        const std::function<std::vector<ClassID>()>& ignored);

// Whether the overrides count once the ignored classes, what styles cannot hold, and attributes
// without visible effect holding their default are taken out (the list is changed).
bool OverridesCount(AttributeBossList* overrides, const std::vector<ClassID>& ignored);

}  // namespace preflight::builtin
