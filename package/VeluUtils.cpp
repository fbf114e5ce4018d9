// The package utilities on the utilities boss: a book's documents, a document's plug-in names,
// relinking, and the item tests the inventory filters with.
#include <memory>

#include "host/ErrorCode.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocLinkManager.h"
#include "host/IDocument.h"
#include "host/ILink.h"
#include "host/IMasterSpreadList.h"
#include "host/IOwnerUtils.h"
#include "host/IPlugInDataList.h"
#include "host/IRelatedObjects.h"
#include "host/ISpellingUtils.h"
#include "host/ISpreadLayer.h"
#include "host/ISpreadList.h"
#include "host/ITextModel.h"
#include "host/IMasterSpread.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Answers questions about documents, books, links and page items for the package code, mostly by
// turning a UID into an interface on its boss and asking that. Two helpers carry the work: one
// instantiates a UID in a database, the other queries the utilities boss, and both can give nil,
// which the methods test before use. The class keeps no state of its own. A missing object ends in
// a default answer rather than an error code, and that default differs from one method to another.
template <class I>
InterfacePtr<I> Instantiate(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid()) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
}
template <class I>
InterfacePtr<I> Utils() {
  return InterfacePtr<I>(UtilsBoss::QueryUtils<I>());
}

// A linear search by UID; a nil list counts as holding nothing.
bool IsMasterSpreadIn(IMasterSpreadList* masters, UID uid) {
  if (!masters) return false;
  for (int32 i = 0; i < masters->GetMasterSpreadCount(); ++i)
    if (masters->GetNthMasterSpreadUID(i) == uid) return true;
  return false;
}

class VeluUtils : public PackageUnknown<IVeluUtils> {
 public:
  using PackageUnknown::PackageUnknown;

  // Hands the caller a new list of the entries whose file can be read, and answers its length. On
  // entry *out must be nil or a list made with new, because it is deleted here.
  int32 GetBookContentList(IQRUnknown* book, UIDList** out) override {
    InterfacePtr<IBookContentMgr> content(book, kBookContentMgrIID);
    IDataBase* db = ::GetDataBase(book);
    // This 0 leaves *out as it was, unlike the 0 for a book with no usable entries, which comes
    // with a new empty list.
    if (!content || !db || !out) return 0;
    auto kept = std::make_unique<UIDList>(db);
    for (int32 i = 0; i < content->GetEntryCount(); ++i) {
      const UID entry = content->GetEntryUID(i);
      InterfacePtr<IBookContentEntry> e = Instantiate<IBookContentEntry>(db, entry);
      QLFile file;
      if (e && e->GetEntryFile(&file)) kept->Append(entry);
    }
    // The old list goes only once the new one is complete.
    delete *out;
    *out = kept.release();
    return (*out)->Length();
  }

  QRString& GetPlugInNamesText(QRString* out, IDocument* document) override {
    InterfacePtr<IPlugInDataList> list(document, kPlugInDataListIID);
    std::vector<QRString> names;
    if (IPlugInInfo* info = list ? list->GetPlugInInfo() : nullptr) {
      PluginID id = list->GetFirstPlugIn();
      // Stops at the count or at the first invalid ID, whichever comes first, so a chain shorter
      // than the count ends the walk cleanly.
      for (int32 i = 0; i < list->GetPlugInCount() && id.IsValid(); ++i, id = list->GetNextPlugIn(id)) {
        PlugInRecord record;
        if (info->GetRecord(id, &record) && !record.name.IsEmpty()) names.push_back(record.name);
      }
    }
    QRString text(std::string_view(""));
    // Names A and B give "A; B.", a single name gives "A.", and no names leave the text empty,
    // without a full stop.
    for (size_t i = 0; i < names.size(); ++i) {
      text.Append(names[i]);
      text.Append(std::string_view(i + 1 < names.size() ? "; " : "."));
    }
    *out = text;
    return *out;
  }

  bool16 UpdateLinks(const UIDList& links) override {
    IDataBase* db = links.GetDataBase();
    InterfacePtr<IDocLinkManager> manager = db ? Instantiate<IDocLinkManager>(db, db->GetRootUID()) : nullptr;
    if (!manager) return kFalse;
    // The list comes in const, so the manager works on a local copy.
    UIDList copy = links;
    return manager->UpdateLinkUIDs(copy, 0, 1, 0, 0) == kSuccess ? kTrue : kFalse;
  }

  bool16 RelinkToResolvedFile(const UIDRef& link) override {
    URI uri;
    return package::ResolveLinkURI(link, &uri) ? RelinkLink(link, uri) : kFalse;
  }

  // The manager sits on the root boss of the link's database. It is given the UID of the link's
  // resource, not that of the link itself.
  bool16 RelinkLink(const UIDRef& link, const URI& uri) override {
    IDataBase* db = link.GetDataBase();
    InterfacePtr<ILink> l = Instantiate<ILink>(db, link.GetUID());
    InterfacePtr<IDocLinkManager> manager = db ? Instantiate<IDocLinkManager>(db, db->GetRootUID()) : nullptr;
    if (!l || !manager) return kFalse;
    return manager->RelinkResource(l->GetResourceUID(), uri) == kSuccess ? kTrue : kFalse;
  }

  // True for items on a document page or a master page, false for those on the pasteboard of
  // either kind of spread. The UID found for the item may be a page or a spread, so the cases are
  // told apart one by one.
  bool16 IsItemOnPage(UID item, IDocument* document) override {
    if (!item.IsValid() || !document) return kFalse;
    IDataBase* db = document->GetDocDataBase();
    UID page;
    package::GetItemPageUID(&page, db, item);
    if (!page.IsValid()) return kFalse;
    if (package::IsPageOfDocument(document, page)) return kTrue;
    // An item on the pasteboard answers its spread.
    InterfacePtr<ISpreadList> spreads(document, kSpreadListIID);
    if (spreads && spreads->GetSpreadIndex(page) >= 0) return kFalse;
    InterfacePtr<IMasterSpreadList> masters(document, kMasterSpreadListIID);
    if (IsMasterSpreadIn(masters, page)) return kFalse;
    // A master page lies on a master spread.
    InterfacePtr<IRelatedObjects> related = Instantiate<IRelatedObjects>(db, page);
    InterfacePtr<IMasterSpread> onMaster(
        related ? static_cast<IMasterSpread*>(related->QueryParent(kMasterSpreadIID)) : nullptr);
    return onMaster ? kTrue : kFalse;
  }

  // True when the item is anchored in text and the host's test of that text index answers 0. An
  // item with no anchor or no text model answers false.
  bool16 TestItemTextPosition(UID item, IDocument* document) override {
    if (!item.IsValid() || !document) return kFalse;
    IDataBase* db = document->GetDocDataBase();
    InterfacePtr<IRelatedObjects> related = Instantiate<IRelatedObjects>(db, item);
    InterfacePtr<IAnchoredItemPosition> anchor(related.get(), kAnchoredItemPositionIID);
    InterfacePtr<ITextModel> model(anchor ? anchor->QueryTextModel() : nullptr);
    InterfacePtr<ISpellingUtils> spelling = Utils<ISpellingUtils>();
    // A model can only have come from an anchor, so this test also covers the use of the anchor
    // below.
    if (!model || !spelling) return kFalse;
    // The host answers non-zero for text shown on no page; an item anchored there does not count.
    return spelling->TestTextPosition(model, anchor->GetTextIndex(), 0, 1) == 0 ? kTrue : kFalse;
  }

  // Answers true whenever the flag is off or no owner or layer can be found, so an item is
  // filtered out only on the evidence of its layer.
  bool16 IsItemOnVisibleLayer(IDataBase* db, UID item) override {
    if (!db || !package::HiddenLayersFlag()) return kTrue;
    InterfacePtr<IOwnerUtils> owners = Utils<IOwnerUtils>();
    const UID owner = owners ? owners->GetOwnerUID(db, item) : kInvalidUID;
    if (!owner.IsValid()) return kTrue;
    InterfacePtr<IRelatedObjects> related = Instantiate<IRelatedObjects>(db, owner);
    InterfacePtr<ILayerUtils> layers = Utils<ILayerUtils>();
    const UID layer = layers && related ? layers->GetLayerUID(related) : kInvalidUID;
    if (!layer.IsValid()) {
      // Having no layer is an accepted outcome here, so the global error code is reset and later
      // code does not take it for a failure.
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      return kTrue;
    }
    InterfacePtr<ISpreadLayer> tests = Instantiate<ISpreadLayer>(db, layer);
    // Both layer tests must hold; a valid layer UID without this interface answers false.
    return tests && tests->LayerTestB() && tests->LayerTestC() ? kTrue : kFalse;
  }
};

const preflight::FactoryRecord<VeluUtils> gVeluUtilsRecord{kVeluUtilsImpl};

}  // namespace
