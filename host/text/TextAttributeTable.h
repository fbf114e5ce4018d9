// The text attributes the host knows, as data: one row per attribute class with its name in the
// document file, what it applies to, its type, its range and its default. Attribute runs, styles, the
// attribute bosses and the document file all read this table.
#pragma once

#include <compare>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/IDs.h"
#include "host/IQRStream.h"
#include "host/TextIDs.h"

namespace hosttext {

enum class AttrScope : uint8 { kCharacter, kParagraph, kTable, kCell, kObject };

enum class AttrType : uint8 {
  kBool,
  kReal,
  kEnum,        // one of the row's names, kept as its index
  kText,        // a language tag
  kSwatch,      // a swatch name; empty for the host's text black (fill) or none (stroke)
  kTextList,    // condition names, in the order applied
  kFont,
  kKenten,
  kRuby,
  kBullet,
  kColumnSpan,
  kInsets,
};

struct FontValue {
  std::string family, style;
  friend auto operator<=>(const FontValue&, const FontValue&) = default;
};
struct KentenValue {
  int32 kind = 0;            // IKentenAttributes::Kind: 0 none, 1 to 10 built-in marks, 11 own character
  std::u16string character;  // kind 11: the mark
  FontValue font;            // the marks' font; an empty family takes the text's font
  double sizeScale = 0.5;
  bool overprintFill = false, overprintStroke = false;
  friend auto operator<=>(const KentenValue&, const KentenValue&) = default;
};
struct RubyValue {
  std::u16string text;  // empty: no ruby
  FontValue font;       // an empty family takes the text's font
  double sizeScale = 0.5;
  bool overprintFill = false, overprintStroke = false;
  friend auto operator<=>(const RubyValue&, const RubyValue&) = default;
};
struct BulletValue {
  int32 kind = 0;        // 0 none, 1 a bullet character, 2 numbers
  std::u16string text;   // the bullet, or the number's pattern ("^#." : "#" stands for the number)
  FontValue font;        // an empty family takes the paragraph's first character's font
  double pointSize = 0;  // 0: the size of the paragraph's first character
  int32 start = 1;       // numbers: the first paragraph's number
  bool overprintFill = false, overprintStroke = false;
  friend auto operator<=>(const BulletValue&, const BulletValue&) = default;
};
struct ColumnSpanValue {
  int32 kind = 0;  // 0 none, 1 span, 2 split
  int32 spanCount = 0;
  int32 splitCount = 2;
  double splitGutter = 12;
  friend auto operator<=>(const ColumnSpanValue&, const ColumnSpanValue&) = default;
};
struct InsetsValue {
  double top = 0, left = 0, bottom = 0, right = 0;
  friend auto operator<=>(const InsetsValue&, const InsetsValue&) = default;
};

// The alternatives follow AttrType: bool, real, enum index, text (language and swatch), text
// list, and the structured values.
using AttrValue = std::variant<bool, double, int32, std::string, std::vector<std::string>, FontValue,
                               KentenValue, RubyValue, BulletValue, ColumnSpanValue, InsetsValue>;

struct AttrInfo {
  ClassID cls;
  std::string_view key;    // the name in the document file
  std::string_view label;  // the name in descriptions
  AttrScope scope;
  AttrType type;
  AttrValue dflt;
  double lo = 0, hi = 0;                 // kReal: the range a value must lie in
  std::span<const std::string_view> names;  // kEnum
  bool styleAttribute = true;  // false: only text carries it (the applied conditions)
  bool visible = true;         // false: changes nothing drawn or composed
  std::string_view unit;       // for descriptions
};

// Every row, characters first, then paragraphs, tables, cells and objects.
std::span<const AttrInfo> AttributeTable();
const AttrInfo* FindAttribute(ClassID cls);
// The row of `key` among the attributes of `scope`; nil when there is none.
const AttrInfo* FindAttributeByKey(AttrScope scope, std::string_view key);
// The alternative index of AttrValue a type uses.
size_t ValueIndexOf(AttrType type);

// "Point Size: 14 pt"; for descriptions and listings.
std::string DescribeValue(const AttrInfo& info, const AttrValue& value);

// An attribute set: values by class, in class order, at most one per class.
class AttrSet {
 public:
  using Entry = std::pair<ClassID, AttrValue>;
  const std::vector<Entry>& Entries() const { return fEntries; }
  bool Empty() const { return fEntries.empty(); }
  size_t Size() const { return fEntries.size(); }
  const AttrValue* Find(ClassID cls) const;
  void Set(ClassID cls, AttrValue value);
  void Erase(ClassID cls);
  // Every entry of `over` put in place of this set's entry of the same class.
  void Apply(const AttrSet& over);
  void ReadWrite(IQRStream* s);
  friend bool operator==(const AttrSet&, const AttrSet&) = default;

 private:
  std::vector<Entry> fEntries;
};

void XferValue(IQRStream* s, AttrValue& v);

}  // namespace hosttext
