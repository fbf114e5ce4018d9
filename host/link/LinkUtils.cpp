// Link questions asked of the utilities boss: an item's link, embedded content, files of links and
// URIs, whether a link is packaged, and whether it points at a Quillane document.
#include "host/IDataBase.h"
#include "host/ILinkCopyCheck.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "kernel/Kernel.h"
#include "link/Link.h"
#include "link/LinkFile.h"
#include "link/LinkIDs.h"
#include "link/LinkModel.h"

namespace hostlink {

namespace {

constexpr const char* kDocumentFileType = "Quillane Document";

// Goes through the index behind FindItemLink rather than walking the links. A null ref, or an item
// that no top-level link names, gives nullptr, which ResourceOf and FileOfLink accept.
InterfacePtr<ILink> FirstLinkOfItem(const UIDRef& item) {
  IDataBase* db = item.GetDataBase();
  if (item.IsNull()) return nullptr;
  const UID link = FindItemLink(db, item.GetUID());
  return link.IsValid() ? QueryLink(db, link) : nullptr;
}

// Looks the resource up in the link's own database, since a resource UID means something only
// there. Passing null through lets callers chain this onto a failed link lookup without a test of
// their own.
InterfacePtr<ILinkResource> ResourceOf(const ILink* link) {
  if (!link) return nullptr;
  return QueryResource(GetDataBase(link), link->GetResourceUID());
}

class LinkUtils final : public CQRUnknown<ILinkUtils> {
 public:
  explicit LinkUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  // Without a link the result still carries the item's database, paired with kInvalidUID, so
  // callers must test the UID and not the database.
  UIDRef FindLink(const UIDRef& item) const override {
    InterfacePtr<ILink> link = FirstLinkOfItem(item);
    return UIDRef(item.GetDataBase(), link ? ::GetUID(link.get()) : kInvalidUID);
  }

  bool16 IsEmbedded(const UIDRef& item) const override {
    // The temporary link pointer lives until the end of this full expression, so the raw pointer
    // from get() stays valid while ResourceOf uses it.
    InterfacePtr<ILinkResource> res = ResourceOf(FirstLinkOfItem(item).get());
    return res && res->GetAccessKind() == ILinkResource::kEmbeddedAccess ? kTrue : kFalse;
  }

  // An item without a link reaches FileOfLink as null and gives kFalse.
  bool16 GetLinkedFile(const UIDRef& item, QLFile* out) const override {
    return FileOfLink(FirstLinkOfItem(item).get(), out);
  }

  // `out` may be null when the caller only asks whether the URI names a file; on kFalse it is left
  // untouched.
  bool16 FileOfURI(const URI& uri, QLFile* out) const override {
    std::optional<std::filesystem::path> file = uri.ToFile();
    if (!file) return kFalse;
    if (out) *out = QLFile(*file);
    return kTrue;
  }

  bool16 FileOfLink(const ILink* link, QLFile* out) const override {
    InterfacePtr<ILinkResource> res = ResourceOf(link);
    return res ? res->GetFile(out) : kFalse;
  }

  // Takes the ref of the link itself, unlike IsEmbedded and GetLinkedFile, which take the item and
  // find its link first.
  bool16 IsURLLink(const UIDRef& linkRef) const override {
    InterfacePtr<ILink> link = QueryLink(linkRef.GetDataBase(), linkRef.GetUID());
    InterfacePtr<ILinkResource> res = ResourceOf(link.get());
    return res && res->GetAccessKind() == ILinkResource::kURLAccess ? kTrue : kFalse;
  }
};

class LinkCopyCheck final : public CQRUnknown<ILinkCopyCheck> {
 public:
  explicit LinkCopyCheck(IQRBoss* boss) : CQRUnknown(boss) {}

  // Answers 1 for a file link whose resource is in the kAvailable state. URL and embedded links,
  // file links in another state and refs without a resource all give 0.
  uint8 IsLinkToCopy(const UIDRef& linkRef) const override {
    InterfacePtr<ILink> link = QueryLink(linkRef.GetDataBase(), linkRef.GetUID());
    InterfacePtr<ILinkResource> res = ResourceOf(link.get());
    if (!res || res->GetAccessKind() != ILinkResource::kFileAccess) return 0;
    return res->GetState() == ILinkResource::kAvailable ? 1 : 0;
  }
};

class LinkResourceUtils final : public CQRUnknown<ILinkResourceUtils> {
 public:
  explicit LinkResourceUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  bool16 IsDocumentLink(const ILink* link) const override { return IsDocument(ResourceOf(link).get()); }

  // Accepts the ref of a link or of a link resource. The class stored in the database decides: a
  // kLinkBoss goes through its resource, anything else is queried as a resource directly.
  bool16 IsDocumentResource(const UIDRef& ref) const override {
    IDataBase* db = ref.GetDataBase();
    if (ref.IsNull()) return kFalse;
    if (db->GetClass(ref.GetUID()) == kLinkBoss) {
      InterfacePtr<ILink> link = QueryLink(db, ref.GetUID());
      return IsDocumentLink(link.get());
    }
    InterfacePtr<ILinkResource> res = QueryResource(db, ref.GetUID());
    return IsDocument(res.get());
  }

 private:
  static bool16 IsDocument(const ILinkResource* res) {
    // Embedded content is ruled out before its type is looked at, so it gives kFalse even if its
    // recorded type is a document. File and URL links both go on to the type test.
    if (!res || res->GetAccessKind() == ILinkResource::kEmbeddedAccess) return kFalse;
    return res->GetFileType().GetUTF8String() == kDocumentFileType ? kTrue : kFalse;
  }
};

}  // namespace

// The three classes sit in the unnamed namespace, so other files reach them through the
// implementation IDs registered here.
void AddLinkUtilsImplementations(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<LinkUtils>(kLinkUtilsImpl, "kLinkUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<LinkCopyCheck>(kLinkCopyCheckImpl, "kLinkCopyCheckImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<LinkResourceUtils>(
      kLinkResourceUtilsImpl, "kLinkResourceUtilsImpl"));
}

}  // namespace hostlink
