// How the children that object-model services report become nodes, links and work-list entries.
#include "engine/PreflightExpansionHelper.h"

#include <algorithm>

#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/ProcessDatabase.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/CountdownTimer.h"
#include "plugin/IPreflightUtils.h"

namespace {

// Grows the process database's tree by one node at a time. The pass calls SetCurrentNode, after
// which services report children through AddChild and AddChildSecondary; Add filters them by
// class, finds or makes their nodes and queues new ones, and Link ties them to the current node.
// Before anything is written, CurrentNodeHolds checks that the node still stands for the object it
// was read with. Class lookups are binary searches, so the type lists must stay sorted ascending,
// or wanted classes would be missed.
bool Contains(const std::vector<ClassID>& sorted, ClassID type) {
  return std::binary_search(sorted.begin(), sorted.end(), type);
}

}  // namespace

PreflightExpansionHelper::PreflightExpansionHelper(IPreflightProcess* process, ProcessDatabase* db,
                                                   uint32 expandNow, uint32 pending, uint32 visit,
                                                   const std::vector<ClassID>& expandTypes,
                                                   const std::vector<ClassID>& wantedTypes,
                                                   const std::vector<ClassID>& visitTypes, bool force,
                                                   const bool* stopFlag)
    : fProcess(InterfacePtr<IPreflightProcess>::Share(process)),
      fDB(db),
      fExpandNow(expandNow),
      fPending(pending),
      fVisit(visit),
      fExpandTypes(expandTypes),
      fWantedTypes(wantedTypes),
      fVisitTypes(visitTypes),
      fForce(force),
      fStop(stopFlag) {
  // Without a hub there is no object model, and GetCurrentObjectBoss then returns null for every
  // node.
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (hub) fObjectModel.reset(hub->QueryObjectModel());
}

PreflightExpansionHelper::~PreflightExpansionHelper() {
  if (fCurrentObjectBoss) fCurrentObjectBoss->Release();
}

// Must precede the calls that report children. If the node's object cannot be read, no object is
// current, and adding or postponing under the node does nothing.
void PreflightExpansionHelper::SetCurrentNode(uint32 node) {
  if (fCurrentObjectBoss) fCurrentObjectBoss->Release();
  fCurrentObjectBoss = nullptr;
  fCurrentNode = node;
  fHasCurrentObject = fDB && fDB->ReadObjectNode(node, fCurrentObject) == kSuccess;
  if (fHasCurrentObject) fHeldAtRemovals = fDB->GetRemovalCount();
}

// The caller receives a reference of its own and has to release it; the helper keeps its own.
IPreflightProcess* PreflightExpansionHelper::GetProcess() const {
  return InterfacePtr<IPreflightProcess>(fProcess).forget();
}

IPreflightOptions* PreflightExpansionHelper::QueryProcessOptions() const {
  return fProcess ? fProcess->QueryOptions() : nullptr;
}

const PreflightObjectID* PreflightExpansionHelper::GetCurrentObjectID() const {
  return fHasCurrentObject ? &fCurrentObject : nullptr;
}

// The helper owns the returned object and releases it at the next SetCurrentNode or on
// destruction, so a caller must not release it or keep it beyond that.
IPreflightObject* PreflightExpansionHelper::GetCurrentObjectBoss() {
  if (!fCurrentObjectBoss && fHasCurrentObject && fObjectModel)
    fCurrentObjectBoss = fObjectModel->CreatePreflightObject(fCurrentObject);
  return fCurrentObjectBoss;
}

IDataBase* PreflightExpansionHelper::GetTargetDocument() {
  if (fTargetLookedUp) return fTargetDocument;
  // Returns before the lookup is marked as done, so a call made with no current object does not
  // fix a null answer for later calls.
  if (!fHasCurrentObject) return nullptr;
  fTargetLookedUp = true;
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
  if (manager) fTargetDocument = manager->GetDataBase(fCurrentObject.GetDocumentID(), kFalse);
  return fTargetDocument;
}

bool PreflightExpansionHelper::IsClassWanted(ClassID type) const { return Contains(fWantedTypes, type); }

bool PreflightExpansionHelper::HasNode(const PreflightObjectID& object) const {
  return fDB && fDB->FindObjectNode(object) != 0;
}

uint32 PreflightExpansionHelper::AddChild(const PreflightObjectID& child, bool unlinked) {
  return Add(child, unlinked ? LinkMode::kNone : LinkMode::kPrimary);
}

uint32 PreflightExpansionHelper::AddChildSecondary(const PreflightObjectID& child) {
  return Add(child, LinkMode::kSecondary);
}

bool PreflightExpansionHelper::CurrentNodeHolds() const {
  if (!fDB || !fHasCurrentObject) return false;
  // Asked for every child added: while no node went, the node holds what it held when it was read.
  const uint64 removals = fDB->GetRemovalCount();
  if (removals == fHeldAtRemovals) return true;
  // Some node was removed since the last check, so the id is tested again for its kind and its
  // object. If the node was read at 4 removals and the count is now 6, a passed test stores 6, and
  // further children skip the test until the next removal.
  if (fDB->GetStoredKind(fCurrentNode) != ProcessDatabase::kObjectNode ||
      !fDB->HoldsObject(fCurrentNode, fCurrentObject))
    return false;
  fHeldAtRemovals = removals;
  return true;
}

uint32 PreflightExpansionHelper::Add(const PreflightObjectID& child, LinkMode mode) {
  using namespace ExpansionResult;
  if (!IsClassWanted(child.GetClassID())) return kNotWanted;
  // An invalidation during the service's call may have removed the current node, and its id may
  // already name another node: nothing is added under it, and the next pass expands afresh.
  if (!CurrentNodeHolds()) return kNodeNotCreated;
  // A known object only gets a link. It is not queued again, since the work lists are filled when
  // its node is made.
  if (const uint32 node = fDB->FindObjectNode(child)) {
    // An object reported as its own child would make the tree a cycle.
    if (node == fCurrentNode) return 0;
    return Link(node, mode);
  }
  const uint32 node = fDB->FindOrAddObjectNode(child);
  if (node == 0) return kNodeNotCreated;
  uint32 result = kNodeCreated;
  // The result bits report what really happened: a queue bit is set only if the link was added. A
  // new child in both type sets, added as primary, normally returns created, queued to expand,
  // queued to visit and linked together.
  if (Contains(fExpandTypes, child.GetClassID()) &&
      fDB->AddLink(fExpandNow, node, ProcessDatabase::kListLink))
    result |= kQueuedToExpand;
  if (Contains(fVisitTypes, child.GetClassID()) && fDB->AddLink(fVisit, node, ProcessDatabase::kListLink))
    result |= kQueuedToVisit;
  return result | Link(node, mode);
}

uint32 PreflightExpansionHelper::Link(uint32 child, LinkMode mode) {
  using namespace ExpansionResult;
  switch (mode) {
    case LinkMode::kNone:
      return 0;
    case LinkMode::kSecondary:
      if (fDB->GetFirstInLink(child, ProcessDatabase::kParentLink) ||
          fDB->GetFirstInLink(child, ProcessDatabase::kSecondaryParentLink))
        return 0;
      return fDB->AddLink(fCurrentNode, child, ProcessDatabase::kSecondaryParentLink) ? kLinked : 0;
    case LinkMode::kPrimary:
      break;
  }
  uint32 result = 0;
  uint32 secondary = 0;
  bool present = false;
  for (uint32 link = fDB->GetFirstInLink(child); link; link = fDB->GetNextInLink(link)) {
    const uint32 kind = fDB->GetLinkKind(link);
    // Only a parent link from the current node counts as present. A child linked under another
    // node gets a further parent link here.
    if (kind == ProcessDatabase::kParentLink && fDB->GetLinkSource(link) == fCurrentNode) {
      present = true;
      break;
    }
    if (kind == ProcessDatabase::kSecondaryParentLink) secondary = link;
  }
  if (present)
    result = kAlreadyLinked;
  else if (fDB->AddLink(fCurrentNode, child, ProcessDatabase::kParentLink))
    result = kLinked;
  // The primary parent takes over from a secondary one; the child keeps its parent link, so the
  // cascade leaves it alone.
  if (secondary) {
    fDB->RemoveLink(secondary, ProcessDatabase::Cascade::kYes);
    result |= kSecondaryReplaced;
  }
  return result;
}

void PreflightExpansionHelper::Postpone(const IQRUnknown* serviceBoss, uint32 milliseconds) {
  // A forced pass never waits.
  if (fForce || !serviceBoss || !CurrentNodeHolds()) return;
  // The delay is in milliseconds and the clock in seconds, so 250 makes the entry due 0.25 seconds
  // from now.
  const double due = PreflightClock::NowSeconds() + double(milliseconds) / 1000.0;
  const uint32 entry = fDB->AddTimedNode(::GetClass(serviceBoss), due);
  if (entry == 0) return;
  // The entry hangs under the pending node and points to the node to expand. It holds the
  // service's class rather than a pointer to the service.
  fDB->AddLink(fPending, entry, ProcessDatabase::kParentLink);
  fDB->AddLink(entry, fCurrentNode, ProcessDatabase::kListLink);
}

// Answers two separate questions: the return value says whether the process wants to stop, and the
// optional output whether the current node still holds its object. Without a stop flag it never
// asks to stop.
bool PreflightExpansionHelper::Finish(bool* isLive) {
  if (isLive) *isLive = CurrentNodeHolds();
  return fStop && *fStop;
}
