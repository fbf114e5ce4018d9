// Working out the effective attributes of a story's text.
#include "text/StoryAttributes.h"

#include <algorithm>
#include <map>

#include "document/DocumentData.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"

namespace hosttext {

// A binary search, so the segments must be sorted and not overlap, as Build leaves them. With
// segments {0, 5} and {5, 3}, index 6 gives 1 and index 8 gives -1.
int32 StoryAttributeTable::SegmentAt(int32 index) const {
  if (segments.empty() || index < 0) return -1;
  auto it = std::upper_bound(segments.begin(), segments.end(), index,
                             [](int32 i, const AttributeSegment& s) { return i < s.start; });
  if (it == segments.begin()) return -1;
  --it;
  return index < it->start + it->length ? int32(it - segments.begin()) : -1;
}

// A segment out of range also gets the default, so the -1 of SegmentAt may be passed in. The
// reference can point into the table, which must outlive it.
const AttrValue& StoryAttributeTable::Value(int32 segment, ClassID cls) const {
  static const AttrValue kNone = false;
  if (segment >= 0 && size_t(segment) < segments.size()) {
    if (const AttrValue* v = segments[size_t(segment)].attributes.Find(cls)) return *v;
  }
  const AttrInfo* info = FindAttribute(cls);
  return info ? info->dflt : kNone;
}

const AttrValue* ValueOverRange(const StoryAttributeTable& t, ClassID cls, int32 start, int32 length) {
  const AttrInfo* info = FindAttribute(cls);
  if (!info || info->type == AttrType::kTextList || length <= 0) return nullptr;
  const int32 first = t.SegmentAt(start);
  if (first < 0) return nullptr;
  // The end is exclusive. Over segments {0, 5} and {5, 3}, start 3 with length 2 ends at 5 and
  // looks at the first alone; length 4 compares both.
  const int32 end = start + length;
  const AttrValue& value = t.Value(first, cls);
  for (size_t s = size_t(first) + 1; s < t.segments.size() && t.segments[s].start < end; ++s) {
    if (!(t.Value(int32(s), cls) == value)) return nullptr;
  }
  // A value not of the class's kind makes no attribute object.
  return value.index() == ValueIndexOf(info->type) ? &value : nullptr;
}

int32 StoryAttributeTable::FontIndexOf(const FontValue& f) const {
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i] == f) return int32(i);
  }
  return -1;
}

AttrSet EffectiveAttributes(IDataBase* db, UID paraStyle, const AttrSet& paraOverrides, UID charStyle,
                            const AttrSet& charOverrides) {
  // Later layers win, so the order is the rule: 10 points from the paragraph style and 14 from the
  // character overrides leave 14. Build applies the same layers and must keep the same order.
  AttrSet out = DefaultAttributes(db);
  out.Apply(ResolveStyle(db, paraStyle));
  out.Apply(paraOverrides);
  out.Apply(ResolveStyle(db, charStyle));
  out.Apply(charOverrides);
  return out;
}

// A value that is missing or of another type gives way to the table's default, and that to 0.
double RealOf(const AttrSet& set, ClassID cls) {
  if (const AttrValue* v = set.Find(cls); v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
  const AttrInfo* info = FindAttribute(cls);
  return info && std::holds_alternative<double>(info->dflt) ? std::get<double>(info->dflt) : 0.0;
}
// Unlike RealOf, this does not ask for the table's default: a flag absent from the set reads as
// false.
bool BoolOf(const AttrSet& set, ClassID cls) {
  if (const AttrValue* v = set.Find(cls); v && std::holds_alternative<bool>(*v)) return std::get<bool>(*v);
  return false;
}
FontValue FontOf(const AttrSet& set) {
  if (const AttrValue* v = set.Find(kTextAttrFont); v && std::holds_alternative<FontValue>(*v))
    return std::get<FontValue>(*v);
  // Relies on the attribute table knowing the font class, with a font as its default.
  return std::get<FontValue>(FindAttribute(kTextAttrFont)->dflt);
}

namespace {

// Walks the paragraph and character runs side by side and cuts at whichever ends first. Paragraphs
// of 6 and 4 with character runs of 3 and 7 give segments 0 to 3, 3 to 6 and 6 to 10.
std::shared_ptr<StoryAttributeTable> Build(IDataBase* db, const StoryFields& f) {
  auto t = std::make_shared<StoryAttributeTable>();
  t->generation = f.generation;
  const AttrSet defaults = DefaultAttributes(db);
  std::map<UID, AttrSet> resolved;
  // Resolves each style once per build, however many runs use it. Map nodes stay put, so the
  // references stay valid as styles are added.
  auto styleOf = [&](UID s) -> const AttrSet& {
    auto it = resolved.find(s);
    if (it == resolved.end()) it = resolved.emplace(s, ResolveStyle(db, s)).first;
    return it->second;
  };
  size_t p = 0, c = 0;
  int32 pEnd = f.paras.empty() ? 0 : f.paras[0].length, cEnd = f.chars.empty() ? 0 : f.chars[0].length;
  int32 at = 0;
  const int32 len = int32(f.text.size());
  // One paragraph's attributes serve each of its segments.
  AttrSet paraSet;
  // Matches no paragraph, so the first turn fills paraSet.
  size_t paraSetFor = SIZE_MAX;
  while (at < len && p < f.paras.size() && c < f.chars.size()) {
    const int32 end = std::min(pEnd, cEnd);
    if (paraSetFor != p) {
      paraSet = defaults;
      paraSet.Apply(styleOf(f.paras[p].style));
      paraSet.Apply(f.paras[p].overrides);
      paraSetFor = p;
    }
    AttributeSegment s;
    s.start = at, s.length = end - at, s.para = int32(p), s.chr = int32(c);
    s.attributes = paraSet;
    s.attributes.Apply(styleOf(f.chars[c].style));
    s.attributes.Apply(f.chars[c].overrides);
    const FontValue font = FontOf(s.attributes);
    s.font = t->FontIndexOf(font);
    if (s.font < 0) {
      s.font = int32(t->fonts.size());
      t->fonts.push_back(font);
    }
    t->segments.push_back(std::move(s));
    at = end;
    // Both cursors move in one turn when a paragraph and a character run end together.
    if (at == pEnd && ++p < f.paras.size()) pEnd += f.paras[p].length;
    if (at == cEnd && ++c < f.chars.size()) cEnd += f.chars[c].length;
  }
  return t;
}

class StoryAttributesImpl final : public CQRUnknown<IStoryAttributes> {
 public:
  using CQRUnknown::CQRUnknown;
  std::shared_ptr<const StoryAttributeTable> Current() override {
    auto* d = hostdoc::PeekData<StoryData>(this, kStoryDataIID);
    if (!d) return nullptr;
    // Build copies the story's generation into the table, and that copy is what is compared here.
    if (!fTable || fTable->generation != d->Read().generation) fTable = Build(::GetDataBase(this), d->Read());
    return fTable;
  }

 private:
  std::shared_ptr<const StoryAttributeTable> fTable;
};

}  // namespace

std::shared_ptr<const StoryAttributeTable> AttributesOf(IDataBase* db, UID story) {
  if (!db) return nullptr;
  InterfacePtr<IStoryAttributes> a(static_cast<IStoryAttributes*>(db->Instantiate(story, kStoryAttributesIID)));
  return a ? a->Current() : nullptr;
}

void AddStoryAttributesImplementations(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<StoryAttributesImpl>(kStoryAttributesImpl, "kStoryAttributesImpl"));
}

}  // namespace hosttext
