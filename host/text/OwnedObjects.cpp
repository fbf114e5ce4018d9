// The objects a story's text owns: footnotes, notes, text-variable instances (with the variables,
// their table on the workspace and the caption data provider), cross-reference sources and
// destinations with their text markers.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/FileReader.h"
#include "host/ICaptionDataProvider.h"
#include "host/IDocument.h"
#include "host/IFootnote.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/INote.h"
#include "host/IOwnedItem.h"
#include "host/IServiceRegistry.h"
#include "host/IStringData.h"
#include "host/ITextMarker.h"
#include "host/ITextVariable.h"
#include "host/ITextVariableInstance.h"
#include "host/ITextVariableTable.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "host/IXRefSourceMarker.h"
#include "host/InterfacePtr.h"
#include "host/SBOSRef.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"
#include "link/LinkModel.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"
#include "text/TextSelection.h"
#include "text/TextTransient.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Answers questions about the objects anchored in a story by reading their stored records and the
// story's anchors, threads and marks on each call, so positions follow the story's current data. A
// caption variable is resolved by walking from its instance to the anchor, the composed frame, a
// linked graphic and lastly a data provider found through the service registry. Cross-reference
// sources and destinations find their text through marks keyed by their own UID. A text marker is
// a transient object built from such a mark. The registration function near the end binds the
// classes to their implementation IDs.
QRString Plain(const std::string& s) {
  QRString q{std::string_view(s)};
  q.SetTranslatable(false);
  return q;
}

// Returns -1 when the item has no story data or no anchor in it. ResolveInstance relies on the
// negative value to tell an unanchored instance from one at index 0.
int32 AnchorIndexOf(IDataBase* db, UID item) {
  const StoryFields* f = StoryFieldsOf(db, StoryOfOwned(db, item));
  const Anchor* a = f ? f->AnchorOf(item) : nullptr;
  return a ? a->index : -1;
}

// Finds the thread whose text belongs to `owner`. The search starts at 1, so the story's first
// thread is not returned whatever its owner. The result points into the story's own thread list
// and must not be held across a change to it.
const ThreadInfo* OwnThread(const StoryFields* f, UID owner) {
  if (!f) return nullptr;
  for (size_t i = 1; i < f->threads.size(); ++i) {
    if (f->threads[i].owner == owner) return &f->threads[i];
  }
  return nullptr;
}

class FootnoteImpl final : public hostkernel::CompactUnknown<IFootnote> {
 public:
  using CompactUnknown::CompactUnknown;
  UIDRef GetStoryRef() const override { return UIDRef(DB(), StoryOfOwned(DB(), ::GetUID(this))); }
  int32 GetReferenceIndex() const override { return AnchorIndexOf(DB(), ::GetUID(this)); }
  // The number is not stored: it is the footnote's 1-based place among the footnote anchors, in
  // the order the story lists them. With anchors note, footnote A, footnote B, asking B skips the
  // note, counts A as 1 and returns 2. Adding or removing an earlier footnote therefore renumbers
  // the later ones by itself. 0 means the footnote has no story or no anchor there.
  int32 GetNumber() const override {
    const StoryFields* f = StoryFieldsOf(DB(), StoryOfOwned(DB(), ::GetUID(this)));
    if (!f) return 0;
    int32 n = 0;
    for (const Anchor& a : f->anchors) {
      if (DB()->GetClass(a.item) != kFootnoteBoss) continue;
      ++n;
      if (a.item == ::GetUID(this)) return n;
    }
    return 0;
  }

 private:
  IDataBase* DB() const { return ::GetDataBase(this); }
};

class NoteImpl final : public hostkernel::CompactUnknown<INote> {
 public:
  using CompactUnknown::CompactUnknown;
  UIDRef GetStoryRef() const override { return UIDRef(DB(), StoryOfOwned(DB(), ::GetUID(this))); }
  int32 GetAnchorIndex() const override { return AnchorIndexOf(DB(), ::GetUID(this)); }
  std::string GetAuthor() const override {
    auto* d = PeekData<NoteData>(this, kNoteDataIID);
    return d ? d->Read().author : std::string();
  }
  // A note's text is a thread of the story it is anchored in, found by the note's UID. Without
  // such a thread both this and GetTextSpan give 0, so a start of 0 alone does not prove that the
  // text exists.
  int32 GetTextStart() const override {
    const ThreadInfo* t = OwnThread(StoryFieldsOf(DB(), StoryOfOwned(DB(), ::GetUID(this))), ::GetUID(this));
    return t ? t->start : 0;
  }
  int32 GetTextSpan() const override {
    const ThreadInfo* t = OwnThread(StoryFieldsOf(DB(), StoryOfOwned(DB(), ::GetUID(this))), ::GetUID(this));
    return t ? t->span : 0;
  }

 private:
  IDataBase* DB() const { return ::GetDataBase(this); }
};

// Works for whatever kind of object is anchored, since it needs no more than the item's UID. The
// owned object and this interface sit on the same object, which is why QueryOwnedObject simply
// asks itself for the other interface.
class OwnedItemImpl final : public hostkernel::CompactUnknown<IOwnedItem> {
 public:
  using CompactUnknown::CompactUnknown;
  UIDRef GetStoryRef() const override {
    IDataBase* db = ::GetDataBase(this);
    return UIDRef(db, StoryOfOwned(db, ::GetUID(this)));
  }
  int32 GetTextIndex() const override { return AnchorIndexOf(::GetDataBase(this), ::GetUID(this)); }
  IQRUnknown* QueryOwnedObject(IID iid) const override { return QueryInterface(iid); }
};

// ---- text variables -------------------------------------------------------------------------------

class VariableInstanceImpl final : public hostkernel::CompactUnknown<ITextVariableInstance> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetVariableUID() const override {
    auto* d = PeekData<InstanceData>(this, kInstanceDataIID);
    return d ? d->Read().variable : kInvalidUID;
  }
};

// The name of the instance's variable. It is the variable's: setting it here changes nothing.
class VariableNameImpl final : public hostkernel::CompactUnknown<IStringData> {
 public:
  using CompactUnknown::CompactUnknown;
  void Set(const QRString&) override {}
  // Takes two steps: the instance's record names the variable, and the variable's record, looked
  // up in the same database, holds the name. A renamed variable thus shows its new name here at
  // once. If either record is absent the result is an empty string.
  QRString GetString() const override {
    auto* d = PeekData<InstanceData>(this, kInstanceDataIID);
    auto* v = d ? PeekData<VariableData>(::GetDataBase(this), d->Read().variable, kVariableDataIID) : nullptr;
    return v ? Plain(v->Read().name) : QRString();
  }
};

// Turns a string key into the text that ResolveInstance returns as its reason for failing. Success
// there is an empty string, so a reason has to come out non-empty to be noticed.
QRString Reason(const char* key) {
  QRString r;
  r.SetKey(key);
  r.Translate();
  return r;
}

// Links point at items and not the other way round, so this instantiates the top-level links one
// by one until one names `item`. The first match wins. LinkedItemsBelow calls it for each item it
// visits, so the cost grows with items times links.
std::optional<UID> LinkOfItem(IDataBase* db, UID item) {
  for (UID link : hostlink::ListTopLevelLinks(db)) {
    InterfacePtr<ILink> l(static_cast<ILink*>(db->Instantiate(link, kLinkIID)));
    if (l && l->GetObject() == item) return link;
  }
  return std::nullopt;
}

// The linked graphics among `root`'s items (depth first), the text frame `except` left out.
void LinkedItemsBelow(IDataBase* db, UID root, UID except, std::vector<UID>* links) {
  // An item without item data ends this branch of the recursion.
  auto* d = PeekData<hostdoc::ItemData>(db, root, hostdoc::kItemDataIID);
  if (!d) return;
  for (UID c : d->Read().children) {
    // Skipping the frame here also skips everything inside it, so a graphic nested in the
    // caption's own frame is not counted.
    if (c == except) continue;
    // An item's link is added before its children are searched, and the children are searched even
    // when the item itself has a link. A group holding the caption frame, graphic A and a nested
    // group with graphic B yields A, then B.
    if (auto l = LinkOfItem(db, c)) links->push_back(*l);
    LinkedItemsBelow(db, c, except, links);
  }
}

class TextVariableImpl final : public hostkernel::CompactUnknown<ITextVariable> {
 public:
  using CompactUnknown::CompactUnknown;
  void GetName(QRString* out) const override { *out = D() ? Plain(D()->Read().name) : QRString(); }
  ClassID GetVariableType() const override { return D() ? ClassID(D()->Read().type) : kInvalidClass; }
  ClassID GetProviderID() const override { return D() ? ClassID(D()->Read().provider) : kInvalidClass; }
  void GetField(QRString* out) const override { *out = D() ? Plain(D()->Read().field) : QRString(); }

  // The returned string is the reason for failure, and an empty one means success with the value
  // in `text`. `text` is emptied first, so it holds nothing stale after a failure, and it may be
  // null when the caller wants just the outcome.
  QRString ResolveInstance(const UIDRef& instance, QRString* text) const override {
    if (text) *text = QRString();
    const VariableFields* v = D() ? &D()->Read() : nullptr;
    IDataBase* db = instance.GetDataBase();
    if (!v || !db) return Reason("#metadataVarNoOwnedItem");
    // Custom text is held by the variable itself and needs neither an anchor, a layout nor a link.
    // It is answered before those checks, so it resolves even where the instance is overset.
    if (v->type == kCustomTextVariableType.Get()) {
      if (text) *text = QRString(WideString(v->text));
      return QRString();
    }
    const UID story = StoryOfOwned(db, instance.GetUID());
    const int32 index = AnchorIndexOf(db, instance.GetUID());
    if (!story.IsValid() || index < 0) return Reason("#metadataVarNoOwnedItem");
    // A caption depends on where its text was laid out, so a story without a readable composition
    // gets the same answer as overset text.
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(db, story));
    if (!c || c->Threads().empty()) return Reason("#textOversetForVariable");
    const ThreadLayout& own = c->Threads()[0];
    // Only the first thread's parcels are searched. A negative result means that no parcel there
    // holds the anchor, so there is no frame to look around from.
    const int32 pi = own.ParcelIndexAt(index);
    if (pi < 0) return Reason("#textOversetForVariable");
    const UID frame = own.parcels[size_t(pi)].frame;
    // The graphic a caption belongs to: the one grouped with its frame, else the one its frame
    // overlaps on the spread.
    std::vector<UID> links;
    auto* fd = PeekData<hostdoc::ItemData>(db, frame, hostdoc::kItemDataIID);
    const UID parent = fd ? fd->Read().parent : kInvalidUID;
    // Grouping is tried first and wins over overlap. Just the immediate parent is examined, though
    // the search below it goes to any depth. A group without linked graphics leaves `links` empty
    // and falls through to the overlap search, while two or more stop here with a reason instead
    // of picking one arbitrarily.
    if (db->GetClass(parent) == kGroupItemBoss) {
      LinkedItemsBelow(db, parent, frame, &links);
      if (links.size() > 1) return Reason("#foundMultipleGroupedLinksForVariable");
    }
    if (links.empty()) {
      // Item bounds are in each item's own coordinates, so both rectangles are brought to
      // pasteboard space before they are compared. Without that, two items with different
      // transforms could not be tested against each other.
      const QRRect mine = hostdoc::InnerToPasteboard(db, frame).Transform(fd ? fd->Read().bounds : QRRect());
      const UID spread = hostdoc::SpreadOf(db, frame);
      for (UID link : hostlink::ListTopLevelLinks(db)) {
        InterfacePtr<ILink> l(static_cast<ILink*>(db->Instantiate(link, kLinkIID)));
        if (!l) continue;
        const UID item = l->GetObject();
        auto* id = PeekData<hostdoc::ItemData>(db, item, hostdoc::kItemDataIID);
        // Links whose object has no item data have no bounds to test, and items on another spread
        // are ruled out before the rectangles are compared.
        if (!id || hostdoc::SpreadOf(db, item) != spread) continue;
        const QRRect theirs = hostdoc::InnerToPasteboard(db, item).Transform(id->Read().bounds);
        // The test is on rectangles and not on outlines, so a graphic can count as overlapping
        // where its visible shape does not touch the frame.
        if (mine.Intersects(theirs)) links.push_back(link);
      }
      if (links.size() > 1) return Reason("#foundMultipleOverlappingLinksForVariable");
    }
    if (links.empty()) return Reason("#failedToFindLinkForVariable");
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IServiceRegistry> registry(session, kServiceRegistryIID);
    // The provider is picked by the class ID stored in the variable. CaptionProviderImpl below is
    // one implementation of this interface, and a variable may name another.
    InterfacePtr<ICaptionDataProvider> provider(
        registry ? static_cast<ICaptionDataProvider*>(registry->QueryServiceProviderByClassID(
                       kCaptionDataProviderService, ClassID(v->provider), kCaptionDataProviderIID))
                 : nullptr);
    if (!provider) return Reason("#failedToFindLinkInfoProviderForVariable");
    QRString data;
    // Empty data counts as a failure too, so a successful result for a caption always carries some
    // text. At this point `links` holds exactly one entry.
    if (!provider->GetData(UIDRef(db, links.front()), Plain(v->field), &data) || data.IsEmpty())
      return Reason("#failedToGetDataForVariable");
    if (text) *text = data;
    return QRString();
  }

 private:
  VariableData* D() const { return PeekData<VariableData>(this, kVariableDataIID); }
};

class VariableTableImpl final : public hostkernel::CompactUnknown<ITextVariableTable> {
 public:
  using CompactUnknown::CompactUnknown;
  // The table has no list of its own: count and order come from the workspace record that sits on
  // the same object.
  int32 GetVariableCount() const override { return W() ? int32(W()->Read().variables.size()) : 0; }
  UID GetNthVariableUID(int32 i) const override {
    return W() && i >= 0 && size_t(i) < W()->Read().variables.size() ? W()->Read().variables[size_t(i)] : kInvalidUID;
  }
  // Compares the UTF-8 text exactly, so case matters, and the first variable with that name wins.
  // The result is the variable's interface, or null when no name matches.
  IQRUnknown* QueryVariableByName(const QRString& name) const override {
    if (!W()) return nullptr;
    const std::string wanted = name.GetUTF8String();
    IDataBase* db = ::GetDataBase(this);
    for (UID v : W()->Read().variables) {
      auto* d = PeekData<VariableData>(db, v, kVariableDataIID);
      if (d && d->Read().name == wanted) return db->Instantiate(v, kTextVariableIID);
    }
    return nullptr;
  }

 private:
  TextWorkspaceData* W() const { return PeekData<TextWorkspaceData>(this, kTextWorkspaceDataIID); }
};

// "%g" keeps six significant digits and drops trailing zeros: 300.0 becomes "300", 72.5 stays
// "72.5" and 299.9987 becomes "299.999".
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The facts of a placed graphic's link, as a caption shows them.
class CaptionProviderImpl final : public hostkernel::CompactUnknown<ICaptionDataProvider> {
 public:
  using CompactUnknown::CompactUnknown;
  void GetName(QRString* out) const override { out->SetKey("Link Info"); }
  // `out` is emptied before anything is looked up, so on kFalse it holds no earlier value. An
  // unknown field, a fact the resource does not state and an empty value all end the same way, in
  // kFalse.
  bool16 GetData(const UIDRef& link, const QRString& field, QRString* out) const override {
    if (!out) return kFalse;
    *out = QRString();
    IDataBase* db = link.GetDataBase();
    InterfacePtr<ILink> l(db ? static_cast<ILink*>(db->Instantiate(link.GetUID(), kLinkIID)) : nullptr);
    // The pointers are chained so that one test of `r` covers every earlier failure: `l` is null
    // when `db` is, and `db` is used here only once `l` exists.
    InterfacePtr<ILinkResource> r(l ? static_cast<ILinkResource*>(db->Instantiate(l->GetResourceUID(), kLinkResourceIID)) : nullptr);
    if (!r) return kFalse;
    const LinkResourceFacts& facts = r->GetStatedFacts();
    const std::string f = field.GetUTF8String();
    std::string text;
    // The flag passed to GetName chooses between the two name forms. A fact that is absent fails
    // its condition and leaves `text` empty. "ppi" reports the horizontal resolution alone,
    // "dimensions" needs both sides, as in "3000 x 2000", and a negative file size counts as
    // unknown while 0 gives "0 bytes".
    if (f == "name") text = r->GetName(kTrue).GetUTF8String();
    else if (f == "path") text = r->GetName(kFalse).GetUTF8String();
    else if (f == "colorSpace" && facts.colorSpace) text = *facts.colorSpace;
    else if (f == "ppi" && facts.ppiX) text = Number(*facts.ppiX);
    else if (f == "dimensions" && facts.pixelWidth && facts.pixelHeight)
      text = std::to_string(*facts.pixelWidth) + " x " + std::to_string(*facts.pixelHeight);
    else if (f == "size" && r->GetFileSize() >= 0) text = std::to_string(r->GetFileSize()) + " bytes";
    if (text.empty()) return kFalse;
    *out = Plain(text);
    return kTrue;
  }
};

// Announces the caption provider under the service ID that ResolveInstance asks the registry for.
// If the two IDs differed, the lookup would not find it.
class CaptionProviderService final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("CaptionDataProvider");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kCaptionDataProviderService;
    return kCaptionDataProviderService;
  }
};

// ---- cross-references -----------------------------------------------------------------------------

const Mark* MarkOf(const StoryFields* f, UID item) {
  // The first mark carrying the item's UID is returned, whatever its kind. The pointer leads into
  // the story's mark list, so it is for immediate use.
  if (!f) return nullptr;
  for (const Mark& m : f->marks) {
    if (m.item == item) return &m;
  }
  return nullptr;
}

// The range of a marker as it stood when the marker was made, with `end` exclusive. It is a set of
// plain values, so later edits to the text do not move it; a fresh position needs a new marker.
struct MarkerState {
  IDataBase* db = nullptr;
  UID story;
  int32 start = 0, end = 0;
};
// The state is stored and read under this ID. The class entry for kTextMarkerBoss and the call to
// MakeTransient must use the same one, or the marker's methods find no state and report an empty
// range.
constexpr IID kMarkerStateIID{70286};

class TextMarkerImpl final : public hostkernel::CompactUnknown<ITextMarker> {
 public:
  using CompactUnknown::CompactUnknown;
  UIDRef GetStoryRef() const override {
    const MarkerState* s = StateOf<MarkerState>(this, kMarkerStateIID);
    return s ? UIDRef(s->db, s->story) : UIDRef();
  }
  int32 GetStart() const override { return S() ? S()->start : 0; }
  int32 GetEnd() const override { return S() ? S()->end : 0; }

 private:
  const MarkerState* S() const { return StateOf<MarkerState>(this, kMarkerStateIID); }
};

class XRefSourceImpl final : public hostkernel::CompactUnknown<IXRefSource> {
 public:
  using CompactUnknown::CompactUnknown;
  // The stored UID can outlive the destination it names, so it is checked against the database and
  // reported as kInvalidUID once the destination is gone.
  UID GetDestinationUID() const override {
    auto* d = PeekData<XRefSourceData>(this, kXRefSourceDataIID);
    if (!d) return kInvalidUID;
    const UID dest = d->Read().destination;
    return ::GetDataBase(this)->IsValidUID(dest) ? dest : kInvalidUID;
  }
  // Gives the text recorded with the source, not what the destination says now.
  // XRefDestinationImpl::IsOutOfDate compares the two.
  void GetShownText(QRString* out) const override {
    auto* d = PeekData<XRefSourceData>(this, kXRefSourceDataIID);
    *out = d ? QRString(WideString(d->Read().shownText)) : QRString();
    out->SetTranslatable(false);
  }
  // Selects the source's marked text through the document's selection. It returns kFalse when the
  // story has no mark for this source or when the selection could not be made.
  bool16 Show() const override {
    IDataBase* db = ::GetDataBase(this);
    const UID story = StoryOfOwned(db, ::GetUID(this));
    const Mark* m = MarkOf(StoryFieldsOf(db, story), ::GetUID(this));
    if (!m) return kFalse;
    return SelectTextRange(UIDRef(db, story), RangeData(m->start, m->start + m->length)) ? kTrue : kFalse;
  }
};

class XRefSourceMarkerImpl final : public hostkernel::CompactUnknown<IXRefSourceMarker> {
 public:
  using CompactUnknown::CompactUnknown;
  // The reference stores no position, just the source and the marker class.
  // SBOSRefInstantiate::Instantiate looks the mark up when the reference is used, so a reference
  // taken before an edit still leads to the current range.
  SBOSRef GetMarkerRef() const override { return SBOSRef{::GetUIDRef(this), kTextMarkerBoss, 0}; }
};

class XRefDestinationImpl final : public hostkernel::CompactUnknown<IXRefDestination> {
 public:
  using CompactUnknown::CompactUnknown;
  // Without a record the kind reads as a text anchor, and GetState then answers kTextGone.
  int32 GetKind() const override { return D() ? D()->Read().kind : kTextAnchor; }
  void GetName(QRString* out) const override { *out = D() ? QRString(std::string_view(D()->Read().name)) : QRString(); }
  int32 GetState() const override {
    const DestinationFields* d = D() ? &D()->Read() : nullptr;
    if (!d) return kTextGone;
    // A text anchor is alive as long as its story still holds a mark for it.
    if (d->kind == kTextAnchor) return AnchorMark() ? kResolved : kTextGone;
    if (d->kind == kOtherDocument) {
      IDataBase* db = ::GetDataBase(this);
      const QLFile own = db ? db->GetSysFile() : QLFile();
      std::filesystem::path p(d->document);
      // A relative path is taken from the folder of this document's own file: "ch2.doc" stored in
      // /jobs/book/ch1.doc means /jobs/book/ch2.doc. A document without a file has no such folder,
      // so the target counts as gone.
      if (p.is_relative()) {
        if (own.IsEmpty()) return kDocumentGone;
        p = own.GetPath().parent_path() / p;
      }
      return FileReader::IsRegularFile(p) ? kResolved : kDocumentGone;
    }
    // The remaining kinds, URLs among them, are reported as resolved without being looked at.
    return kResolved;
  }
  bool16 IsOutOfDate(const IQRUnknown* source) const override {
    InterfacePtr<IXRefSource> s(source, kXRefSourceIID);
    // Staleness is defined for a text anchor that still resolves. A lost anchor is a matter for
    // GetState, so it gives kFalse here, as do URLs and other documents.
    if (!s || GetKind() != kTextAnchor || GetState() != kResolved) return kFalse;
    QRString shown, now;
    s->GetShownText(&shown);
    GetCurrentText(&now);
    return shown.Units() == now.Units() ? kFalse : kTrue;
  }
  void GetCurrentText(QRString* out) const override {
    *out = QRString();
    out->SetTranslatable(false);
    const DestinationFields* d = D() ? &D()->Read() : nullptr;
    if (!d) return;
    if (d->kind == kURL) {
      *out = Plain(d->url);
      return;
    }
    // AnchorMark is null for anything but a text anchor, so a destination in another document
    // leaves the result empty.
    const Mark* m = AnchorMark();
    const StoryFields* f = StoryFieldsOf(::GetDataBase(this), d->story);
    if (!m || !f) return;
    std::u16string text;
    // Reads from the mark's start to the end of its paragraph or of the story, ignoring the mark's
    // length. In a story of "Intro", a paragraph end and "Methods", a mark at 6 gives "Methods"
    // and one at 8 gives "thods".
    for (size_t i = size_t(m->start); i < f->text.size() && !IsParagraphEnd(f->text[i]); ++i) text += f->text[i];
    *out = QRString(WideString(text));
    out->SetTranslatable(false);
  }
  // The record goes on naming a story after the mark has gone, so the reference is given only
  // while the mark exists.
  UIDRef GetStoryRef() const override {
    return D() && AnchorMark() ? UIDRef(::GetDataBase(this), D()->Read().story) : UIDRef();
  }
  int32 GetTextIndex() const override {
    const Mark* m = AnchorMark();
    return m ? m->start : -1;
  }

 private:
  DestinationData* D() const { return PeekData<DestinationData>(this, kDestinationDataIID); }
  // The story comes from the destination's record and the mark is matched by the destination's own
  // UID. The other methods use a null result as the sign that the anchored text is lost.
  const Mark* AnchorMark() const {
    const DestinationFields* d = D() ? &D()->Read() : nullptr;
    if (!d || d->kind != kTextAnchor) return nullptr;
    return MarkOf(StoryFieldsOf(::GetDataBase(this), d->story), ::GetUID(this));
  }
};

}  // namespace

// Binds each implementation ID to its class.
void AddOwnedObjectDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<FootnoteImpl>(kFootnoteImpl, "kFootnoteImpl"));
  add(MakeHostImplementation<NoteImpl>(kNoteImpl, "kNoteImpl"));
  add(MakeHostImplementation<OwnedItemImpl>(kOwnedItemImpl, "kOwnedItemImpl"));
  add(MakeHostImplementation<VariableInstanceImpl>(kVariableInstanceImpl, "kVariableInstanceImpl"));
  add(MakeHostImplementation<VariableNameImpl>(kVariableNameImpl, "kVariableNameImpl"));
  add(MakeHostImplementation<TextVariableImpl>(kTextVariableImpl, "kTextVariableImpl"));
  add(MakeHostImplementation<VariableTableImpl>(kVariableTableImpl, "kTextVariableTableImpl"));
  add(MakeHostImplementation<CaptionProviderImpl>(kCaptionProviderImpl, "kCaptionDataProviderImpl"));
  add(MakeHostImplementation<CaptionProviderService>(kCaptionProviderServiceImpl, "kCaptionDataProviderServiceImpl"));
  add(MakeHostImplementation<XRefSourceImpl>(kXRefSourceImpl, "kXRefSourceImpl"));
  add(MakeHostImplementation<XRefSourceMarkerImpl>(kXRefSourceMarkerImpl, "kXRefSourceMarkerImpl"));
  add(MakeHostImplementation<XRefDestinationImpl>(kXRefDestinationImpl, "kXRefDestinationImpl"));
  add(MakeHostImplementation<TransientState<MarkerState>>(kTextMarkerStateImpl, "kTextMarkerStateImpl"));
  add(MakeHostImplementation<TextMarkerImpl>(kTextMarkerImpl, "kTextMarkerImpl"));
  // The marker class is put together here from two parts: the state holder and the ITextMarker
  // that reads it. Both are needed, since TextMarkerImpl keeps no data of its own.
  set.classes.push_back({kTextMarkerBoss, "kTextMarkerBoss", {}, {{kMarkerStateIID, kTextMarkerStateImpl}, {kTextMarkerIID, kTextMarkerImpl}}});
}

}  // namespace hosttext

// Turns a reference into a live marker by searching the owner's story for its mark at the time of
// the call. Null comes back for a null reference, another kind of object, or an owner whose story
// data or mark cannot be found.
IQRUnknown* SBOSRefInstantiate::Instantiate(const SBOSRef& ref, IID iid) {
  using namespace hosttext;
  IDataBase* db = ref.owner.GetDataBase();
  if (ref.IsNull() || !db || ref.kind != kTextMarkerBoss) return nullptr;
  const UID story = StoryOfOwned(db, ref.owner.GetUID());
  const StoryFields* f = StoryFieldsOf(db, story);
  if (!f) return nullptr;
  for (const Mark& m : f->marks) {
    // The mark must also be of the source kind, so a destination's UID gives no marker. A mark at
    // 10 with length 4 makes a marker from 10 up to, but not including, 14.
    if (m.item == ref.owner.GetUID() && m.kind == MarkKind::kXRefSource)
      return MakeTransient(kTextMarkerBoss, kMarkerStateIID, MarkerState{db, story, m.start, m.start + m.length}, iid);
  }
  return nullptr;
}
