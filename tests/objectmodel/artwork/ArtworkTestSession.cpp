// The artwork model's test session.
#include "ArtworkTestSession.h"

#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "host/HostIDs.h"
#include "host/ISpreadList.h"
#include "host/Session.h"
#include "host/StringTable.h"
#include "objectmodel/artwork/IPreflightArtworkNodeInfo.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace artworktest {
namespace {

// Brings up a host session with the plug-in's bosses, opens documents in it, and turns spreads
// into artwork trees that tests can compare as text. The constructor is a chain of steps that
// stops at the first failure and leaves the reason in fProblem, so problem() must be empty before
// Service() is used. SpreadID builds on DocumentNumber, which asks the preflight manager, and its
// result is what ExpandSpread hands to the service.
InterfacePtr<IPreflightManager> Manager() {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  return InterfacePtr<IPreflightManager>(hub ? hub->QueryPreflightManager() : nullptr);
}

}  // namespace

ArtworkTestSession::ArtworkTestSession() {
  if (!fSession.status().ok()) {
    fProblem = fSession.status().message;
    return;
  }
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  for (const char* file : {"native-objectmodel.json", "engine-managers.json", "artwork-drawing.json",
                           "artwork-objectmodel.json"}) {
    hostkernel::DefinitionSet set;
    hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(
        std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / file, &set);
    // A failed read skips the apply, so the check below reports whichever step failed first.
    if (s.ok()) s = hostkernel::ApplyDefinitions(std::move(set));
    if (!s.ok()) {
      fProblem = s.message;
      return;
    }
  }
  std::string error;
  if (StringTable::LoadFolder(std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error,
                              "en") != kSuccess) {
    fProblem = error;
    return;
  }
  hostkernel::DefinitionSet registry;
  registry.source = "artwork object model tests";
  // Adds the object-model interface to the session boss, which the QueryInterface on the session
  // further down relies on. It must come before FinishStartup; fSession was created with
  // kLeaveOpen so that definitions can still be applied here.
  registry.addIns.push_back({kSessionBoss, {{kPreflightObjectModelIID, kPreflightObjectModelImpl}}});
  if (hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(registry)); !s.ok()) {
    fProblem = s.message;
    return;
  }
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) {
    fProblem = s.message;
    return;
  }
  ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup());
  fModel.reset(static_cast<IPreflightObjectModel*>(
      GetExecutionContextSession()->QueryInterface(kPreflightObjectModelIID)));
  if (!fModel) {
    fProblem = "the session has no object-model registry";
    return;
  }
  fModel->Startup();
  fService.reset(static_cast<IPreflightObjectModelService*>(
      CreateObject(kPreflightQGMObjectModelServiceBoss, kPreflightObjectModelServiceIID)));
  if (!fService) fProblem = "the artwork service boss could not be made";
}

// Documents and the service are let go before the model shuts down. fModel is null when the
// constructor stopped early. fSession is the first member declared, so it is destroyed last, after
// this body has run.
ArtworkTestSession::~ArtworkTestSession() {
  fDocuments.clear();
  fService.reset();
  if (fModel) fModel->Shutdown();
  fModel.reset();
  hostdoc::CloseAllDocuments();
  ZIBTesting::Reset();
}

IDocument* ArtworkTestSession::Open(const std::string& path) {
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path), hostdoc::OpenMode::kNormal, &raw);
  if (!st.ok()) {
    fProblem = st.message;
    return nullptr;
  }
  fDocuments.emplace_back(raw);
  // The number is dropped; the call makes the manager meet documents in the order they were
  // opened.
  DocumentNumber(raw);
  return raw;
}

void ArtworkTestSession::Close(IDocument* document) {
  for (auto it = fDocuments.begin(); it != fDocuments.end(); ++it) {
    if (it->get() != document) continue;
    hostdoc::CloseDocument(document);
    // Erasing invalidates the iterator, so the loop must end here. A document not in the list is
    // ignored.
    fDocuments.erase(it);
    return;
  }
}

// Answers 0 when there is no manager or the document is null.
uint32 ArtworkTestSession::DocumentNumber(IDocument* document) const {
  InterfacePtr<IPreflightManager> manager = Manager();
  return manager && document ? manager->GetDocumentID(document->GetDocDataBase()) : 0;
}

PreflightObjectID ArtworkTestSession::SpreadID(IDocument* document, int32 index) const {
  IDataBase* db = document->GetDocDataBase();
  InterfacePtr<ISpreadList> spreads(
      static_cast<ISpreadList*>(db->Instantiate(db->GetRootUID(), kSpreadListIID)));
  // With two spreads, index 2 gives a default identifier.
  if (!spreads || index >= spreads->GetSpreadCount()) return PreflightObjectID();
  return objectinstance::MakeUIDObjectID(kOTSpread, DocumentNumber(document),
                                         spreads->GetNthSpreadUID(index));
}

InterfacePtr<IPreflightOptions> ArtworkTestSession::NewOptions() const {
  return InterfacePtr<IPreflightOptions>(CreateObject2<IPreflightOptions>(kPreflightOptionsBoss));
}

std::string Shape(const artwork::ArtworkTree& tree, uint32 index) {
  static const char kLetters[] = "?RGMSTOB";
  const artwork::RecordKind kind = tree.GetKind(index);
  // The kind's numeric value picks the letter, so kLetters must keep the order of RecordKind.
  std::string s(1, kLetters[uint32(kind)]);
  if (kind == artwork::RecordKind::kShapeContext) {
    const ClassID sub = tree.GetShapeSubpart(index);
    if (sub == kSubpartFill) s += ":f";
    if (sub == kSubpartStroke) s += ":s";
    if (sub == kSubpartGraphicProxy) s += ":p";
  }
  const uint32 first = tree.GetFirstChild(index);
  // Index 0 means no record, so a childless record is its bare letter, while an empty root still
  // prints "R[]". A fill context holding two marks prints "S:f[M M]".
  if (first == 0 && kind != artwork::RecordKind::kRoot) return s;
  s += "[";
  for (uint32 c = first; c != 0; c = tree.GetNextSibling(c)) {
    if (c != first) s += " ";
    s += Shape(tree, c);
  }
  return s + "]";
}

artwork::ArtworkTreeNode NodeOfObject(IPreflightObjectModelService* service, const PreflightObjectID& id) {
  InterfacePtr<IPreflightObject> object(service->CreatePreflightObject(id));
  InterfacePtr<IPreflightArtworkNodeInfo> info(object.get(), kPreflightArtworkNodeInfoIID);
  return info ? info->GetTreeNode() : artwork::ArtworkTreeNode{};
}

PreflightObjectID ExpandSpread(IPreflightObjectModelService* service, RecordingHelper& helper,
                               const PreflightObjectID& spread) {
  helper.SetCurrent(spread);
  // The helper keeps children from earlier expansions. If it held 3 and now holds 4, children[3]
  // is answered; if nothing was added, an old child must not be returned.
  const size_t before = helper.children.size();
  service->IterateChildren(&helper);
  return helper.children.size() > before ? helper.children.back() : PreflightObjectID();
}

}  // namespace artworktest
