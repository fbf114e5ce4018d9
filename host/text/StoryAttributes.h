// The attributes in effect over a story's text, worked out once per state of the story: the text is
// cut into segments where a paragraph or character run begins, and each segment holds every
// paragraph and character attribute as the defaults, the paragraph style (with the styles it is
// based on), the paragraph's overrides, the character style and the character overrides give it.
// Kept beside the story (a non-persistent implementation on the story boss) and rebuilt when the
// story's generation changes. Host-internal.
#pragma once

#include <memory>
#include <vector>

#include "host/IQRUnknown.h"
#include "text/StoryData.h"
#include "text/TextAttributeTable.h"

namespace hosttext {

constexpr IID kStoryAttributesIID{70277};

struct AttributeSegment {
  int32 start = 0, length = 0;
  int32 para = 0, chr = 0;  // the runs it lies in
  int32 font = 0;           // index into StoryAttributeTable::fonts
  AttrSet attributes;       // effective paragraph and character attributes
};

struct StoryAttributeTable {
  uint64 generation = 0;
  std::vector<AttributeSegment> segments;
  std::vector<FontValue> fonts;  // the fonts the segments use, in first-use order
  // The segment that holds `index`; -1 outside.
  int32 SegmentAt(int32 index) const;
  // A value of the segment (the table's default when the class is unknown to it).
  const AttrValue& Value(int32 segment, ClassID cls) const;
  int32 FontIndexOf(const FontValue& f) const;
};

class IStoryAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kStoryAttributesIID;
  // The table for the story as it is now; shared, so that a holder keeps a table that is replaced.
  virtual std::shared_ptr<const StoryAttributeTable> Current() = 0;
};

// The effective attributes of `style` kinds applied over the defaults (no story needed).
AttrSet EffectiveAttributes(IDataBase* db, UID paraStyle, const AttrSet& paraOverrides, UID charStyle,
                            const AttrSet& charOverrides);

// The attributes table of the story boss `story`; nil for something that is no story.
std::shared_ptr<const StoryAttributeTable> AttributesOf(IDataBase* db, UID story);

// The value of `cls` over [start, start + length) when every segment there holds the same one, as
// the text scanner answers an attribute over a range (without making its attribute object); nil
// when the values differ, for an empty range or one that starts outside the text, and for a class
// the table does not know or whose values are lists (a range's lists are gathered, not compared).
const AttrValue* ValueOverRange(const StoryAttributeTable& t, ClassID cls, int32 start, int32 length);

// Typed reads of an effective set.
double RealOf(const AttrSet& set, ClassID cls);
bool BoolOf(const AttrSet& set, ClassID cls);
FontValue FontOf(const AttrSet& set);

}  // namespace hosttext
