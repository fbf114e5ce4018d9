// The layout and text passes of the document inventory walk.
#include "package/InventoryWalk.h"

#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "host/IDocLinkManager.h"
#include "host/IDocLinkQuery.h"
#include "host/IDocFontList.h"
#include "host/IDocument.h"
#include "host/IEPSFontList.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IColorProfile.h"
#include "host/IFontFamily.h"
#include "host/IFontReference.h"
#include "host/IFrameList.h"
#include "host/IImageAttributes.h"
#include "host/IImageColorData.h"
#include "host/IKentenAttributes.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/ILinkedItem.h"
#include "host/IMasterSpreadList.h"
#include "host/IOwnedItemStrand.h"
#include "host/IPlacedFileFonts.h"
#include "host/IPlacedGraphic.h"
#include "host/IPlacedPDFData.h"
#include "host/IProfileReference.h"
#include "host/IQRFont.h"
#include "host/IRelatedObjects.h"
#include "host/IRubyAttributes.h"
#include "host/ISpellingUtils.h"
#include "host/ISpreadList.h"
#include "host/IStoryList.h"
#include "host/IStrand.h"
#include "host/ITextColumn.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/PlacedNumbers.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "host/WideString.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "package/PreflightData.h"

namespace package {
namespace {

// Gathers a document's embedded graphics, links and fonts into one PreflightData. The spread pass
// lists embedded graphics and reads the fonts of embedded EPS and PDF items; the link pass records
// link states, checks image profiles and reads the fonts of placed files; a further pass lists
// linked items with embedded content, and the story pass reads anchored graphics and text fonts.
// The passes share fData, an index of embedded items built on first use, and the set of links
// already recorded. Cancelling a pass ends its loop but keeps what it has added. Problems with
// images, links or profiles clear fLinksOk, and nothing here sets it again.
constexpr const char* kSpreadsTask = "VuTraversingSpreadsEmbedded";
constexpr const char* kLinksTask = "VuTraversingLinks";
constexpr const char* kStoriesTask = "VuTraversingStoryListFonts";
// The classes of placed graphics the walk tells apart (host classes of the Parts' numbering).
constexpr ClassID kPlacedEPSTextBoss{26123};
// Links reads the fonts of an item of this class through TwoListFontVisit, and those of other
// items with PDF data through PreflightPDFFonts.
constexpr ClassID kPlacedDocumentBoss{26119};
// The document's links in document order, without child links.
constexpr uint16 kLinkQueryFlags = IDocLinkQuery::kInDocumentOrder | IDocLinkQuery::kTopLevelOnly;
constexpr QRReal kLookupFuzz = 0.7;
// Characters below 32 the text model gives a meaning to: a chunk of one of them still sets text.
constexpr char16_t kTab = 0x09, kForcedLineBreak = 0x0A, kParagraphEnd = 0x0D;

// The task names are keys, so the string is made without translation.
QRString Key(const char* key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

// Gives nil for a null database or an invalid UID, so callers can pass on the result of a failed
// lookup and test just the returned pointer.
template <class I>
InterfacePtr<I> Instantiate(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid()) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
}
template <class I>
bool Has(IDataBase* db, UID uid) {
  return bool(Instantiate<I>(db, uid));
}

InterfacePtr<IVeluUtils> Utils() { return InterfacePtr<IVeluUtils>(UtilsBoss::QueryUtils<IVeluUtils>()); }

// The fonts one chunk of text asks for, to tell a chunk from the one before it.
struct ChunkFonts {
  // The defaulted equality compares all the fields, so a field added here also takes part in
  // deciding whether a chunk repeats the one before it. StoryTextScan must then fill it for each
  // chunk.
  UID rubyFamily, kentenFamily, first, second;
  QRString rubyStyle, kentenStyle, firstStyle, secondStyle;
  int32 kentenKind = 0, referenceKind = 0;
  bool hasRuby = false;
  friend bool operator==(const ChunkFonts&, const ChunkFonts&) = default;
};

}  // namespace

// Keeps a reference to the data and a plain pointer to the document, so both must outlive the
// walk. A null document gives a null database, for which Instantiate answers nil.
InventoryWalk::InventoryWalk(PreflightData& data, IDocument* document)
    : fData(data), fDocument(document), fDB(document ? document->GetDocDataBase() : nullptr) {}

// An item passes if it is on a page or if its text position passes; one of the two is enough.
// Without the utility interface nothing passes, so the passes that ask here record no items.
bool InventoryWalk::PassesItemGate(UID item) {
  InterfacePtr<IVeluUtils> utils = Utils();
  return utils && (utils->IsItemOnPage(item, fDocument) || utils->TestItemTextPosition(item, fDocument));
}

// Ordinary spreads come first, then master spreads, each in list order. Without a spread list the
// result is empty, even if there are masters; without a master list it holds the spreads alone.
std::vector<UID> InventoryWalk::SpreadsThenMasters() const {
  std::vector<UID> out;
  InterfacePtr<ISpreadList> spreads(fDocument, kSpreadListIID);
  if (!spreads) return out;
  for (int32 i = 0; i < spreads->GetSpreadCount(); ++i) out.push_back(spreads->GetNthSpreadUID(i));
  InterfacePtr<IMasterSpreadList> masters(fDocument, kMasterSpreadListIID);
  for (int32 i = 0; masters && i < masters->GetMasterSpreadCount(); ++i)
    out.push_back(masters->GetNthMasterSpreadUID(i));
  return out;
}

void InventoryWalk::AppendEmbeddedItem(UID item) { fData.fEmbeddedItems.Append(item); }

bool InventoryWalk::ItemLinkStatusTwo(UID item) {
  // The index is built once for the life of the walk, so a link whose status changes after the
  // first question keeps its first answer. The flag is set before the work, so a failed query is
  // not tried again and leaves the answers false.
  if (!fLinkIndexBuilt) {
    fLinkIndexBuilt = true;
    InterfacePtr<IDocLinkQuery> query = Instantiate<IDocLinkQuery>(fDB, fDB->GetRootUID());
    std::vector<UID> all;
    if (query) query->QueryLinks(LinkQuery(), &all, 0);
    // As the link query answers: an item's links are the top-level links naming it in link order,
    // and a resource's link object the first link of that resource in the same order.
    std::unordered_map<uint32, UID> firstOfItem, firstOfResource;
    std::vector<UID> items;
    for (UID uid : all) {
      InterfacePtr<ILink> link = Instantiate<ILink>(fDB, uid);
      if (!link) continue;
      // emplace keeps the first entry for a key, which makes link order decide. Say L1 places item
      // A from resource R1, L2 places B from R1, and L3 places A from R2. Then R1 leads to L1, R2
      // to L3, A to L1 and B to L2.
      firstOfResource.emplace(link->GetResourceUID().Get(), uid);
      const UID object = link->GetObject();
      if (!link->GetParentLink().IsValid() && object.IsValid() && firstOfItem.emplace(object.Get(), uid).second)
        items.push_back(object);
    }
    // The answer comes from the first link of the item's resource, which need not be the item's
    // own link. In the example above, A and B both take the status of L1, because both of their
    // first links use R1.
    for (UID object : items) {
      InterfacePtr<ILink> first = Instantiate<ILink>(fDB, firstOfItem[object.Get()]);
      const UID resource = first ? first->GetResourceUID() : kInvalidUID;
      auto found = firstOfResource.find(resource.Get());
      // Anything but a resource that some link has (a link's own UID, no UID): the query answers.
      InterfacePtr<ILink> link = found != firstOfResource.end() && fDB->GetClass(resource) == kLinkResourceBoss
                                     ? Instantiate<ILink>(fDB, found->second)
                                 : query ? query->GetLinkObject(resource)
                                         : InterfacePtr<ILink>();
      fStatusTwo[object.Get()] = link && link->GetStatus() == ILink::kLinkEmbedded;
    }
  }
  // An item that no top-level link names has no entry and counts as not embedded.
  auto it = fStatusTwo.find(item.Get());
  return it != fStatusTwo.end() && it->second;
}

// ---- pass 1 -----------------------------------------------------------------------------------------

void InventoryWalk::SpreadsAndEmbeddedContent() {
  InterfacePtr<ISpreadList> spreads(fDocument, kSpreadListIID);
  if (!spreads) return;
  // The bar's length is taken from the same list the loop runs over, masters included, so steps
  // and spreads agree.
  const std::vector<UID> all = SpreadsThenMasters();
  TaskProgressBar bar(Key(kSpreadsTask), int32(all.size()));
  for (UID spread : all) {
    bar.DoTask(Key(kSpreadsTask));
    if (bar.WasCancelled(kTrue)) break;
    SpreadVisit(spread);
  }
}

// The children of a spread are its layers. On each layer the image items are visited before the
// EPS and PDF items, so an image that GraphicVisit lists as embedded is already in the list when
// the second loop runs.
void InventoryWalk::SpreadVisit(UID spread) {
  InterfacePtr<IRelatedObjects> node = Instantiate<IRelatedObjects>(fDB, spread);
  if (!node) return;
  for (int32 i = 0; i < node->GetChildCount(); ++i) {
    InterfacePtr<IRelatedObjects> layer(static_cast<IRelatedObjects*>(node->QueryChild(i, kRelatedObjectsIID)));
    if (!layer) continue;
    const UIDList images = layer->GetDescendants(IImageColorData::kDefaultIID, 0);
    for (UID item : images.UIDs()) GraphicVisit(item);
    const UIDList items = layer->GetDescendants(kRelatedObjectsIID, 0);
    for (UID item : items.UIDs()) {
      const ClassID cls = fDB->GetClass(item);
      if (cls == kEPSItemBoss)
        EPSItemVisit(item);
      else if (cls == kPDFItemBoss)
        PDFItemVisit(item);
      // Text elements of placed EPS files (26123) are not objects of their own in this host.
      (void)kPlacedEPSTextBoss;
    }
  }
}

void InventoryWalk::GraphicVisit(UID item) {
  // An item already in the embedded list is passed over whole, so its RGB count cannot rise again
  // when it is met a second time, for instance through an anchored frame.
  if (fData.fEmbeddedItems.Contains(item)) return;
  InterfacePtr<IImageAttributes> image = Instantiate<IImageAttributes>(fDB, item);
  if (!image || !PassesItemGate(item)) return;
  if (ItemLinkStatusTwo(item)) AppendEmbeddedItem(item);
  // The code starts as unknown, and a tag that cannot be read counts as no RGB image. Lab images
  // are counted together with RGB ones, and either kind clears fLinksOk, whether the image is
  // linked or embedded.
  int32 code = placednum::kColorUnknown;
  if (image->GetTagValue(placednum::kTagColorCode, 0, &code) &&
      (code == placednum::kColorRGB || code == placednum::kColorLab)) {
    ++fData.fRGBImages;
    fData.fLinksOk = kFalse;
  }
}

// Reads fonts just for embedded EPS items; the fonts of linked ones are read in Links, where the
// state of the link is also known.
void InventoryWalk::EPSItemVisit(UID item) {
  if (!PassesItemGate(item) || !ItemLinkStatusTwo(item)) return;
  AppendEmbeddedItem(item);
  EPSFontVisit(item);
}

// The PDF counterpart of EPSItemVisit: the same two tests, but the fonts are read by the data
// object itself.
void InventoryWalk::PDFItemVisit(UID item) {
  if (!PassesItemGate(item) || !ItemLinkStatusTwo(item)) return;
  AppendEmbeddedItem(item);
  fData.PreflightPDFFonts(UIDRef(fDB, item));
}

// A needed name ends in one of three ways: as a missing name if no installed font answers to it,
// as a full font record if the document's font list knows the family, or else as an installed name
// without a family.
void InventoryWalk::RecordNeededName(const QRString& name, UID item) {
  InterfacePtr<IQRFont> font(QueryFontByName(name));
  if (!font || font->GetStatus() != IQRFont::kFontInstalled) {
    fData.RecordMissingName(name, item);
    return;
  }
  // The family UID comes from the document workspace's font list, so an installed font that this
  // list does not hold gives an invalid UID and is recorded by name.
  const UIDRef ws = fDocument->GetDocWorkSpace();
  InterfacePtr<IDocFontList> families(static_cast<IDocFontList*>(ws.Instantiate(kDocFontListIID)));
  const UID family = families ? families->GetFontFamilyUID(font) : kInvalidUID;
  if (family.IsValid())
    fData.AddFontRecord(family, font->GetStyleName(), font, item);
  else
    fData.RecordInstalledName(name, item);
}

// Sorts the names of an EPS into supplied and needed, where supplied wins. With needed A, B and
// supplied B, C, A is looked up, B is recorded as supplied once by the first loop, and C is added
// by the second.
void InventoryWalk::EPSFontVisit(UID item) {
  InterfacePtr<IEPSFontList> fonts = Instantiate<IEPSFontList>(fDB, item);
  if (!fonts) return;
  std::vector<QRString> needed, supplied;
  QRString name;
  // The lists have no length to ask for; the index runs until the call returns false.
  for (int32 i = 0; fonts->GetNeededFont(i, &name); ++i) needed.push_back(name);
  for (int32 i = 0; fonts->GetSuppliedFont(i, &name); ++i) supplied.push_back(name);
  auto in = [](const std::vector<QRString>& list, const QRString& n) {
    return std::find(list.begin(), list.end(), n) != list.end();
  };
  for (const QRString& n : needed) {
    if (in(supplied, n))
      fData.RecordSuppliedName(n, item);
    else
      RecordNeededName(n, item);
  }
  for (const QRString& n : supplied)
    if (!in(needed, n)) fData.RecordSuppliedName(n, item);
}

// Differs from EPSFontVisit in names found in both lists. With needed A, B and supplied B, C, A
// and B are looked up and B and C are recorded as supplied, so B is handled twice.
void InventoryWalk::TwoListFontVisit(UID item) {
  InterfacePtr<IPlacedFileFonts> fonts = Instantiate<IPlacedFileFonts>(fDB, item);
  if (!fonts) return;
  std::vector<QRString> needed, supplied;
  fonts->GetFontNames(&needed, &supplied);
  // A name in both lists is looked up as needed and recorded as supplied too.
  for (const QRString& n : needed) RecordNeededName(n, item);
  for (const QRString& n : supplied) fData.RecordSuppliedName(n, item);
}

// ---- pass 2 -----------------------------------------------------------------------------------------

void InventoryWalk::Links() {
  // The database is tested here because this pass can be the first to use it, and a document
  // without one ends the pass before the bar is made.
  InterfacePtr<IDocLinkQuery> query = Instantiate<IDocLinkQuery>(fDB, fDB ? fDB->GetRootUID() : kInvalidUID);
  if (!query) return;
  std::vector<UID> links;
  query->QueryLinks(LinkQuery{}, &links, kLinkQueryFlags);
  TaskProgressBar bar(Key(kLinksTask), int32(links.size()));
  for (UID linkUID : links) {
    bar.DoTask(Key(kLinksTask));
    if (bar.WasCancelled(kTrue)) break;
    InterfacePtr<ILink> link = Instantiate<ILink>(fDB, linkUID);
    if (!link) continue;
    UID item = link->GetObject();
    // A link without an object of its own stands for the item of its parent link. If there is no
    // parent either, the item stays invalid and the gate decides.
    if (!item.IsValid()) {
      InterfacePtr<ILink> parent = Instantiate<ILink>(fDB, link->GetParentLink());
      if (parent) item = parent->GetObject();
    }
    // Links whose item fails the gate are left out altogether: they are neither listed nor
    // counted, and their fonts are not read.
    if (!PassesItemGate(item)) continue;
    RecordLink(linkUID);
    ImageProfileCheck(item);
    // The fonts of an EPS are not read when its link is missing. The PDF branch below makes no
    // such test.
    if (Has<IEPSFontList>(fDB, item) && link->GetStatus() != ILink::kLinkMissing) EPSFontVisit(item);
    if (Has<IPlacedPDFData>(fDB, item)) {
      if (fDB->GetClass(item) != kPlacedDocumentBoss)
        fData.PreflightPDFFonts(UIDRef(fDB, item));
      else
        TwoListFontVisit(item);
    }
  }
}

void InventoryWalk::RecordLink(UID linkUID) {
  // A link is recorded once per walk. The insert comes before the link is opened, so a second call
  // for the same UID changes neither the counts nor the list.
  if (!fRecordedLinks.insert(linkUID.Get()).second) return;
  InterfacePtr<ILink> link = Instantiate<ILink>(fDB, linkUID);
  InterfacePtr<ILinkResource> res = link ? Instantiate<ILinkResource>(fDB, link->GetResourceUID()) : nullptr;
  if (res) {
    int32 state = res->GetState();
    // An unknown state is settled by having the link manager update the resource, after which the
    // state is read again from the same object. Without a manager it stays unknown and adds to no
    // count.
    if (state == ILinkResource::kUnknown) {
      InterfacePtr<IDocLinkManager> manager = Instantiate<IDocLinkManager>(fDB, fDB->GetRootUID());
      if (manager) manager->UpdateResource(link->GetResourceUID(), kTrue);
      state = res->GetState();
    }
    // The three branches exclude one another, so a link raises one counter at most. Being out of
    // date matters just for an available resource: a missing file whose link is also out of date
    // counts as missing.
    if (state == ILinkResource::kMissing || state == ILinkResource::kUnresolvable) {
      ++fData.fLinkStateA;
      fData.fLinksOk = kFalse;
    } else if (state == ILinkResource::kInaccessible) {
      ++fData.fLinkStateFour;
      fData.fLinksOk = kFalse;
    } else if (state == ILinkResource::kAvailable && link->GetStatus() == ILink::kLinkOutOfDate) {
      ++fData.fLinkStateZero;
      fData.fLinksOk = kFalse;
    }
  }
  // The link is listed whatever its state, also when it has no resource; such a link raises no
  // counter and leaves fLinksOk as it was.
  fData.fLinks.Append(linkUID);
}

// Reports an image whose colour profile is kept in a file that cannot be found. Images without a
// profile, or with a profile of another type, return early and count as in order.
void InventoryWalk::ImageProfileCheck(UID item) {
  InterfacePtr<IProfileReference> reference = Instantiate<IProfileReference>(fDB, item);
  const UIDRef profileRef = reference ? reference->GetProfileRef() : UIDRef();
  InterfacePtr<IColorProfile> profile(static_cast<IColorProfile*>(profileRef.Instantiate(IColorProfile::kDefaultIID)));
  if (!profile || profile->GetProfileType() != placednum::kProfileTypeFile) return;
  if (FileOfObject(profileRef, nullptr)) return;
  ++fData.fMissingImageProfiles;
  fData.fLinksOk = kFalse;
}

// ---- pass 2b ----------------------------------------------------------------------------------------

void InventoryWalk::EmbeddedItems() {
  for (UID spread : SpreadsThenMasters()) {
    InterfacePtr<IRelatedObjects> node = Instantiate<IRelatedObjects>(fDB, spread);
    for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
      InterfacePtr<IRelatedObjects> layer(static_cast<IRelatedObjects*>(node->QueryChild(i, kRelatedObjectsIID)));
      if (!layer) continue;
      const UIDList linked = layer->GetDescendants(ILinkedItem::kDefaultIID, 0);
      for (UID item : linked.UIDs())
        if (ItemLinkStatusTwo(item)) AppendEmbeddedItem(item);
    }
  }
}

// ---- pass 3 -----------------------------------------------------------------------------------------

void InventoryWalk::StoryFonts() {
  InterfacePtr<IStoryList> stories(fDocument, kStoryListIID);
  if (!stories) return;
  const int32 count = stories->GetStoryCount();
  TaskProgressBar bar(Key(kStoriesTask), count);
  // The cancel test comes both before and between the two scans of a story. A cancel noticed
  // between them keeps the story's anchored graphics but leaves out its text fonts. A story that
  // gives no model still takes its step on the bar.
  for (int32 i = count - 1; i >= 0; --i) {
    InterfacePtr<ITextModel> model = Instantiate<ITextModel>(fDB, stories->GetNthStoryUID(i));
    if (bar.WasCancelled(kTrue)) break;
    if (model) StoryAttributeScan(model);
    bar.DoTask(Key(kStoriesTask));
    if (bar.WasCancelled(kTrue)) break;
    if (model) StoryTextScan(model);
  }
}

void InventoryWalk::ScanStory(ITextModel* model) {
  if (!model) return;
  StoryAttributeScan(model);
  StoryTextScan(model);
}

void InventoryWalk::StoryAttributeScan(ITextModel* model) {
  InterfacePtr<IOwnedItemStrand> owned(static_cast<IOwnedItemStrand*>(model->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
  InterfacePtr<IStrand> runs(static_cast<IStrand*>(model->QueryStrand(kOwnedItemStrand, kStrandIID)));
  if (!owned) return;
  const int32 length = model->TotalLength();
  // Run by run; each step moves on by at least one index, so a run the strand reports as empty
  // cannot hold the walk.
  for (int32 at = 0; at < length;) {
    // Without a run strand each index is its own run. With one, a run starting at 10 with length 5
    // moves the walk to 15, while an empty run at 10 moves it to 11.
    const int32 end = runs ? runs->GetRunStart(at) + runs->GetRunLength(at) : at + 1;
    // The owned items anchored in the text (kInlineBoss) are those that know their place in it.
    InterfacePtr<IAnchoredItemPosition> anchored(
        static_cast<IAnchoredItemPosition*>(owned->QueryOwnedItem(at, kAnchoredItemPositionIID)));
    if (anchored) AnchoredObjectVisit(::GetUID(anchored));
    at = std::max(at + 1, end);
  }
}

void InventoryWalk::AnchoredObjectVisit(UID anchored) {
  InterfacePtr<IRelatedObjects> node = Instantiate<IRelatedObjects>(fDB, anchored);
  if (!node) return;
  const UIDList images = node->GetDescendants(IImageColorData::kDefaultIID, 0);
  for (UID item : images.UIDs()) GraphicVisit(item);
  // Only an anchored frame that holds one graphic can show embedded content; any other is passed
  // over, and the scan goes on with the rest of the story.
  if (node->GetChildCount() != 1) return;
  // The frame must hold a single child and that child a single child; it is this grandchild that
  // is tested as a placed graphic.
  InterfacePtr<IRelatedObjects> child(static_cast<IRelatedObjects*>(node->QueryChild(0, kRelatedObjectsIID)));
  if (!child || child->GetChildCount() != 1) return;
  const UID grandchild = child->GetChildUID(0);
  if (Has<IPlacedGraphic>(fDB, grandchild) && ItemLinkStatusTwo(grandchild))
    AppendEmbeddedItem(grandchild);
}

// The style is read and written: if the family knows it, it is replaced by the family's own name
// for it, and if not, it stays as asked and the face is still looked up. A family that cannot be
// opened leaves the style alone.
InterfacePtr<IQRFont> InventoryWalk::ResolveFontOfFamily(UID family, QRString* style) const {
  InterfacePtr<IFontFamily> f = Instantiate<IFontFamily>(fDB, family);
  if (!f) return nullptr;
  const int32 index = f->GetStyleIndex(*style);
  if (index >= 0) *style = f->GetNthStyleName(index);
  return InterfacePtr<IQRFont>(f->QueryFace(*style, nullptr, &kLookupFuzz));
}

UID InventoryWalk::FirstUseOfTextIndex(ITextModel* model, int32 index) const {
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  // An index without a frame gives -1 and goes on to the owner lookup below.
  const int32 frame = frames ? frames->GetFrameIndexOfTextIndex(index) : -1;
  if (frame >= 0) {
    InterfacePtr<ITextColumn> column(static_cast<ITextColumn*>(frames->QueryNthFrame(frame, kTextColumnIID)));
    if (column) return column->GetTextFrameUID();
  }
  // Text outside the story's own thread (a footnote's, a table cell's) or overset: its owner.
  InterfacePtr<ISpellingUtils> spelling(UtilsBoss::QueryUtils<ISpellingUtils>());
  return spelling ? spelling->GetTextOwnerUID(model, index) : kInvalidUID;
}

void InventoryWalk::StoryTextScan(ITextModel* model) {
  InterfacePtr<ITextScanner> scanner(model, kTextScannerIID);
  InterfacePtr<IStrand> runs(static_cast<IStrand*>(model->QueryStrand(kCharAttrStrand, kStrandIID)));
  if (!scanner) return;
  const int32 length = model->TotalLength();
  ChunkFonts previous;
  bool first = true;
  for (int32 at = 0; at < length;) {
    // A chunk is what is left of a run of equal character attributes, cut at the end of the text.
    // Without a run strand the rest of the story is one chunk.
    const int32 end = std::min(length, runs ? runs->GetRunStart(at) + runs->GetRunLength(at) : length);
    const int32 chunk = end - at;
    const int32 start = at;
    // Moves on before any of the tests below, so a continue cannot repeat the same index; the
    // chunk's own position is kept in start.
    at = std::max(at + 1, end);
    if (chunk <= 0) continue;
    // Just chunks of a single character are looked at. A lone character 0x04 is skipped because it
    // sets no text of its own, a lone tab goes on, and a failed copy counts as character 0 and is
    // skipped.
    if (chunk == 1) {
      WideString one;
      scanner->CopyText(start, 1, &one);
      const char16_t c = one.CharCount() ? one.Units()[0] : 0;
      if (c < 32 && c != kTab && c != kForcedLineBreak && c != kParagraphEnd) continue;
    }
    InterfacePtr<IQRUnknown> attributes(scanner->QueryAttributeSetAt(start, 0));
    if (!attributes) continue;
    InterfacePtr<IRubyAttributes> ruby(attributes.get(), kRubyAttributesIID);
    InterfacePtr<IKentenAttributes> kenten(attributes.get(), kKentenAttributesIID);
    InterfacePtr<IFontReference> reference(attributes.get(), kFontReferenceIID);
    ChunkFonts fonts;
    if (ruby && ruby->HasRuby()) {
      fonts.hasRuby = true;
      fonts.rubyFamily = ruby->GetFontFamilyUID();
      ruby->GetFontStyle(&fonts.rubyStyle);
    }
    if (kenten) {
      fonts.kentenKind = kenten->GetKind();
      fonts.kentenFamily = kenten->GetFontFamilyUID();
      kenten->GetFontStyle(&fonts.kentenStyle);
    }
    if (reference) {
      fonts.referenceKind = reference->GetKind();
      fonts.first = reference->GetFontUID(), fonts.firstStyle = reference->GetStyleName();
      fonts.second = reference->GetSecondFontUID(), fonts.secondStyle = reference->GetSecondStyleName();
    }
    // A chunk that asks for the fonts of the one before adds nothing.
    if (!first && fonts == previous) continue;
    first = false;
    previous = fonts;

    // Looked up after the comparison, so chunks that repeat the fonts before them do not pay for
    // it. The place stored is that of the first chunk of such a row.
    const UID firstUse = FirstUseOfTextIndex(model, start);
    QRString runStyle = fonts.firstStyle;
    InterfacePtr<IQRFont> runFont = ResolveFontOfFamily(fonts.first, &runStyle);
    // Records a family under its own name for the style. When no face is found, the run's font
    // stands in, so the record is still made.
    auto record = [&](UID family, QRString style) {
      InterfacePtr<IQRFont> font = ResolveFontOfFamily(family, &style);
      fData.AddFontRecord(family, style, font ? font.get() : runFont.get(), firstUse);
    };
    if (fonts.hasRuby) record(fonts.rubyFamily, fonts.rubyStyle);
    if (fonts.kentenKind == IKentenAttributes::kCustomCharacter) record(fonts.kentenFamily, fonts.kentenStyle);
    // With a fallback both fonts of the reference are recorded, with a replacement just the
    // second; the first is then recorded below for all kinds.
    if (fonts.referenceKind == fontnum::kFontReferenceWithFallback) {
      record(fonts.first, fonts.firstStyle);
      record(fonts.second, fonts.secondStyle);
    } else if (fonts.referenceKind == fontnum::kFontReferenceReplaced) {
      record(fonts.second, fonts.secondStyle);
    }
    // Uses the style name as the reference gives it; runStyle, a copy, took the change made by the
    // lookup. The lambda above instead passes on the family's own name.
    fData.AddFontRecord(fonts.first, fonts.firstStyle, runFont, firstUse);
  }
}

}  // namespace package
