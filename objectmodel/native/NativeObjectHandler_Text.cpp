// The text handlers and the text algorithms they share.
#include "objectmodel/native/NativeObjectHandler_Text.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "engine/IPreflightExpansionHelper.h"
#include "host/ICharNameUtils.h"
#include "host/IDataBase.h"
#include "host/IFontMgr.h"
#include "host/IFootnote.h"
#include "host/IFrameList.h"
#include "host/ILayoutControlUtils.h"
#include "host/IParcelList.h"
#include "host/IRelatedObjects.h"
#include "host/ISelectionManager.h"
#include "host/ISelectionUtils.h"
#include "host/ISpellingUtils.h"
#include "host/IStoryThread.h"
#include "host/ITableModel.h"
#include "host/ITextColumn.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/ITextSelectionSuite.h"
#include "host/IViewUtils.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"
#include "host/IXRefUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "host/UnicodeClass.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/IPreflightWaxAdornmentInfo.h"
#include "objectmodel/native/IPreflightWaxInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace nativetext {
namespace {

// Every kind of ignorable character is left out of a quote.
constexpr int32 kIgnoredDetailMask = UnicodeClass::kAllIgnorable;
// How far the page of text held by a footnote or a table is followed to the text that anchors it.
constexpr int kMaxAnchorDepth = 8;

// UTF-16 writes a character above U+FFFF as two units, a high surrogate followed by a low one.
// Only in that order do they form one character, so the callers test both and treat a lone half as
// a unit of its own.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Identifiers of runs and of their adornments carry a larger block with the range inside it, the
// other types the range alone. The class decides which reader is used; an unreadable block gives
// nothing.
std::optional<objectinstance::TextRangeBlock> BlockOf(const PreflightObjectID& object) {
  const ClassID type = object.GetClassID();
  if (type == kOTWaxRun || type == kOTWaxRunAdornment) {
    if (const std::optional<objectinstance::WaxRunBlock> wax = objectinstance::ReadWaxRun(object))
      return wax->range;
    return std::nullopt;
  }
  return objectinstance::ReadTextRange(object);
}

// Blanks for line ends and tabs, one blank for a run of them, nothing for the ignorable characters.
std::u16string CleanQuote(const std::u16string& raw) {
  std::u16string spaced;
  spaced.reserve(raw.size());
  for (char16_t c : raw) {
    const char16_t s = (c == 13 || c == 10 || c == 9) ? char16_t(32) : c;
    // A blank is dropped when the previous unit kept is a blank. The letter a, a line end, a tab
    // and the letter b become "a b". Line ends and tabs must already be mapped to blanks for this
    // to work.
    if (s == 32 && !spaced.empty() && spaced.back() == 32) continue;
    spaced.push_back(s);
  }
  std::u16string out;
  out.reserve(spaced.size());
  for (size_t i = 0; i < spaced.size(); ++i) {
    uint32 cp = spaced[i];
    size_t units = 1;
    if (IsHighSurrogate(spaced[i]) && i + 1 < spaced.size() && IsLowSurrogate(spaced[i + 1])) {
      // Ten bits come from each half. The units D83D and DE00 give 10000 + F400 + 200, the
      // character 1F600. The test for ignorable characters needs this value, since the halves
      // alone do not tell which character it is.
      cp = 0x10000 + ((uint32(spaced[i]) - 0xD800) << 10) + (uint32(spaced[i + 1]) - 0xDC00);
      units = 2;
    }
    if (!UnicodeClass::IsIgnoredCharacter(cp, kIgnoredDetailMask)) out.append(spaced, i, units);
    // The loop itself advances by one, so this adds only the second unit of a pair, which was kept
    // or dropped together with the first.
    i += units - 1;
  }
  return out;
}

// Goes from the document's layout control to its view and on to the view's selection manager. A
// missing link leaves the result empty, and SelectText then reports false.
InterfacePtr<ISelectionManager> SelectionManagerOf(IDataBase* db) {
  if (!db) return nullptr;
  InterfacePtr<ILayoutControlUtils> layouts(UtilsBoss::QueryUtils<ILayoutControlUtils>());
  InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
  InterfacePtr<ISelectionUtils> selections(UtilsBoss::QueryUtils<ISelectionUtils>());
  if (!layouts || !views || !selections) return nullptr;
  InterfacePtr<IQRUnknown> layout(layouts->QueryLayoutControl(db));
  InterfacePtr<IQRUnknown> view(layout ? views->QueryView(layout) : nullptr);
  return InterfacePtr<ISelectionManager>(view ? selections->QuerySelectionManager(view) : nullptr);
}

// Declared ahead because the two functions call each other: PageOfText turns to PageOfOwner when
// no frame of the story shows the text, and PageOfOwner returns to PageOfText with the position
// where a footnote or table is anchored.
void PageOfText(QRString* out, const UIDRef& story, int32 start, int depth);

// The page of what owns text no frame of the story shows: a frame by its hierarchy, a footnote or a
// table by the text that anchors it.
void PageOfOwner(QRString* out, const ITextModel* model, const UIDRef& story, int32 start, int depth) {
  InterfacePtr<ISpellingUtils> positions(UtilsBoss::QueryUtils<ISpellingUtils>());
  const UID owner = positions ? positions->GetTextOwnerUID(model, start) : kInvalidUID;
  IDataBase* db = story.GetDataBase();
  // Each anchor followed adds one to the depth, which starts at 0. Text reached at depth 8 still
  // gets its page when a frame of its story shows it, but its owner is no longer followed. The
  // limit also ends a chain of anchors that leads back to itself.
  if (owner == kInvalidUID || depth >= kMaxAnchorDepth) return;
  if (InterfacePtr<IFootnote> footnote(static_cast<IFootnote*>(db->Instantiate(owner, kFootnoteIID)));
      footnote) {
    // Once the owner is known to be a footnote the search ends here, even when a negative
    // reference index leaves no text to go on from; the page then stays empty.
    if (footnote->GetReferenceIndex() >= 0)
      PageOfText(out, footnote->GetStoryRef(), footnote->GetReferenceIndex(), depth + 1);
    return;
  }
  if (InterfacePtr<ITableModel> table(static_cast<ITableModel*>(db->Instantiate(owner, kTableModelIID)));
      table) {
    // The anchor may itself lie in a footnote or in another table. Text in a table inside a
    // footnote goes from depth 0 to the table's anchor at 1 and the footnote's reference at 2.
    PageOfText(out, table->GetStoryRef(), table->GetAnchorIndex(), depth + 1);
    return;
  }
  InterfacePtr<IRelatedObjects> hierarchy(
      static_cast<IRelatedObjects*>(db->Instantiate(owner, kRelatedObjectsIID)));
  if (hierarchy) NativeObjectHandler_UIDBased::GetPageStringOfHierarchy(out, UIDRef(db, owner));
}

void PageOfText(QRString* out, const UIDRef& story, int32 start, int depth) {
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(story.Instantiate(kTextModelIID)));
  if (!model) return;
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  // A missing frame list counts like a position that no frame shows: both give -1 and pass the
  // question to the owner.
  const int32 index = frames ? frames->GetFrameIndexOfTextIndex(start) : -1;
  if (index < 0) {
    PageOfOwner(out, model, story, start, depth);
    return;
  }
  // Queried only to make sure that the frame has a hierarchy; the page itself is worked out from
  // the frame's UID.
  InterfacePtr<IRelatedObjects> hierarchy(
      static_cast<IRelatedObjects*>(frames->QueryNthFrame(index, kRelatedObjectsIID)));
  if (!hierarchy) return;
  NativeObjectHandler_UIDBased::GetPageStringOfHierarchy(
      out, UIDRef(story.GetDataBase(), frames->GetNthFrameUID(index)));
}

}  // namespace

// Turns the identifier back into a position in the story. The identifier holds an offset within a
// parcel, so the parcel's present first index has to be looked up and added. The story and the
// length are set even when the parcel can't be found; the start then keeps its initial value.
TextSpan SpanOf(const PreflightObjectID& object) {
  TextSpan span;
  const std::optional<objectinstance::TextRangeBlock> block = BlockOf(object);
  if (!block) return span;
  IDataBase* db = nativeobjectmodel::DataBaseOfDocument(object.GetDocumentID());
  span.story = UIDRef(db, block->story);
  // The stored length is unsigned. Limiting it before the cast keeps a value above 2147483647 from
  // turning negative.
  span.length = int32(std::min<uint32>(block->length, uint32(std::numeric_limits<int32>::max())));
  InterfacePtr<IParcelList> list = nativeobjectmodel::QueryParcelListOfBlock(
      block->story, block->threadOwner, block->threadKey, block->parcelListHolder, db);
  if (const std::optional<int32> base =
          nativeobjectmodel::ParcelBaseIndex(list, ParcelKey(block->parcelKey))) {
    // Added in 64 bits so that a large offset can't overflow. A parcel that starts at 120 and an
    // offset of 5 give 125; a sum beyond the 32-bit range is not taken over.
    const int64 start = int64(*base) + int64(block->offsetInParcel);
    if (start <= int64(std::numeric_limits<int32>::max())) span.start = int32(start);
  }
  return span;
}

std::u16string QuoteText(const UIDRef& story, int32 start, int32 length, bool* truncated) {
  if (truncated) *truncated = false;
  InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(story.Instantiate(kTextScannerIID)));
  if (!scanner) return {};
  const bool cut = length > kQuoteLength;
  WideString raw;
  scanner->CopyText(start, cut ? kQuoteLength : std::max(length, 0), &raw);
  std::u16string units = raw.Units();
  // A cut between the halves of a pair would leave half a character: cut one unit earlier.
  if (cut && !units.empty() && IsHighSurrogate(units.back())) units.pop_back();
  // Tells whether the raw text was longer than the limit. Cleaning can shorten the quote further,
  // but that doesn't count as truncation.
  if (truncated) *truncated = cut;
  return CleanQuote(units);
}

void DescribeText(QRString* out, const UIDRef& story, int32 start, int32 length) {
  if (!out) return;
  bool truncated = false;
  const std::u16string cleaned = QuoteText(story, start, length, &truncated);
  QRString quote;
  // Text may consist entirely of characters that cleaning removes, and then has a wording of its
  // own instead of empty quotation.
  if (cleaned.empty()) {
    quote = QRString("kPreflightOD_QuotedTextEmpty", QRString::TranslateDuringCall::kYes);
  } else {
    quote = QRString(truncated ? "kPreflightOD_QuotedTextTruncated ^1" : "kPreflightOD_QuotedTextComplete ^1",
                     QRString::TranslateDuringCall::kYes);
    QRString text{std::u16string(cleaned)};
    // Text from the document must appear as it is, not be taken for a key and translated.
    text.SetTranslatable(false);
    StringUtils::ReplaceStringParameters(&quote, text);
  }
  quote.SetTranslatable(false);
  // Length counts the UTF-16 units of the range, not those of the cleaned and perhaps cut quote.
  // Exactly 1 takes the singular wording; 0 and the rest take the one with a number.
  if (length == 1) {
    *out = QRString("kPreflightOD_Text1Char ^1", QRString::TranslateDuringCall::kYes);
    StringUtils::ReplaceStringParameters(out, quote);
    return;
  }
  *out = QRString("kPreflightOD_TextNChars ^1 ^2", QRString::TranslateDuringCall::kYes);
  QRString count = QRString::AsNumber(int64(length));
  count.SetTranslatable(false);
  StringUtils::ReplaceStringParameters(out, quote, count);
}

void DescribeGlyph(QRString* out, const UIDRef& story, int32 start, int32 length) {
  if (!out) return;
  *out = QRString();
  InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(story.Instantiate(kTextScannerIID)));
  if (!scanner) return;
  WideString raw;
  scanner->CopyText(start, std::max(length, 0), &raw);
  const std::u16string& u = raw.Units();
  if (u.empty()) return;
  // Only the first character is described, whatever the length. If its surrogate pair is complete
  // the two halves are joined, otherwise the first unit stands for itself.
  uint32 cp = u[0];
  if (IsHighSurrogate(u[0]) && u.size() > 1 && IsLowSurrogate(u[1]))
    cp = 0x10000 + ((uint32(u[0]) - 0xD800) << 10) + (uint32(u[1]) - 0xDC00);
  QRString name;
  InterfacePtr<ICharNameUtils> names(UtilsBoss::QueryUtils<ICharNameUtils>());
  if (names) names->GetCharName(cp, &name);
  name.SetTranslatable(true);
  name.Translate();
  char hex[16];
  // Lower-case hexadecimal without prefix or leading zeros: the letter A gives "41". A 32-bit
  // value needs at most eight digits and the terminator, so the buffer is large enough.
  std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(cp));
  QRString code(hex);
  code.SetTranslatable(false);
  *out = QRString("kGlyphDescription ^1 ^2", QRString::TranslateDuringCall::kYes);
  StringUtils::ReplaceStringParameters(out, name, code);
}

bool SelectText(const UIDRef& story, int32 start, int32 length) {
  InterfacePtr<ISelectionManager> manager = SelectionManagerOf(story.GetDataBase());
  if (!manager) return false;
  manager->DeselectAll(nullptr);
  // The end is exclusive: start 10 and length 4 select 10 to 14. A length of zero or less only
  // places the cursor at the start, which the bullet adornments rely on.
  const RangeData range = length > 0 ? RangeData(start, start + length) : RangeData::InsertionPoint(start);
  InterfacePtr<ISelectionUtils> selections(UtilsBoss::QueryUtils<ISelectionUtils>());
  InterfacePtr<ITextSelectionSuite> suite(selections ? selections->QueryTextSelectionSuite(manager)
                                                     : nullptr);
  if (suite) suite->SelectText(story, range, kTrue, range);
  // As with table areas, true means that the selection manager was reached. The old selection is
  // already gone by then, even if there is no text suite to make the new one.
  return true;
}

// The length has no name because it isn't used: text running over several pages is reported on the
// page where it starts.
void GetTextPageString(QRString* out, const UIDRef& story, int32 start, int32) {
  if (!out) return;
  *out = QRString();
  // An empty reference has to stop here, because PageOfText and PageOfOwner use the story and its
  // database without testing them.
  if (!story.GetDataBase() || story.GetUID() == kInvalidUID) return;
  PageOfText(out, story, start, 0);
}

PreflightObjectID MakeTextParcelObjectID(const UIDRef& holder, ParcelKey key, uint32 document) {
  InterfacePtr<IParcelList> list(static_cast<IParcelList*>(holder.Instantiate(kParcelListIID)));
  if (!list) return {};
  objectinstance::TextRangeBlock block;
  block.story = list->GetStoryRef().GetUID();
  // Text without a story thread still gets an identifier; the owner and key of the thread then
  // keep their initial values.
  if (InterfacePtr<IStoryThread> thread(list->QueryStoryThread()); thread) {
    block.threadOwner = thread->GetOwnerUID();
    block.threadKey = thread->GetKey();
  }
  block.parcelListHolder = holder.GetUID();
  block.parcelKey = key.Get();
  block.offsetInParcel = 0;
  // The block covers the parcel from offset 0 to its end. A negative span is raised to 0 first,
  // since the cast to unsigned would make it a huge length.
  block.length = uint32(std::max(list->GetParcelTextSpan(key), 0));
  return objectinstance::MakeTextRangeObjectID(kOTTextParcel, document, block);
}

void AddColumnParcel(IPreflightExpansionHelper* helper, IQRUnknown* column, ColumnLink link) {
  // Whether parcels are wanted is asked first, before the column is queried and an identifier
  // built for nothing.
  if (!helper || !column || !helper->IsClassWanted(kOTTextParcel)) return;
  InterfacePtr<ITextColumn> text(column, kTextColumnIID);
  const PreflightObjectID* current = helper->GetCurrentObjectID();
  if (!text || !current) return;
  const PreflightObjectID parcel =
      MakeTextParcelObjectID(UIDRef(::GetDataBase(column), text->GetParcelListHolderUID()),
                             text->GetParcelKey(), current->GetDocumentID());
  if (parcel.IsNil()) return;
  // The link tells whether the column adds the parcel as its own child or only as a secondary one.
  if (link == ColumnLink::kPrimary)
    helper->AddChild(parcel, false);
  else
    helper->AddChildSecondary(parcel);
}

}  // namespace nativetext

namespace {

// A null object gives a default identifier, so the callers need no test of their own.
PreflightObjectID IDOfBoss(const IPreflightObject* object) {
  PreflightObjectID id;
  if (object) object->GetObjectID(&id);
  return id;
}

void DescribeSpan(QRString* out, const IPreflightObject* object) {
  const nativetext::TextSpan span = nativetext::SpanOf(IDOfBoss(object));
  nativetext::DescribeText(out, span.story, span.start, span.length);
}

ClassID AdornmentClassOf(const IPreflightObject* object) {
  InterfacePtr<IPreflightWaxAdornmentInfo> info(object, kPreflightWaxAdornmentInfoIID);
  return info ? info->GetAdornmentClass() : kInvalidClass;
}

// An empty result tells GetObjectDescription to describe the adorned text instead. The views point
// to string literals, so they stay valid after the return.
std::string_view AdornmentKey(ClassID cls) {
  if (cls == kKentenAdornmentBoss) return "Kenten";
  if (cls == kRubyAdornmentBoss) return "Ruby";
  if (cls == kBulletAdornmentBoss) return "Bullets and Numbering";
  return {};
}

// The composed runs of the parcel's lines, from the parcel's start to its end.
void AddRuns(IPreflightExpansionHelper* helper, const PreflightObjectID& parcel,
             const objectinstance::TextRangeBlock& block, IParcelList* list, int32 first) {
  IDataBase* db = ::GetDataBase(list);
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(list->GetStoryRef().Instantiate(kTextModelIID)));
  InterfacePtr<IQRUnknown> waxHolder(model ? model->QueryWaxStrand() : nullptr);
  InterfacePtr<IWaxStrand> strand(waxHolder, kWaxStrandIID);
  if (!db || !strand) return;
  std::unique_ptr<IWaxIterator> iterator(strand->NewWaxIterator());
  if (!iterator) return;
  // One block serves all runs. The fields that identify the parcel are filled in once here; in the
  // loop only the offset, the length and the run value change.
  objectinstance::WaxRunBlock run;
  run.range.story = block.story;
  run.range.parcelKey = block.parcelKey;
  if (InterfacePtr<IStoryThread> thread(list->QueryStoryThread()); thread) {
    run.range.threadOwner = thread->GetOwnerUID();
    run.range.threadKey = thread->GetKey();
  }
  run.range.parcelListHolder = ::GetUID(list);
  // Marks the block as the run itself, not as one of its adornments.
  run.adornment = objectinstance::kPlainWaxRunClass;
  // Positions are 64-bit so that the sum can't overflow. With first 200, offset 0 and length 50
  // the end is 250, and the walk stops at a line that starts at 250 or later. A line starting at
  // 240 still has all its runs added.
  const int64 start = int64(first) + int64(block.offsetInParcel);
  const int64 end = start + int64(block.length);
  for (IWaxLine* line = iterator->GetFirstWaxLine(int32(start)); line; line = iterator->GetNextWaxLine()) {
    // Asked again for each line: the walk ends as soon as the helper no longer has the parcel's
    // node, since children could not be attached to it, and also at a stopped line.
    if (line->GetFirstIndex() >= end || !helper->HasNode(parcel) || line->IsStopped()) break;
    const int32 count = line->GetRunCount();
    for (int32 i = 0; i < count; ++i) {
      InterfacePtr<IWaxRun> wax(static_cast<IWaxRun*>(line->QueryRun(i)));
      if (!wax) continue;
      // Stored relative to the parcel, not to the story: a run at 212 in a parcel starting at 200
      // gets offset 12, which SpanOf later adds to the parcel's first index. A run that begins
      // before the parcel gets 0.
      run.range.offsetInParcel = uint32(std::max(line->GetRunFirstIndex(i) - first, 0));
      run.range.length = uint32(std::max(wax->GetLength(), 0));
      InterfacePtr<IWaxRunValue> value(wax, kWaxRunValueIID);
      run.runValue = value ? value->GetValue() : 0;
      helper->AddChild(objectinstance::MakeWaxRunObjectID(parcel.GetDocumentID(), run), false);
    }
  }
}

}  // namespace

void NativeObjectHandler_TextRange::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  DescribeSpan(out, object);
}

void NativeObjectHandler_TextCharacter::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  const nativetext::TextSpan span = nativetext::SpanOf(IDOfBoss(object));
  nativetext::DescribeGlyph(out, span.story, span.start, span.length);
}

void NativeObjectHandler_WaxRun::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  DescribeSpan(out, object);
}

void NativeObjectHandler_WaxRun::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper || !helper->IsClassWanted(kOTWaxRunAdornment) || !helper->GetCurrentObjectID()) return;
  // The run is found from its identifier, as its object's infos would find it, without making the
  // object: most runs have no adornments, and nothing else of the object is needed here.
  const PreflightObjectID current = *helper->GetCurrentObjectID();
  const std::optional<objectinstance::WaxRunBlock> block = objectinstance::ReadWaxRun(current);
  if (!block) return;
  const objectinstance::TextRangeBlock& b = block->range;
  IDataBase* db = nativeobjectmodel::DataBaseOfDocument(current.GetDocumentID());
  InterfacePtr<IParcelList> list =
      nativeobjectmodel::QueryParcelListOfBlock(b.story, b.threadOwner, b.threadKey, b.parcelListHolder, db);
  // A run whose parcel is gone cannot be found again.
  const std::optional<int32> base = nativeobjectmodel::ParcelBaseIndex(list, ParcelKey(b.parcelKey));
  if (!base) return;
  // The same sum as in SpanOf gives the run's position in the story. The lookup takes a 32-bit
  // index, so a larger sum ends here without children.
  const int64 start = int64(*base) + int64(b.offsetInParcel);
  if (start > int64(std::numeric_limits<int32>::max())) return;
  preflight::objectmodel::WaxRunLookup lookup;
  lookup.database = db;
  lookup.story = b.story;
  lookup.index = int32(start);
  InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(preflight::objectmodel::QueryWaxRunAt(lookup)));
  if (!run) return;
  std::vector<ClassID> classes;
  run->GetAdornments(&classes);
  if (classes.empty()) return;
  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  if (!utils) return;
  const UIDRef story(db, b.story);
  for (ClassID cls : classes) {
    PreflightObjectID child;
    // The adornments of a run share its position and differ in their class, so the class has to be
    // part of the child's identifier.
    utils->MakeWaxRunAdornmentObjectID(child, story, int32(start), cls);
    if (!child.IsNil()) helper->AddChild(child, false);
  }
}

void NativeObjectHandler_WaxRunAdornment::GetObjectDescription(QRString* out,
                                                               IPreflightObject* object) const {
  if (!out) return;
  // Known kinds of adornment are described by name, the others by the text they adorn.
  const std::string_view key = AdornmentKey(AdornmentClassOf(object));
  if (!key.empty()) {
    out->SetKey(key);
    return;
  }
  DescribeSpan(out, object);
}

bool NativeObjectHandler_WaxRunAdornment::ShowObject(const PreflightObjectID& object) const {
  const nativetext::TextSpan span = nativetext::SpanOf(object);
  const std::optional<objectinstance::WaxRunBlock> block = objectinstance::ReadWaxRun(object);
  // Length 0 makes SelectText place the cursor at the start of the run; the other adornments have
  // their text selected.
  if (block && block->adornment == kBulletAdornmentBoss)
    return nativetext::SelectText(span.story, span.start, 0);
  return nativetext::SelectText(span.story, span.start, span.length);
}

void NativeObjectHandler_TextParcel::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  DescribeSpan(out, object);
}

void NativeObjectHandler_TextParcel::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper || !helper->GetCurrentObjectID()) return;
  const PreflightObjectID parcel = *helper->GetCurrentObjectID();
  const std::optional<objectinstance::TextRangeBlock> block = objectinstance::ReadTextRange(parcel);
  // An empty parcel has no text that could anchor anything or form runs, so it ends before any
  // query.
  if (!block || block->length == 0) return;
  IDataBase* db = helper->GetTargetDocument();
  InterfacePtr<IParcelList> list = nativeobjectmodel::QueryParcelListOfBlock(
      block->story, block->threadOwner, block->threadKey, block->parcelListHolder, db);
  if (!list) return;
  // What an edit left to compose has no runs to report yet; the parcel is expanded again when the
  // edit's invalidation comes. Asked first: the other queries bring the composition up to date.
  const bool damaged = list->IsParcelDamaged(ParcelKey(block->parcelKey));
  const int32 first = list->GetParcelFirstIndex(ParcelKey(block->parcelKey));
  // A negative index means that the parcel has no place in the story, and the ranges below would
  // have no start.
  if (first < 0) return;
  const int32 length = int32(std::min<uint32>(block->length, uint32(std::numeric_limits<int32>::max())));
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(db->Instantiate(block->story, kTextModelIID)));

  // Items anchored in the parcel's text, by their class.
  InterfacePtr<IFontMgr> textUtils(UtilsBoss::QueryUtils<IFontMgr>());
  if (model && textUtils) {
    UIDList anchored(db);
    textUtils->GetAnchoredItems(model, first, length, &anchored, 0);
    for (UID item : anchored.UIDs()) {
      // An item may no longer exist in the database, so its UID is checked before its class is
      // asked for.
      if (!db->IsValidUID(item)) continue;
      const ClassID cls = db->GetClass(item);
      // Only tables, footnotes and inline items become children; anchored items of other classes
      // are passed over. The type chosen here decides which handler later describes and expands
      // the child.
      const ClassID type = cls == kTableFrameBoss ? kOTTableFrame
                           : cls == kFootnoteBoss ? kOTTextFootnote
                           : cls == kInlineBoss   ? kOTPageItem
                                                  : kInvalidClass;
      if (type != kInvalidClass)
        helper->AddChild(objectinstance::MakeUIDObjectID(type, parcel.GetDocumentID(), item), false);
    }
  }

  // Damage holds back only the runs. Anchored items and cross-references are reported all the
  // same.
  if (!damaged && helper->IsClassWanted(kOTWaxRun)) AddRuns(helper, parcel, *block, list, first);

  if (helper->IsClassWanted(kOTXRefInText) && model) {
    InterfacePtr<IXRefUtils> xrefs(UtilsBoss::QueryUtils<IXRefUtils>());
    UIDList sources(db);
    // Uses the same start and limited length as the anchored items, so both searches cover the
    // same text. Without the utilities the list stays empty and nothing is added.
    if (xrefs) xrefs->GetSourcesInRange(model, first, length, &sources);
    for (UID source : sources.UIDs())
      helper->AddChild(objectinstance::MakeUIDObjectID(kOTXRefInText, parcel.GetDocumentID(), source), false);
  }
}
