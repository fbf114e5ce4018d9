// The artwork object-model service: spreads expand into the tree of their recorded drawing, drawn
// only when some rule of the process visits artwork; groups and contexts expand into their records.
// Trees are kept per spread under indexes that are never reused, so identifiers of a dropped tree
// stay invalid.
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "host/FileReader.h"
#include "host/IDocument.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/SpreadArtworkDrawing.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using artwork::ArtworkTreeRef;
using artwork::RecordKind;

// The class of the service's provider boss, as the session's services list it.
constexpr ClassID kServiceProviderBoss{80661};

constexpr uint32 kRetryMilliseconds = 1000;
// Failed drawings (not interruptions) of one spread before it is left without artwork.
constexpr uint32 kMaxDrawFailures = 3;

bool IsArtworkType(ClassID type) {
  return type == kOTArtworkMark || type == kOTArtworkGroup || type == kOTArtworkContext;
}

ClassID BossOfType(ClassID type) {
  if (type == kOTArtworkMark) return kPreflightArtworkMarkObjectBoss;
  if (type == kOTArtworkGroup) return kPreflightArtworkGroupObjectBoss;
  return kPreflightArtworkContextObjectBoss;
}

ClassID TypeOfKind(RecordKind kind) {
  switch (kind) {
    case RecordKind::kGroup:
      return kOTArtworkGroup;
    case RecordKind::kMark:
      return kOTArtworkMark;
    case RecordKind::kShapeContext:
    case RecordKind::kTextRunContext:
    case RecordKind::kOPIContext:
    case RecordKind::kTableContext:
      return kOTArtworkContext;
    default:
      return kInvalidClass;
  }
}

class PreflightQGMObjectModelService;

// The session's artwork object-model service as its registry answered it last. The registry keeps
// its providers for the session, so the answer holds until the service goes (it forgets itself
// then) or another session runs.
struct FoundService {
  std::mutex mutex;
  const ISession* session = nullptr;
  const PreflightQGMObjectModelService* service = nullptr;
};
FoundService& Found() {
  static FoundService found;
  return found;
}

class PreflightQGMObjectModelService : public CQRUnknown<IPreflightObjectModelService> {
 public:
  using CQRUnknown::CQRUnknown;
  ~PreflightQGMObjectModelService() {
    FoundService& found = Found();
    std::lock_guard lock(found.mutex);
    if (found.service == this) {
      found.service = nullptr;
      found.session = nullptr;
    }
  }

  void GetObjectTypes(std::vector<ClassID>* out) const override {
    if (out) *out = {kOTArtworkMark, kOTArtworkGroup, kOTArtworkContext};
  }

  bool IsObjectValid(const PreflightObjectID& object) const override { return TreeOf(object) != nullptr; }

  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override {
    const std::optional<objectinstance::ArtworkBlock> block = objectinstance::ReadArtwork(object);
    ArtworkTreeRef tree = TreeRefOf(object);
    if (!block || !tree) return nullptr;
    // Every rule that visits a node asks for its object in turn: the last one made is handed out
    // again, so that what its infos read (path, paints, colour spaces, glyphs) is read once a node
    // rather than once a rule. Tree indexes are never reused and trees never change, so the same
    // identifier with its tree still kept is the same node.
    if (fLast && fLastID == object) {
      fLast->AddRef();
      return fLast.get();
    }
    IPreflightObject* created =
        artwork::CreateArtworkObjectOfClass(BossOfType(object.GetClassID()), {tree, block->node});
    if (created) created->SetObjectID(object);
    fLast = InterfacePtr<IPreflightObject>::Share(created);
    fLastID = object;
    return created;
  }

  // From the node's record, as the object's OPI-context interface would answer; nothing when the
  // identifier names no node of a kept tree.
  std::optional<bool> IsOPIContextNode(const PreflightObjectID& object) const {
    const std::optional<objectinstance::ArtworkBlock> block = objectinstance::ReadArtwork(object);
    const artwork::ArtworkTree* tree = TreeOf(object);
    if (!block || !tree) return std::nullopt;
    return tree->IsOPIContext(block->node);
  }

  void GetObjectTypeName(WideString* out, ClassID type) const override {
    if (!out) return;
    *out = WideString();
    if (type == kOTArtworkMark) *out = WideString("OTArtworkMark");
    if (type == kOTArtworkGroup) *out = WideString("OTArtworkGroup");
    if (type == kOTArtworkContext) *out = WideString("OTArtworkContext");
  }

  void GetHierarchyTypes(std::vector<ClassID>* out) const override {
    if (out) *out = {kOTSpread, kOTArtworkGroup, kOTArtworkContext};
  }
  void GetChildTypes(std::vector<ClassID>* out, ClassID type) const override {
    if (!out) return;
    out->clear();
    if (type == kOTSpread) *out = {kOTArtworkGroup};
    if (type == kOTArtworkGroup || type == kOTArtworkContext)
      *out = {kOTArtworkGroup, kOTArtworkMark, kOTArtworkContext};
  }
  void GetParentTypes(std::vector<ClassID>* out, ClassID) const override {
    if (out) out->clear();
  }
  void GetVisitTypes(std::vector<ClassID>* out) const override { GetHierarchyTypes(out); }
  void GetVisitChildTypes(std::vector<ClassID>* out, ClassID type) const override {
    GetChildTypes(out, type);
  }

  void IterateChildren(IPreflightExpansionHelper* helper) override {
    const PreflightObjectID* current = helper ? helper->GetCurrentObjectID() : nullptr;
    if (!current) return;
    const ClassID type = current->GetClassID();
    if (type == kOTSpread) {
      ExpandSpread(helper, *current);
      return;
    }
    if (type != kOTArtworkGroup && type != kOTArtworkContext) return;
    const std::optional<objectinstance::ArtworkBlock> block = objectinstance::ReadArtwork(*current);
    ArtworkTreeRef tree = TreeRefOf(*current);
    if (!block || !tree) return;
    for (uint32 child = tree->GetFirstChild(block->node); child != 0; child = tree->GetNextSibling(child)) {
      const ClassID childType = TypeOfKind(tree->GetKind(child));
      if (childType == kInvalidClass) continue;
      helper->AddChild(
          objectinstance::MakeArtworkObjectID(childType, current->GetDocumentID(), {block->tree, child}),
          false);
    }
  }

  void HandleDocumentClosed(IDocument* document) override {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
    if (!manager || !document) return;
    const uint32 number = manager->GetDocumentIDOf(document);
    if (number == 0) return;
    for (auto it = fSpreads.begin(); it != fSpreads.end();) {
      if (it->first.GetDocumentID() != number) {
        ++it;
        continue;
      }
      DropTree(it->second);
      it = fSpreads.erase(it);
    }
    for (auto it = fFailures.begin(); it != fFailures.end();)
      it = it->first.GetDocumentID() == number ? fFailures.erase(it) : std::next(it);
  }

  void InvalidateObject(const PreflightObjectID& object) override {
    if (object.GetClassID() != kOTSpread) return;
    Forget(object);
    // An edit may have mended what made the drawings fail: the spread is tried afresh.
    fFailures.erase(object);
  }

  void GetObjectDescription(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    *out = QRString();
    if (IsArtworkType(object.GetClassID())) out->SetKey("kPreflightOD_Artwork");
  }
  void GetObjectIDString(QRString* out, const PreflightObjectID&) const override {
    if (out) *out = QRString();
  }
  bool CanShowObject(const PreflightObjectID&) const override { return false; }
  bool ShowObject(const PreflightObjectID&) const override { return false; }
  void GetObjectPageString(QRString* out, const PreflightObjectID&) const override {
    if (out) *out = QRString();
  }
  void GetSubpartName(QRString* out, ClassID subpart) const override {
    if (!out) return;
    *out = QRString();
    if (subpart == kSubpartContentMark) out->SetKey("kSubpartContentMark");
  }

 private:
  void ExpandSpread(IPreflightExpansionHelper* helper, const PreflightObjectID& spread) {
    // No drawing at all unless some rule of the process visits artwork.
    if (!helper->IsClassWanted(kOTArtworkGroup)) return;
    Forget(spread);
    InterfacePtr<IPreflightOptions> options(helper->QueryProcessOptions());
    artwork::SpreadDrawing drawing = artwork::DrawSpreadArtwork(spread, options.get());
    if (!helper->HasNode(spread)) return;
    if (drawing.tree) {
      fFailures.erase(spread);
      const uint32 index = fNextTree++;
      const uint32 root = drawing.tree->GetRootIndex();
      fSpreads[spread] = index;
      fTrees[index] = std::move(drawing.tree);
      helper->AddChild(
          objectinstance::MakeArtworkObjectID(kOTArtworkGroup, spread.GetDocumentID(), {index, root}), false);
      return;
    }
    // An interruption is the user at work: retried without limit. A drawing that fails fails again
    // the same way; after a few the spread is left without artwork rather than drawn every second
    // for as long as the document is open.
    if (drawing.outcome != artwork::DrawOutcome::kInterrupted && ++fFailures[spread] >= kMaxDrawFailures) {
      std::fprintf(stderr, "preflight: spread %u of document %u has no artwork: %s (%u failed drawings)\n",
                   objectinstance::ReadUID(spread).Get(), spread.GetDocumentID(),
                   FileReader::EscapeForDisplay(drawing.failure).c_str(), kMaxDrawFailures);
      return;
    }
    helper->Postpone(this, kRetryMilliseconds);
  }

  void Forget(const PreflightObjectID& spread) {
    auto it = fSpreads.find(spread);
    if (it == fSpreads.end()) return;
    DropTree(it->second);
    fSpreads.erase(it);
  }

  // The last object made goes with its tree, which it keeps.
  void DropTree(uint32 index) {
    if (fLast) {
      const std::optional<objectinstance::ArtworkBlock> last = objectinstance::ReadArtwork(fLastID);
      if (!last || last->tree == index) {
        fLast = InterfacePtr<IPreflightObject>();
        fLastID = PreflightObjectID();
      }
    }
    fTrees.erase(index);
  }

  ArtworkTreeRef TreeRefOf(const PreflightObjectID& object) const {
    if (!IsArtworkType(object.GetClassID())) return {};
    const std::optional<objectinstance::ArtworkBlock> block = objectinstance::ReadArtwork(object);
    if (!block) return {};
    auto it = fTrees.find(block->tree);
    return it == fTrees.end() ? ArtworkTreeRef() : it->second;
  }
  const artwork::ArtworkTree* TreeOf(const PreflightObjectID& object) const {
    return TreeRefOf(object).get();
  }

  uint32 fNextTree = 1;
  std::map<PreflightObjectID, uint32> fSpreads;
  std::map<uint32, ArtworkTreeRef> fTrees;
  std::map<PreflightObjectID, uint32> fFailures;
  mutable InterfacePtr<IPreflightObject> fLast;
  mutable PreflightObjectID fLastID;
};

const preflight::FactoryRecord<PreflightQGMObjectModelService> gServiceRecord{
    kPreflightQGMObjectModelServiceImpl};

}  // namespace

namespace artwork {

std::optional<bool> IsOPIContextNode(const PreflightObjectID& object) {
  if (object.GetClassID() != kOTArtworkContext) return std::nullopt;
  ISession* session = GetExecutionContextSession();
  FoundService& found = Found();
  {
    std::lock_guard lock(found.mutex);
    if (found.service && found.session == session) return found.service->IsOPIContextNode(object);
  }
  InterfacePtr<IServiceRegistry> registry(session, kServiceRegistryIID);
  InterfacePtr<IPreflightObjectModelService> service(
      registry ? static_cast<IPreflightObjectModelService*>(registry->QueryServiceProviderByClassID(
                     kPreflightObjectModelService, kServiceProviderBoss, kPreflightObjectModelServiceIID))
               : nullptr);
  const auto* own = dynamic_cast<const PreflightQGMObjectModelService*>(service.get());
  if (!own) return std::nullopt;
  {
    std::lock_guard lock(found.mutex);
    found.session = session;
    found.service = own;
  }
  return own->IsOPIContextNode(object);
}

}  // namespace artwork
