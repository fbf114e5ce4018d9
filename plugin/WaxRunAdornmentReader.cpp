// The adornment reader of the missing-fonts and overprint rules.
#include "plugin/WaxRunAdornmentReader.h"

#include "host/FontNumbers.h"
#include "host/IDataBase.h"
#include "host/IFontFamily.h"
#include "host/IFontReference.h"
#include "host/IKentenAttributes.h"
#include "host/IMissingFontList.h"
#include "host/IRubyAttributes.h"
#include "host/ITextRunAttributes.h"
#include "host/ITextScanner.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunAdornment.h"
#include "host/TextIDs.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/IPreflightWaxAdornmentInfo.h"
#include "objectmodel/native/IPreflightWaxInfo.h"

namespace {

// Answers two questions about one kenten, ruby or bullet adornment: do its fill and stroke
// overprint, and which font does it use and is that font missing. The constructor decides validity
// once, from the adornment's class; each query then calls Resolve afresh for the run, the
// adornment and the story, and returns false with cleared outputs when one of them cannot be had.
// Bullets are read from text attributes on the adornment itself, kenten and ruby from the
// attribute set that the story's scanner returns at the run's first index.
bool IsKnownAdornment(ClassID cls) {
  return cls == kKentenAdornmentBoss || cls == kRubyAdornmentBoss || cls == kBulletAdornmentBoss;
}

// What both queries start from: the run, the adornment's class and the adornment itself, the
// story and the run's first index.
struct Adornment {
  InterfacePtr<IWaxRun> run;
  ClassID cls;
  InterfacePtr<IQRUnknown> adornment;
  UIDRef story;
  // The one text position at which attributes are looked up; later characters of the run are not
  // examined.
  int32 textIndex = 0;
};

// Gives all the parts or nullopt, so the queries can use the run and the adornment without testing
// them again. An object that lacks any of the three preflight interfaces counts as unreadable.
std::optional<Adornment> Resolve(bool valid, IQRUnknown* object) {
  if (!valid || !object) return std::nullopt;
  InterfacePtr<IPreflightWaxInfo> wax(object, kPreflightWaxInfoIID);
  InterfacePtr<IPreflightWaxAdornmentInfo> info(object, kPreflightWaxAdornmentInfoIID);
  InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
  if (!wax || !info || !range) return std::nullopt;
  Adornment a;
  a.run.reset(static_cast<IWaxRun*>(wax->QueryWaxRun()));
  a.cls = info->GetAdornmentClass();
  // FindRunAdornment accepts a nil run and returns nil for it, so the single test below covers
  // both pointers. It has to stay ahead of GetFirstIndex, which is called through the run.
  a.adornment = WaxRunAdornmentReader::FindRunAdornment(a.run, a.cls);
  if (!a.run || !a.adornment) return std::nullopt;
  a.story = range->GetStoryRef();
  a.textIndex = a.run->GetFirstIndex();
  return a;
}

// The kenten (16911) or ruby (16914) attributes in effect at the run's first index.
InterfacePtr<IQRUnknown> JapaneseAttributes(const Adornment& a) {
  InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(a.story.Instantiate(kTextScannerIID)));
  InterfacePtr<IQRUnknown> set(scanner ? scanner->QueryAttributeSetAt(a.textIndex, 0) : nullptr);
  // Nil here means the story gave no scanner or the scanner gave no set; both callers treat a nil
  // result as unreadable.
  if (!set) return nullptr;
  return InterfacePtr<IQRUnknown>(set,
                                  a.cls == kRubyAdornmentBoss ? kRubyAttributesIID : kKentenAttributesIID);
}

// Goes through the adornment rather than the story's text, since the text at the run's index has
// attributes of its own. The result may be nil and callers test it.
InterfacePtr<ITextRunAttributes> BulletAttributes(const Adornment& a) {
  InterfacePtr<IWaxRunAdornment> adornment(a.adornment, kWaxRunAdornmentIID);
  return InterfacePtr<ITextRunAttributes>(adornment, kTextRunAttributesIID);
}

// Leaves `out` as it was when there is no database or the UID yields no font family, so the caller
// must have cleared it first.
void FamilyFontName(IDataBase* db, UID family, const QRString& style, QRString* out) {
  InterfacePtr<IFontFamily> face(db ? static_cast<IFontFamily*>(db->Instantiate(family, kFontFamilyIID))
                                    : nullptr);
  if (face) face->GetFontName(style, out);
}

InterfacePtr<IMissingFontList> MissingFontsOf(IDataBase* db) {
  if (!db) return nullptr;
  return InterfacePtr<IMissingFontList>(
      static_cast<IMissingFontList*>(db->Instantiate(db->GetRootUID(), kMissingFontListIID)));
}

}  // namespace

// The class is checked here and not in the queries: an unknown class leaves fValid false, and
// Resolve then refuses before it touches the object. The shared reference keeps the object alive
// for as long as the reader.
WaxRunAdornmentReader::WaxRunAdornmentReader(IQRUnknown* object)
    : fObject(InterfacePtr<IQRUnknown>::Share(object)) {
  InterfacePtr<IPreflightWaxAdornmentInfo> info(object, kPreflightWaxAdornmentInfoIID);
  fValid = info && IsKnownAdornment(info->GetAdornmentClass());
}

bool WaxRunAdornmentReader::GetAdornmentOverprint(bool* fill, bool* stroke) const {
  // Cleared before anything can fail, so each early return below leaves both outputs false.
  if (fill) *fill = false;
  if (stroke) *stroke = false;
  const std::optional<Adornment> a = Resolve(fValid, fObject.get());
  if (!a) return false;
  int32 fillValue = 0, strokeValue = 0;
  if (a->cls == kBulletAdornmentBoss) {
    InterfacePtr<ITextRunAttributes> attributes = BulletAttributes(*a);
    if (!attributes) return false;
    fillValue = attributes->GetOverprint(0);
    strokeValue = attributes->GetOverprint(1);
    // For bullets any nonzero value means overprint, while ruby and kenten below need a value
    // above zero. A value of -1 would therefore give true here and false there, so the two tests
    // cannot be merged.
    if (fill) *fill = fillValue != 0;
    if (stroke) *stroke = strokeValue != 0;
    return true;
  }
  InterfacePtr<IQRUnknown> attributes = JapaneseAttributes(*a);
  if (!attributes) return false;
  if (a->cls == kRubyAdornmentBoss) {
    // JapaneseAttributes already asked for this same interface for the ruby class, and the kenten
    // branch matches in the same way; the class tests in both places must stay in step.
    InterfacePtr<IRubyAttributes> ruby(attributes, kRubyAttributesIID);
    fillValue = ruby->GetOverprint(0);
    strokeValue = ruby->GetOverprint(1);
  } else {
    InterfacePtr<IKentenAttributes> kenten(attributes, kKentenAttributesIID);
    fillValue = kenten->GetOverprint(0);
    strokeValue = kenten->GetOverprint(1);
  }
  if (fill) *fill = fillValue > 0;
  if (stroke) *stroke = strokeValue > 0;
  return true;
}

bool WaxRunAdornmentReader::GetAdornmentFontName(QRString* name, bool* missing) const {
  if (name) *name = QRString();
  if (missing) *missing = false;
  const std::optional<Adornment> a = Resolve(fValid, fObject.get());
  if (!a) return false;
  IDataBase* db = a->story.GetDataBase();
  // The list is fetched only when the caller asks about missing fonts; otherwise the count stays 0
  // and the checks below are skipped.
  InterfacePtr<IMissingFontList> missingFonts = missing ? MissingFontsOf(db) : nullptr;
  const int32 missingCount = missingFonts ? missingFonts->GetMissingFontCount(0) : 0;

  if (a->cls == kBulletAdornmentBoss) {
    InterfacePtr<ITextRunAttributes> attributes = BulletAttributes(*a);
    if (!attributes) return false;
    if (name) {
      // The bullet's own font first: the font reference at the run's index names the font of the
      // run's text, which would report a missing bullet font under the text's installed one.
      attributes->GetFontName(name);
      if (name->IsEmpty()) {
        InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(a->story.Instantiate(kTextScannerIID)));
        InterfacePtr<IQRUnknown> set(scanner ? scanner->QueryAttributeSetAt(a->textIndex, 0, 0) : nullptr);
        InterfacePtr<IFontReference> reference(set, kFontReferenceIID);
        UID family;
        QRString style;
        // The kind of reference decides which pair is read: the first font's UID and style, or the
        // second's for a replaced font. UID and style must come from the same pair, because the
        // style is looked up within that family.
        if (reference && reference->GetKind() == fontnum::kFontReferenceWithFallback) {
          family = reference->GetFontUID();
          style = reference->GetStyleName();
        } else if (reference && reference->GetKind() == fontnum::kFontReferenceReplaced) {
          family = reference->GetSecondFontUID();
          style = reference->GetSecondStyleName();
        }
        if (family != kInvalidUID) FamilyFontName(db, family, style, name);
      }
      name->SetTranslatable(false);
    }
    // For bullets the document's list only acts as a gate: with no entries the font is not
    // reported missing. With at least one, the answer comes from the attributes' own flag or from
    // the font's status bits, not from a match in the list.
    if (missing && missingCount > 0) {
      InterfacePtr<IQRFont> font(attributes->QueryFont());
      const int32 status = font ? int32(font->GetStatus()) : 0;
      *missing = attributes->IsFontMissing() ||
                 (status & (fontnum::kFontStatusMissing | fontnum::kFontStatusSubstituted)) != 0;
    }
    // A bullet whose name could not be found still returns true with an empty name; only absent
    // attributes make this branch fail.
    return true;
  }

  InterfacePtr<IQRUnknown> attributes = JapaneseAttributes(*a);
  if (!attributes) return false;
  UID family;
  QRString style;
  if (a->cls == kRubyAdornmentBoss) {
    InterfacePtr<IRubyAttributes> ruby(attributes, kRubyAttributesIID);
    family = ruby->GetFontFamilyUID();
    ruby->GetFontStyle(&style);
  } else {
    InterfacePtr<IKentenAttributes> kenten(attributes, kKentenAttributesIID);
    family = kenten->GetFontFamilyUID();
    kenten->GetFontStyle(&style);
  }
  // Without a family there is neither a name to look up nor anything to compare, so the query
  // fails with its outputs still cleared.
  if (family == kInvalidUID) return false;
  if (name) {
    FamilyFontName(db, family, style, name);
    name->SetTranslatable(false);
  }
  // Only the family is compared: stored results rely on a listed style of the family counting.
  for (int32 i = 0; missing && i < missingCount; ++i) {
    UID listed;
    // An entry that cannot be read ends the search. With listed families 12, 40, 40 and family 40,
    // the loop sets the flag at index 1 and never reads index 2.
    if (!missingFonts->GetMissingFont(i, &listed, nullptr, nullptr, nullptr)) break;
    if (listed == family) {
      *missing = true;
      break;
    }
  }
  return true;
}

InterfacePtr<IQRUnknown> WaxRunAdornmentReader::FindRunAdornment(const IWaxRun* run, ClassID cls) {
  if (!run) return nullptr;
  IQRUnknown* adornment = nullptr;
  int32 index = -1;
  const bool16 found = run->QueryAdornment(cls, &adornment, &index);
  // Wrapped before the result is tested, so a pointer handed back along with a false result is
  // still released.
  InterfacePtr<IQRUnknown> held(adornment);
  if (!found) return nullptr;
  return held;
}
