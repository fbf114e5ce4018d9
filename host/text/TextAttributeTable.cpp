// The table of text attributes and the streaming and describing of their values.
#include "text/TextAttributeTable.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/WideString.h"

namespace hosttext {
namespace {

// Holds the one table that says which text attributes exist, with their type, default and limits,
// and handles their values. Lookups hand out pointers into the table, and ValueIndexOf links a
// row's type to the variant alternative its values must have. DescribeValue turns a value into
// readable text, and XferValue streams it behind its type index. AttrSet keeps its entries sorted
// by class for binary search, so reading a set from a stream checks order and types before the set
// is used.
constexpr std::string_view kAlignments[] = {"left", "center", "right", "justify", "justifyAll"};
// An enum value is an index into its name list, and the index is what gets stored. Reordering
// names would change the meaning of existing values; the default 0 is "metrics" here and "left"
// above.
constexpr std::string_view kKerningMethods[] = {"metrics", "none"};

using S = AttrScope;
using T = AttrType;

// The default text font, installed with the host (fonts-dejavu-core).
const FontValue kDefaultFont{"DejaVu Sans", "Book"};

// Character attributes, then paragraph, table, cell and object attributes.
const std::vector<AttrInfo>& Rows() {
  // Built on first use and not changed afterwards, so pointers to rows stay good. The default must
  // already hold the alternative that belongs to the type, which is why reals are written as 12.0
  // and enums as int32(0). Lookups scan all rows, so the order of rows does not affect them.
  static const std::vector<AttrInfo> rows = {
      {kTextAttrFont, "font", "Font", S::kCharacter, T::kFont, kDefaultFont},
      {kTextAttrPointSize, "pointSize", "Point Size", S::kCharacter, T::kReal, 12.0, 0.1, 1296, {}, true, true, "pt"},
      {kTextAttrHorizontalScale, "horizontalScale", "Horizontal Scale", S::kCharacter, T::kReal, 100.0, 1, 1000, {}, true, true, "%"},
      {kTextAttrVerticalScale, "verticalScale", "Vertical Scale", S::kCharacter, T::kReal, 100.0, 1, 1000, {}, true, true, "%"},
      {kTextAttrBaselineShift, "baselineShift", "Baseline Shift", S::kCharacter, T::kReal, 0.0, -5000, 5000, {}, true, true, "pt"},
      {kTextAttrKerningMethod, "kerning", "Kerning", S::kCharacter, T::kEnum, int32(0), 0, 0, kKerningMethods},
      {kTextAttrTracking, "tracking", "Tracking", S::kCharacter, T::kReal, 0.0, -1000, 10000, {}, true, true, "/1000 em"},
      {kTextAttrManualKerning, "manualKerning", "Manual Kerning", S::kCharacter, T::kReal, 0.0, -1000, 10000, {}, true, true, "/1000 em"},
      {kTextAttrFillColor, "fillColor", "Fill Color", S::kCharacter, T::kSwatch, std::string()},
      {kTextAttrFillTint, "fillTint", "Fill Tint", S::kCharacter, T::kReal, 100.0, 0, 100, {}, true, true, "%"},
      {kTextAttrOverprintFill, "overprintFill", "Overprint Fill", S::kCharacter, T::kBool, false},
      {kTextAttrStrokeColor, "strokeColor", "Stroke Color", S::kCharacter, T::kSwatch, std::string()},
      {kTextAttrStrokeTint, "strokeTint", "Stroke Tint", S::kCharacter, T::kReal, 100.0, 0, 100, {}, true, true, "%"},
      {kTextAttrStrokeWeight, "strokeWeight", "Stroke Weight", S::kCharacter, T::kReal, 1.0, 0, 800, {}, true, true, "pt"},
      {kTextAttrOverprintStroke, "overprintStroke", "Overprint Stroke", S::kCharacter, T::kBool, false},
      {kTextAttrLanguage, "language", "Language", S::kCharacter, T::kText, std::string("en_US")},
      {kTextAttrUnderline, "underline", "Underline", S::kCharacter, T::kBool, false},
      {kTextAttrUnderlineOverprint, "underlineOverprint", "Underline Overprint", S::kCharacter, T::kBool, false},
      {kTextAttrUnderlineGapOverprint, "underlineGapOverprint", "Underline Gap Overprint", S::kCharacter, T::kBool, false},
      {kTextAttrStrikethrough, "strikethrough", "Strikethrough", S::kCharacter, T::kBool, false},
      {kTextAttrStrikeOverprint, "strikethroughOverprint", "Strikethrough Overprint", S::kCharacter, T::kBool, false},
      {kTextAttrStrikeGapOverprint, "strikethroughGapOverprint", "Strikethrough Gap Overprint", S::kCharacter, T::kBool, false},
      {kTextAttrKenten, "kenten", "Kenten", S::kCharacter, T::kKenten, KentenValue{}},
      {kTextAttrRuby, "ruby", "Ruby", S::kCharacter, T::kRuby, RubyValue{}},
      {kTextAttrTsume, "tsume", "Tsume", S::kCharacter, T::kReal, 0.0, 0, 100, {}, true, true, "%"},
      {kTextAttrAkiBefore, "akiBefore", "Aki Before", S::kCharacter, T::kReal, 0.0, 0, 1, {}, true, true, "em"},
      {kTextAttrAkiAfter, "akiAfter", "Aki After", S::kCharacter, T::kReal, 0.0, 0, 1, {}, true, true, "em"},
      {kTextAttrConditions, "conditions", "Conditions", S::kCharacter, T::kTextList, std::vector<std::string>(), 0, 0, {}, false, false},

      {kParaAttrAlignment, "alignment", "Alignment", S::kParagraph, T::kEnum, int32(0), 0, 0, kAlignments},
      {kParaAttrLeftIndent, "leftIndent", "Left Indent", S::kParagraph, T::kReal, 0.0, -8640, 8640, {}, true, true, "pt"},
      {kParaAttrRightIndent, "rightIndent", "Right Indent", S::kParagraph, T::kReal, 0.0, -8640, 8640, {}, true, true, "pt"},
      {kParaAttrFirstLineIndent, "firstLineIndent", "First Line Indent", S::kParagraph, T::kReal, 0.0, -8640, 8640, {}, true, true, "pt"},
      {kParaAttrSpaceBefore, "spaceBefore", "Space Before", S::kParagraph, T::kReal, 0.0, 0, 8640, {}, true, true, "pt"},
      {kParaAttrSpaceAfter, "spaceAfter", "Space After", S::kParagraph, T::kReal, 0.0, 0, 8640, {}, true, true, "pt"},
      // 0 is automatic leading (120 % of the line's largest size).
      {kParaAttrLeading, "leading", "Leading", S::kParagraph, T::kReal, 0.0, 0, 5000, {}, true, true, "pt"},
      {kParaAttrMaxWordSpacing, "maxWordSpacing", "Maximum Word Spacing", S::kParagraph, T::kReal, 133.0, 100, 1000, {}, true, true, "%"},
      {kParaAttrMaxGlyphScale, "maxGlyphScaling", "Maximum Glyph Scaling", S::kParagraph, T::kReal, 100.0, 100, 200, {}, true, true, "%"},
      {kParaAttrColumnSpan, "columnSpan", "Span Columns", S::kParagraph, T::kColumnSpan, ColumnSpanValue{}},
      {kParaAttrBullet, "bullet", "Bullets and Numbering", S::kParagraph, T::kBullet, BulletValue{}},
      {kParaAttrRuleAbove, "ruleAbove", "Rule Above", S::kParagraph, T::kBool, false},
      {kParaAttrRuleAboveOverprint, "ruleAboveOverprint", "Rule Above Overprint", S::kParagraph, T::kBool, false},
      {kParaAttrRuleAboveGapOverprint, "ruleAboveGapOverprint", "Rule Above Gap Overprint", S::kParagraph, T::kBool, false},
      {kParaAttrRuleBelow, "ruleBelow", "Rule Below", S::kParagraph, T::kBool, false},
      {kParaAttrRuleBelowOverprint, "ruleBelowOverprint", "Rule Below Overprint", S::kParagraph, T::kBool, false},
      {kParaAttrRuleBelowGapOverprint, "ruleBelowGapOverprint", "Rule Below Gap Overprint", S::kParagraph, T::kBool, false},

      {kTableAttrStrokeWeight, "strokeWeight", "Table Border Weight", S::kTable, T::kReal, 1.0, 0, 800, {}, true, true, "pt"},
      {kTableAttrStrokeColor, "strokeColor", "Table Border Color", S::kTable, T::kSwatch, std::string()},
      {kCellAttrInsets, "insets", "Cell Insets", S::kCell, T::kInsets, InsetsValue{4, 4, 4, 4}},
      {kCellAttrFillColor, "fillColor", "Cell Fill", S::kCell, T::kSwatch, std::string()},
      {kCellAttrMinHeight, "minHeight", "Cell Minimum Height", S::kCell, T::kReal, 0.0, 0, 8640, {}, true, true, "pt"},
      {kObjectAttrInsets, "insets", "Text Frame Insets", S::kObject, T::kInsets, InsetsValue{}},
      {kObjectAttrColumns, "columns", "Text Frame Columns", S::kObject, T::kReal, 1.0, 1, 40},
      {kObjectAttrGutter, "gutter", "Text Frame Gutter", S::kObject, T::kReal, 12.0, 0, 1440, {}, true, true, "pt"},
  };
  return rows;
}

// %g keeps six significant digits and drops trailing zeros: 12.0 gives "12", 0.5 gives "0.5", and
// 1234567 gives "1.23457e+06". This is for display, not for storing.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
std::string Utf8(const std::u16string& s) { return WideString(s).GetUTF8String(); }
// The style is left off together with its space when it is empty; the default font reads "DejaVu
// Sans Book".
std::string FontText(const FontValue& f) { return f.style.empty() ? f.family : f.family + " " + f.style; }

// The count is in bytes, not characters. It goes first so that reading can size the string before
// XferBytes fills it in place; a failed count leaves the string as it was.
void XferText(IQRStream* s, std::string& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 1, "text")) return;
  if (s->IsReading()) v.assign(size_t(n), '\0');
  s->XferBytes(v.data(), size_t(n));
}
// Counts UTF-16 code units, so a character outside the basic plane counts as two.
void XferText16(IQRStream* s, std::u16string& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 2, "UTF-16 text")) return;
  if (s->IsReading()) v.assign(size_t(n), u'\0');
  for (char16_t& c : v) {
    int16 u = int16(c);
    s->XferInt16(u);
    // The unit travels as a signed 16-bit number and comes back unchanged: 0xFFE5 goes out as -27,
    // which becomes 65509 and so 0xFFE5 again. On writing, this puts back the value already there.
    c = char16_t(uint16(u));
  }
}
void XferFont(IQRStream* s, FontValue& f) {
  XferText(s, f.family);
  XferText(s, f.style);
}

}  // namespace

std::span<const AttrInfo> AttributeTable() { return Rows(); }

// Returns nullptr for an unknown class, which callers use to detect one. The pointer refers to the
// static table and needs no release.
const AttrInfo* FindAttribute(ClassID cls) {
  for (const AttrInfo& r : Rows()) {
    if (r.cls == cls) return &r;
  }
  return nullptr;
}

// A key is unique only within its scope: "insets" names one attribute for cells and another for
// text frames, so both parts must match.
const AttrInfo* FindAttributeByKey(AttrScope scope, std::string_view key) {
  for (const AttrInfo& r : Rows()) {
    if (r.scope == scope && r.key == key) return &r;
  }
  return nullptr;
}

// These numbers are the positions of the alternatives in AttrValue and also the type numbers that
// XferValue streams. The three must change together.
size_t ValueIndexOf(AttrType type) {
  switch (type) {
    case AttrType::kBool:
      return 0;
    case AttrType::kReal:
      return 1;
    case AttrType::kEnum:
      return 2;
    case AttrType::kText:
    // Swatches are held by name, so they share the string alternative with plain text; only the
    // table row tells the two apart.
    case AttrType::kSwatch:
      return 3;
    case AttrType::kTextList:
      return 4;
    case AttrType::kFont:
      return 5;
    case AttrType::kKenten:
      return 6;
    case AttrType::kRuby:
      return 7;
    case AttrType::kBullet:
      return 8;
    case AttrType::kColumnSpan:
      return 9;
    case AttrType::kInsets:
      return 10;
  }
  return 0;
}

// Builds the text as label, colon and value: a point size of 12 gives "Point Size: 12 pt".
std::string DescribeValue(const AttrInfo& info, const AttrValue& v) {
  std::string out = std::string(info.label) + ": ";
  auto unit = [&] { return info.unit.empty() ? std::string() : " " + std::string(info.unit); };
  // A value of the wrong type ends here as "?" after the label, so the std::get calls below find
  // the type they ask for.
  if (v.index() != ValueIndexOf(info.type)) return out + "?";
  switch (info.type) {
    case AttrType::kBool:
      return out + (std::get<bool>(v) ? "on" : "off");
    case AttrType::kReal:
      return out + Number(std::get<double>(v)) + unit();
    case AttrType::kEnum: {
      const int32 i = std::get<int32>(v);
      // An index outside the name list shows as "?" instead of reading past its end.
      return out + (i >= 0 && size_t(i) < info.names.size() ? std::string(info.names[size_t(i)]) : "?");
    }
    case AttrType::kText:
      return out + std::get<std::string>(v);
    case AttrType::kSwatch: {
      const std::string& n = std::get<std::string>(v);
      // An empty name means something different by attribute: it reads "[Black]" for the text fill
      // and "[None]" for others, such as a stroke or a cell fill.
      return out + (n.empty() ? (info.cls == kTextAttrFillColor ? "[Black]" : "[None]") : n);
    }
    case AttrType::kTextList: {
      std::string list;
      // The separator goes in front of each name but the first, so two conditions A and B read "A,
      // B".
      for (const auto& n : std::get<std::vector<std::string>>(v)) list += (list.empty() ? "" : ", ") + n;
      return out + (list.empty() ? "none" : list);
    }
    case AttrType::kFont:
      return out + FontText(std::get<FontValue>(v));
    case AttrType::kKenten: {
      const auto& k = std::get<KentenValue>(v);
      // The font is named only when the value has one: kind 2 gives "kind 2", or "kind 2 in DejaVu
      // Sans Book".
      return out + (k.kind == 0 ? "none" : "kind " + std::to_string(k.kind) +
                                              (k.font.family.empty() ? "" : " in " + FontText(k.font)));
    }
    case AttrType::kRuby: {
      const auto& r = std::get<RubyValue>(v);
      return out + (r.text.empty() ? "none" : "\"" + Utf8(r.text) + "\"");
    }
    case AttrType::kBullet: {
      const auto& b = std::get<BulletValue>(v);
      if (b.kind == 0) return out + "none";
      // Kind 0 has returned above; 1 is a bullet, and any other number is described as numbering.
      return out + (b.kind == 1 ? "bullet \"" : "numbers \"") + Utf8(b.text) + "\"" +
             (b.font.family.empty() ? "" : " in " + FontText(b.font));
    }
    case AttrType::kColumnSpan: {
      const auto& c = std::get<ColumnSpanValue>(v);
      // Each kind reads its own count, so a span count left over in a split value does not show.
      if (c.kind == 1) return out + "span " + std::to_string(c.spanCount);
      if (c.kind == 2) return out + "split " + std::to_string(c.splitCount);
      return out + "none";
    }
    case AttrType::kInsets: {
      const auto& i = std::get<InsetsValue>(v);
      // The unit is written out here, as the rows for insets give none. The cell default reads "4,
      // 4, 4, 4 pt".
      return out + Number(i.top) + ", " + Number(i.left) + ", " + Number(i.bottom) + ", " + Number(i.right) + " pt";
    }
  }
  return out;
}

// ---- sets -----------------------------------------------------------------------------------------

const AttrValue* AttrSet::Find(ClassID cls) const {
  // Binary search, so it depends on the entries being sorted by class. The pointer returned goes
  // into the vector and must not be kept across a later Set or Erase.
  auto it = std::lower_bound(fEntries.begin(), fEntries.end(), cls,
                             [](const Entry& e, ClassID c) { return e.first < c; });
  return it != fEntries.end() && it->first == cls ? &it->second : nullptr;
}

// Replaces the value of a class already present, or inserts at the place that keeps the order. The
// value's type is not compared with the table here.
void AttrSet::Set(ClassID cls, AttrValue value) {
  auto it = std::lower_bound(fEntries.begin(), fEntries.end(), cls,
                             [](const Entry& e, ClassID c) { return e.first < c; });
  if (it != fEntries.end() && it->first == cls)
    it->second = std::move(value);
  else
    fEntries.insert(it, {cls, std::move(value)});
}

// A class that is not in the set is no error, and removing one leaves the rest in order.
void AttrSet::Erase(ClassID cls) {
  std::erase_if(fEntries, [cls](const Entry& e) { return e.first == cls; });
}

// Values in over win, and classes it lacks keep theirs: size 12 with underline on, overlaid with
// size 10, gives size 10 with underline still on.
void AttrSet::Apply(const AttrSet& over) {
  for (const auto& [cls, v] : over.fEntries) Set(cls, v);
}

// The type index goes first, because a reader must know which alternative to expect before it can
// read the value itself.
void XferValue(IQRStream* s, AttrValue& v) {
  int32 index = int32(v.index());
  s->XferInt32(index);
  if (s->IsReading()) {
    // Puts an empty value of the streamed type into the variant, so that the visit below picks the
    // matching branch and fills it. The numbers follow ValueIndexOf.
    switch (index) {
      case 0: v = false; break;
      case 1: v = 0.0; break;
      case 2: v = int32(0); break;
      case 3: v = std::string(); break;
      case 4: v = std::vector<std::string>(); break;
      case 5: v = FontValue{}; break;
      case 6: v = KentenValue{}; break;
      case 7: v = RubyValue{}; break;
      case 8: v = BulletValue{}; break;
      case 9: v = ColumnSpanValue{}; break;
      case 10: v = InsetsValue{}; break;
      // With an unknown type the length of the value is unknown too, so nothing after it could be
      // read correctly. The stream is marked corrupt and v stays as it was.
      default:
        s->SetFailure(StreamState::kCorrupt, "an attribute value of unknown type " + std::to_string(index));
        return;
    }
  }
  // One branch per alternative serves reading and writing alike. The order of the fields within a
  // branch is the stored format; the comma operators run them from left to right.
  std::visit(
      [s](auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, bool>) {
          s->XferBool(x);
        } else if constexpr (std::is_same_v<X, double>) {
          s->XferReal(x);
        } else if constexpr (std::is_same_v<X, int32>) {
          s->XferInt32(x);
        } else if constexpr (std::is_same_v<X, std::string>) {
          XferText(s, x);
        } else if constexpr (std::is_same_v<X, std::vector<std::string>>) {
          int32 n = int32(x.size());
          if (!s->XferCount(n, 4, "text list")) return;
          if (s->IsReading()) x.assign(size_t(n), std::string());
          for (auto& e : x) XferText(s, e);
        } else if constexpr (std::is_same_v<X, FontValue>) {
          XferFont(s, x);
        } else if constexpr (std::is_same_v<X, KentenValue>) {
          // Kenten and ruby differ only at the front: kenten has a kind before its UTF-16 text,
          // while ruby starts with the text.
          s->XferInt32(x.kind), XferText16(s, x.character), XferFont(s, x.font), s->XferReal(x.sizeScale);
          s->XferBool(x.overprintFill), s->XferBool(x.overprintStroke);
        } else if constexpr (std::is_same_v<X, RubyValue>) {
          XferText16(s, x.text), XferFont(s, x.font), s->XferReal(x.sizeScale);
          s->XferBool(x.overprintFill), s->XferBool(x.overprintStroke);
        } else if constexpr (std::is_same_v<X, BulletValue>) {
          s->XferInt32(x.kind), XferText16(s, x.text), XferFont(s, x.font), s->XferReal(x.pointSize);
          s->XferInt32(x.start), s->XferBool(x.overprintFill), s->XferBool(x.overprintStroke);
        } else if constexpr (std::is_same_v<X, ColumnSpanValue>) {
          s->XferInt32(x.kind), s->XferInt32(x.spanCount), s->XferInt32(x.splitCount), s->XferReal(x.splitGutter);
        } else if constexpr (std::is_same_v<X, InsetsValue>) {
          s->XferReal(x.top), s->XferReal(x.left), s->XferReal(x.bottom), s->XferReal(x.right);
        }
      },
      v);
}

void AttrSet::ReadWrite(IQRStream* s) {
  int32 n = int32(fEntries.size());
  if (!s->XferCount(n, 8, "attribute set")) return;
  // Default entries make room for the count just read; the loop then overwrites both class and
  // value of each.
  if (s->IsReading()) fEntries.assign(size_t(n), Entry{});
  for (auto& [cls, v] : fEntries) {
    // The class id is copied to a plain integer and back, which changes nothing on writing.
    uint32 c = cls.Get();
    s->XferInt32(c);
    cls = ClassID(c);
    XferValue(s, v);
  }
  // Checked only after a complete read; when the stream has already failed, its earlier failure
  // stands.
  if (s->IsReading() && s->IsOk()) {
    // A stream is outside input: a set out of order or with unknown classes is corrupt.
    for (size_t i = 0; i < fEntries.size(); ++i) {
      const AttrInfo* info = FindAttribute(fEntries[i].first);
      // The order must rise strictly, so classes 10, 30, 20 fail and so does 10, 10. Find and Set
      // search on that order, and code that reads values with std::get counts on the type matching
      // the row.
      if (!info || fEntries[i].second.index() != ValueIndexOf(info->type) ||
          (i > 0 && !(fEntries[i - 1].first < fEntries[i].first))) {
        s->SetFailure(StreamState::kCorrupt, "an attribute set out of order or of unknown attributes");
        // Emptied as a whole, so that no caller works with part of a rejected set.
        fEntries.clear();
        return;
      }
    }
  }
}

}  // namespace hosttext
