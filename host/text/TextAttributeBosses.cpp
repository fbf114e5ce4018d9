// Attribute bosses, attribute lists and the attribute set of a text index.
#include "text/TextAttributeBosses.h"

#include <algorithm>

#include "host/IAppliedConditions.h"
#include "host/IBoolAttribute.h"
#include "host/IDocFontList.h"
#include "host/IDocument.h"
#include "font/FontCatalog.h"
#include "font/FontReference.h"
#include "host/FontNumbers.h"
#include "host/IFontReference.h"
#include "host/IMissingFontList.h"
#include "host/IKentenAttributes.h"
#include "host/IRubyAttributes.h"
#include "host/ITableBoolAttribute.h"
#include "host/ITextAttributeReport.h"
#include "host/ITextAttributeValue.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/TextImplIDs.h"
#include "text/TextTransient.h"

namespace hosttext {
namespace {

// Serves text attributes as transient bosses: a state interface holds the class and value, and the
// sibling interfaces on the same boss find that state and read it. MakeAttributeBoss checks a
// value against the attribute table before wrapping it, and ReadAttributeBoss unwraps it again;
// ListOfSet and SetOfList use the pair to convert between plain sets and boss lists. A second kind
// of boss holds the whole attribute set of a text index and answers kenten, ruby and font
// questions from it. AddAttributeDefinitions ties the implementations to classes, one per table
// row. AttributeBossList keeps its bosses sorted by class with one per class, which replacing and
// comparing rely on.
struct AttrState {
  ClassID cls;
  AttrValue value;
};
using AttrStateImpl = TransientState<AttrState>;

// Null means that the object carries no attribute state; the callers here turn that into a neutral
// answer such as false, 0 or an empty string.
const AttrState* State(const IQRUnknown* self) { return StateOf<AttrState>(self, kAttributeStateIID); }

class AttributeValueImpl final : public hostkernel::CompactUnknown<ITextAttributeValue> {
 public:
  using CompactUnknown::CompactUnknown;
  // The type comes from the table row of the class, not from the value held. A class without a row
  // answers kBool.
  Type GetType() const override {
    const AttrInfo* info = Info();
    if (!info) return Type::kBool;
    switch (info->type) {
      case AttrType::kBool: return Type::kBool;
      case AttrType::kReal: return Type::kReal;
      case AttrType::kEnum: return Type::kEnum;
      case AttrType::kText:
      // A swatch is held as a string, its name, so callers see it as text and read it with
      // GetText.
      case AttrType::kSwatch: return Type::kText;
      case AttrType::kTextList: return Type::kTextList;
      case AttrType::kFont: return Type::kFont;
      case AttrType::kKenten: return Type::kKenten;
      case AttrType::kRuby: return Type::kRuby;
      case AttrType::kBullet: return Type::kBullet;
      case AttrType::kColumnSpan: return Type::kColumnSpan;
      case AttrType::kInsets: return Type::kInsets;
    }
    return Type::kBool;
  }
  bool GetBool() const override { return Get<bool>(false); }
  double GetReal() const override { return Get<double>(0.0); }
  int32 GetEnum() const override { return Get<int32>(0); }
  // Answers for three kinds of value: a string as it is, a font by its family, and an enum by its
  // name in the table. An alignment of 1 gives "center", while 5 is past the five names and gives
  // an empty string, as other kinds of value do.
  std::string GetText() const override {
    const AttrState* s = State(this);
    if (!s) return {};
    if (auto* t = std::get_if<std::string>(&s->value)) return *t;
    if (auto* f = std::get_if<FontValue>(&s->value)) return f->family;
    if (auto* e = std::get_if<int32>(&s->value)) {
      const AttrInfo* info = Info();
      if (info && *e >= 0 && size_t(*e) < info->names.size()) return std::string(info->names[size_t(*e)]);
    }
    return {};
  }
  std::vector<std::string> GetTextList() const override { return Get<std::vector<std::string>>({}); }
  // The other half of a font value, whose family GetText returns.
  std::string GetFontStyle() const override {
    const AttrState* s = State(this);
    auto* f = s ? std::get_if<FontValue>(&s->value) : nullptr;
    return f ? f->style : std::string();
  }
  // Both class and value must match, so a character stroke weight of 1 differs from a table border
  // weight of 1. Real values are compared exactly, without a tolerance.
  bool IsEqualTo(const IQRUnknown* other) const override {
    const AttrState* a = State(this);
    const AttrState* b = State(other);
    return a && b && a->cls == b->cls && a->value == b->value;
  }

 private:
  const AttrInfo* Info() const {
    const AttrState* s = State(this);
    return s ? FindAttribute(s->cls) : nullptr;
  }
  // Matches the exact type held and converts nothing: GetReal on an enum attribute gives 0.0, not
  // the enum's number.
  template <class T>
  T Get(T dflt) const {
    const AttrState* s = State(this);
    auto* v = s ? std::get_if<T>(&s->value) : nullptr;
    return v ? *v : dflt;
  }
};

class AttributeReportImpl final : public hostkernel::CompactUnknown<ITextAttributeReport> {
 public:
  using CompactUnknown::CompactUnknown;
  // A class without a table row answers kFalse, so an unknown attribute counts as having a visible
  // effect.
  bool16 IsWithoutVisibleEffect() const override {
    const AttrInfo* info = Info();
    return info && !info->visible ? kTrue : kFalse;
  }
  // Compares with the table's default, not with the root paragraph style. A point size of 12 is
  // the default here even in a document whose root style sets 10.
  bool16 HoldsDefaultValue() const override {
    const AttrState* s = State(this);
    const AttrInfo* info = Info();
    return s && info && info->dflt == s->value ? kTrue : kFalse;
  }
  bool16 IsStyleAttribute() const override {
    const AttrInfo* info = Info();
    return info && info->styleAttribute ? kTrue : kFalse;
  }
  ClassID GetAttributeClass() const override {
    const AttrState* s = State(this);
    return s ? s->cls : kInvalidClass;
  }
  // Writes an empty string when there is no state or no table row, so the caller's old text does
  // not survive.
  void GetDescription(QRString* out) const override {
    const AttrState* s = State(this);
    const AttrInfo* info = Info();
    *out = s && info ? QRString(std::string_view(DescribeValue(*info, s->value))) : QRString();
    // The text is already final and holds document data such as font or swatch names, so it must
    // not be taken for a string to translate.
    out->SetTranslatable(false);
  }

 private:
  const AttrInfo* Info() const {
    const AttrState* s = State(this);
    return s ? FindAttribute(s->cls) : nullptr;
  }
};

class BoolAttributeImpl final : public hostkernel::CompactUnknown<IBoolAttribute> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 GetBoolValue() const override {
    const AttrState* s = State(this);
    auto* b = s ? std::get_if<bool>(&s->value) : nullptr;
    return b && *b ? kTrue : kFalse;
  }
};

// Reads the same state as BoolAttributeImpl but answers another interface. AddAttributeDefinitions
// puts it only on bool attributes of table or cell scope, next to the plain one.
class TableBoolAttributeImpl final : public hostkernel::CompactUnknown<ITableBoolAttribute> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 GetBoolValue() const override {
    const AttrState* s = State(this);
    auto* b = s ? std::get_if<bool>(&s->value) : nullptr;
    return b && *b ? kTrue : kFalse;
  }
};

class AppliedConditionsImpl final : public hostkernel::CompactUnknown<IAppliedConditions> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetConditionCount() const override { return int32(List().size()); }
  // An index out of range, negative ones included, gives an empty name. Names come in the order in
  // which the value holds them.
  void GetNthConditionName(int32 i, QRString* out) const override {
    const auto& l = List();
    *out = i >= 0 && size_t(i) < l.size() ? QRString(std::string_view(l[size_t(i)])) : QRString();
    out->SetTranslatable(false);
  }

 private:
  // Returns a reference to avoid copying the list for each name. The shared empty list stands in
  // when there is no state or the value is no text list; otherwise the reference points into the
  // boss's state and lasts no longer than that.
  const std::vector<std::string>& List() const {
    static const std::vector<std::string> kNone;
    const AttrState* s = State(this);
    auto* l = s ? std::get_if<std::vector<std::string>>(&s->value) : nullptr;
    return l ? *l : kNone;
  }
};

// ---- the attribute set of a text index ------------------------------------------------------------

struct SetState {
  // Needed to turn the family names in the attributes into family UIDs of this document.
  IDataBase* db = nullptr;
  UID story;
  int32 index = 0;
  AttrSet attributes;
};
const SetState* Set(const IQRUnknown* self) { return StateOf<SetState>(self, kAttributeSetStateIID); }

UID FamilyOf(IDataBase* db, const FontValue& f) { return FontFamilyUID(db, f.family); }

class KentenAttributesImpl final : public hostkernel::CompactUnknown<IKentenAttributes> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetKind() const override { return Value().kind; }
  // 0 asks for the fill; every other number asks for the stroke.
  int32 GetOverprint(int32 which) const override {
    return (which == 0 ? Value().overprintFill : Value().overprintStroke) ? 1 : 0;
  }
  // A family is looked up only when a mark is set and names a font. Otherwise kInvalidUID tells
  // the caller that the kenten has no font of its own.
  UID GetFontFamilyUID() const override {
    const SetState* s = Set(this);
    return s && Value().kind != 0 && !Value().font.family.empty() ? FamilyOf(s->db, Value().font) : kInvalidUID;
  }
  void GetFontStyle(QRString* out) const override {
    *out = QRString(std::string_view(Value().font.style));
    out->SetTranslatable(false);
  }

 private:
  // A set without a kenten entry reads as a default KentenValue. An entry under this class must
  // hold a KentenValue, as std::get throws on any other type; AttrSet::Set does not check that, so
  // whoever fills the set must.
  const KentenValue& Value() const {
    static const KentenValue kNone;
    const SetState* s = Set(this);
    const AttrValue* v = s ? s->attributes.Find(kTextAttrKenten) : nullptr;
    return v ? std::get<KentenValue>(*v) : kNone;
  }
};

class RubyAttributesImpl final : public hostkernel::CompactUnknown<IRubyAttributes> {
 public:
  using CompactUnknown::CompactUnknown;
  // Ruby has no kind number as kenten has: non-empty text is what makes it present.
  bool16 HasRuby() const override { return Value().text.empty() ? kFalse : kTrue; }
  // Ruby text is UTF-16 and goes through WideString, unlike the font style below, which is passed
  // on as narrow text.
  void GetRubyText(QRString* out) const override {
    *out = QRString(WideString(Value().text));
    out->SetTranslatable(false);
  }
  int32 GetOverprint(int32 which) const override {
    return (which == 0 ? Value().overprintFill : Value().overprintStroke) ? 1 : 0;
  }
  // The same rule as for kenten, with non-empty text in place of a kind other than 0.
  UID GetFontFamilyUID() const override {
    const SetState* s = Set(this);
    return s && !Value().text.empty() && !Value().font.family.empty() ? FamilyOf(s->db, Value().font) : kInvalidUID;
  }
  void GetFontStyle(QRString* out) const override {
    *out = QRString(std::string_view(Value().font.style));
    out->SetTranslatable(false);
  }

 private:
  // Falls back as the kenten lookup does, and asks the same of the set: the entry under
  // kTextAttrRuby must hold a RubyValue.
  const RubyValue& Value() const {
    static const RubyValue kNone;
    const SetState* s = Set(this);
    const AttrValue* v = s ? s->attributes.Find(kTextAttrRuby) : nullptr;
    return v ? std::get<RubyValue>(*v) : kNone;
  }
};

// The font that sets the text at the index: the text's own font, in both pairs (this host sets no
// other font for characters a font lacks than its fallback face, which is no document font).
class FontReferenceImpl final : public hostkernel::CompactUnknown<IFontReference> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetKind() const override { return Set(this) ? fontnum::kFontReferenceWithFallback : fontnum::kFontReferenceNone; }
  UID GetFontUID() const override {
    const SetState* s = Set(this);
    // FontOf picks the font from the whole set; only its family is resolved here, and GetStyleName
    // gives the style of the same font.
    return s ? FamilyOf(s->db, FontOf(s->attributes)) : kInvalidUID;
  }
  QRString GetStyleName() const override {
    const SetState* s = Set(this);
    QRString out = s ? QRString(std::string_view(FontOf(s->attributes).style)) : QRString();
    out.SetTranslatable(false);
    return out;
  }
  UID GetSecondFontUID() const override { return GetFontUID(); }
  QRString GetSecondStyleName() const override { return GetStyleName(); }
};

}  // namespace

IQRUnknown* MakeAttributeBoss(ClassID cls, const AttrValue& value) {
  const AttrInfo* info = FindAttribute(cls);
  // The variant's index must be the one that the row's type asks for. A real number offered for
  // underline has index 1 where a bool needs 0, and gives nullptr.
  if (!info || value.index() != ValueIndexOf(info->type)) return nullptr;
  return MakeTransient(cls, kAttributeStateIID, AttrState{cls, value}, kTextAttributeValueIID);
}

// Either output may be null when the caller wants only the other, as ClassOfBoss does. Both are
// left untouched when the answer is false.
bool ReadAttributeBoss(const IQRUnknown* boss, ClassID* cls, AttrValue* value) {
  const AttrState* s = State(boss);
  if (!s) return false;
  if (cls) *cls = s->cls;
  if (value) *value = s->value;
  return true;
}

AttributeBossList ListOfSet(const AttrSet& set) {
  AttributeBossList out;
  for (const auto& [cls, v] : set.Entries()) {
    // The pointer takes over the new reference and drops it at the end of the turn; ApplyAttribute
    // has taken one of its own for the list by then.
    InterfacePtr<IQRUnknown> b(MakeAttributeBoss(cls, v));
    out.ApplyAttribute(b.get());
  }
  return out;
}

AttrSet SetOfList(const AttributeBossList& list) {
  AttrSet out;
  for (int32 i = 0; i < list.CountBosses(); ++i) {
    InterfacePtr<IQRUnknown> b(list.QueryBossN(i, kTextAttributeValueIID));
    ClassID cls;
    AttrValue v;
    // The value was copied out of the boss, so moving it into the set leaves the boss as it was.
    if (ReadAttributeBoss(b.get(), &cls, &v)) out.Set(cls, std::move(v));
  }
  return out;
}

// The state gets its own copy of the set, so later changes to the caller's set do not show in the
// boss. The iid picks which of its interfaces comes back.
IQRUnknown* MakeAttributeSet(IDataBase* db, UID story, int32 index, const AttrSet& effective, IID iid) {
  return MakeTransient(kTextAttributeSetBoss, kAttributeSetStateIID, SetState{db, story, index, effective}, iid);
}

IQRUnknown* MakeFontReference(IDataBase* db, const FontValue& font, IID iid) {
  // One pair serves as both the first and the second font, in line with FontReferenceImpl.
  const hostfont::FontReferencePair pair{FontFamilyUID(db, font.family), font.style};
  InterfacePtr<IFontReference> ref(hostfont::MakeFontReference(fontnum::kFontReferenceWithFallback, pair, pair));
  // QueryInterface gives the caller a reference of its own before the local pointer releases the
  // object.
  return ref ? ref->QueryInterface(iid) : nullptr;
}

bool IsDocumentFontMissing(IDataBase* db, const std::string& family, const std::string& style) {
  if (!db || family.empty()) return false;
  InterfacePtr<IMissingFontList> missing(static_cast<IMissingFontList*>(db->Instantiate(db->GetRootUID(), kMissingFontListIID)));
  if (!missing) return false;
  // The list names families by UID, so the name is resolved once before the loop; styles are then
  // compared with SameStyle rather than as raw strings.
  const UID fam = FontFamilyUID(db, family);
  for (int32 i = 0; i < missing->GetMissingFontCount(0); ++i) {
    UID f;
    QRString s;
    if (missing->GetMissingFont(i, &f, &s, nullptr, nullptr) && f == fam && hostfont::SameStyle(s.GetUTF8String(), style))
      return true;
  }
  return false;
}

// Goes from the database's root document to its workspace and asks the font list there. A missing
// step on the way ends in kInvalidUID, the same answer as for an empty name.
UID FontFamilyUID(IDataBase* db, const std::string& family) {
  if (!db || family.empty()) return kInvalidUID;
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  if (!doc) return kInvalidUID;
  InterfacePtr<IDocFontList> fonts(static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID)));
  return fonts ? fonts->FindFamilyUID(QRString(std::string_view(family))) : kInvalidUID;
}

// ---- definitions ----------------------------------------------------------------------------------

void AddAttributeDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(MakeHostImplementation<AttrStateImpl>(kAttributeStateImpl, "kAttributeStateImpl"));
  set.implementations.push_back(MakeHostImplementation<AttributeValueImpl>(kAttributeValueImpl, "kTextAttributeValueImpl"));
  set.implementations.push_back(MakeHostImplementation<AttributeReportImpl>(kAttributeReportImpl, "kTextAttributeReportImpl"));
  set.implementations.push_back(MakeHostImplementation<BoolAttributeImpl>(kBoolAttributeImpl, "kBoolAttributeImpl"));
  set.implementations.push_back(MakeHostImplementation<TableBoolAttributeImpl>(kTableBoolAttributeImpl, "kTableBoolAttributeImpl"));
  set.implementations.push_back(MakeHostImplementation<AppliedConditionsImpl>(kAppliedConditionsImpl, "kAppliedConditionsImpl"));
  set.implementations.push_back(MakeHostImplementation<TransientState<SetState>>(kAttributeSetStateImpl, "kAttributeSetStateImpl"));
  set.implementations.push_back(MakeHostImplementation<KentenAttributesImpl>(kKentenAttributesImpl, "kKentenAttributesImpl"));
  set.implementations.push_back(MakeHostImplementation<RubyAttributesImpl>(kRubyAttributesImpl, "kRubyAttributesImpl"));
  set.implementations.push_back(MakeHostImplementation<FontReferenceImpl>(kAttributeFontReferenceImpl, "kAttributeFontReferenceImpl"));
  // One class per table row, so a new row in the table gets its boss without a change here. State,
  // value and report go on every one; the rest depends on the row's type and scope.
  for (const AttrInfo& a : AttributeTable()) {
    std::vector<hostkernel::InterfaceEntry> entries = {
        {kAttributeStateIID, kAttributeStateImpl},
        {kTextAttributeValueIID, kAttributeValueImpl},
        {kTextAttributeReportIID, kAttributeReportImpl}};
    if (a.type == AttrType::kBool) entries.push_back({kBoolAttributeIID, kBoolAttributeImpl});
    if (a.type == AttrType::kBool && (a.scope == AttrScope::kTable || a.scope == AttrScope::kCell))
      entries.push_back({kTableBoolAttributeIID, kTableBoolAttributeImpl});
    if (a.type == AttrType::kTextList) entries.push_back({kAppliedConditionsIID, kAppliedConditionsImpl});
    // The scope is part of the name because keys repeat between scopes: strokeWeight exists for
    // characters and for tables.
    set.classes.push_back({a.cls, "kTextAttr_" + std::string(a.key) + "_" + std::to_string(int(a.scope)), {}, entries});
  }
  set.classes.push_back({kTextAttributeSetBoss,
                         "kTextAttributeSetBoss",
                         {},
                         {{kAttributeSetStateIID, kAttributeSetStateImpl},
                          {kKentenAttributesIID, kKentenAttributesImpl},
                          {kRubyAttributesIID, kRubyAttributesImpl},
                          {kFontReferenceIID, kAttributeFontReferenceImpl}}});
}

}  // namespace hosttext

// ---- AttributeBossList ----------------------------------------------------------------------------

namespace {
// Gives kInvalidClass for objects that are no attribute bosses, which ApplyAttribute uses to turn
// them away.
ClassID ClassOfBoss(const IQRUnknown* b) {
  ClassID cls;
  return hosttext::ReadAttributeBoss(b, &cls, nullptr) ? cls : kInvalidClass;
}
}  // namespace

// A plain scan that reads the class from each boss's state; -1 when the class is absent.
int32 AttributeBossList::IndexOf(ClassID cls) const {
  for (size_t i = 0; i < fBosses.size(); ++i) {
    if (ClassOfBoss(fBosses[i].get()) == cls) return int32(i);
  }
  return -1;
}

// The result carries a reference that the caller must release; an index out of range gives
// nullptr.
IQRUnknown* AttributeBossList::QueryBossN(int32 n, IID iid) const {
  if (n < 0 || size_t(n) >= fBosses.size()) return nullptr;
  return fBosses[size_t(n)]->QueryInterface(iid);
}

ClassID AttributeBossList::GetClassN(int32 n) const {
  return n < 0 || size_t(n) >= fBosses.size() ? kInvalidClass : ClassOfBoss(fBosses[size_t(n)].get());
}

IQRUnknown* AttributeBossList::QueryByClassID(ClassID cls, IID iid) const {
  const int32 i = IndexOf(cls);
  return i < 0 ? nullptr : fBosses[size_t(i)]->QueryInterface(iid);
}

bool AttributeBossList::ContainsClass(ClassID cls) const { return IndexOf(cls) >= 0; }

// Keeps the list sorted by class with one boss per class. With classes 10 and 30 held, applying 20
// puts it between them, and applying another 30 replaces the old boss. Objects that are no
// attributes are ignored.
void AttributeBossList::ApplyAttribute(IQRUnknown* attribute) {
  const ClassID cls = ClassOfBoss(attribute);
  if (!cls.IsValid()) return;
  // The parameter still belongs to the caller, so the list takes a reference of its own.
  InterfacePtr<IQRUnknown> held = InterfacePtr<IQRUnknown>::Share(attribute);
  auto at = std::lower_bound(fBosses.begin(), fBosses.end(), cls,
                             [](const InterfacePtr<IQRUnknown>& b, ClassID c) { return ClassOfBoss(b.get()) < c; });
  if (at != fBosses.end() && ClassOfBoss(at->get()) == cls)
    *at = std::move(held);
  else
    fBosses.insert(at, std::move(held));
}

// Goes through ApplyAttribute so that order and uniqueness hold; where both lists have a class,
// the boss from other wins.
void AttributeBossList::ApplyAttributes(const AttributeBossList& other) {
  for (const auto& b : other.fBosses) ApplyAttribute(b.get());
}

void AttributeBossList::ClearOverride(ClassID cls) {
  const int32 i = IndexOf(cls);
  if (i >= 0) fBosses.erase(fBosses.begin() + i);
}

// Drops attributes that the table does not mark as style attributes, and also those it does not
// know. Erasing keeps the order of the rest.
void AttributeBossList::ClearNonStyleOverrides() {
  std::erase_if(fBosses, [](const InterfacePtr<IQRUnknown>& b) {
    const hosttext::AttrInfo* info = hosttext::FindAttribute(ClassOfBoss(b.get()));
    return !info || !info->styleAttribute;
  });
}

// Only classes in both lists count. Point size 12 with underline against point size 10 gives true
// because of the size; lists without a common class give false.
bool AttributeBossList::IntersectionContainsDifferences(const AttributeBossList& other) const {
  for (const auto& b : fBosses) {
    const int32 i = other.IndexOf(ClassOfBoss(b.get()));
    if (i < 0) continue;
    InterfacePtr<ITextAttributeValue> v(b.get(), kTextAttributeValueIID);
    if (!v || !v->IsEqualTo(other.fBosses[size_t(i)].get())) return true;
  }
  return false;
}

// Comparing position by position is enough because both lists are sorted by class. Lists filled in
// a different order are therefore still equal.
bool operator==(const AttributeBossList& a, const AttributeBossList& b) {
  if (a.fBosses.size() != b.fBosses.size()) return false;
  for (size_t i = 0; i < a.fBosses.size(); ++i) {
    InterfacePtr<ITextAttributeValue> v(a.fBosses[i].get(), kTextAttributeValueIID);
    if (!v || !v->IsEqualTo(b.fBosses[i].get())) return false;
  }
  return true;
}

