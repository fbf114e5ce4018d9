// The visit information: the object, its node, the options, the object looked up on demand and the
// record table made with the first record.
#include "rules/PreflightVisitInfo.h"

#include <atomic>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/IPreflightUtils.h"

// Carries one visited object through a rule's visit and gathers the records made there. The object
// is looked up through a NodeObject, either the visit's own or one shared by several visits, and
// that holder keeps one reference until it is destroyed. Records are stamped with the object's
// identifier and node before they enter the table.
PreflightVisitInfo::NodeObject::~NodeObject() {
  if (fVisited) fVisited->Release();
}

IPreflightObject* PreflightVisitInfo::NodeObject::Query() {
  if (!fLookedUp) {
    // Set before the lookup, so a missing hub, model or object is remembered and not sought again.
    fLookedUp = true;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
    if (model) fVisited = model->CreatePreflightObject(fObject);
  }
  if (fVisited) fVisited->AddRef();
  return fVisited;
}

// The copy is filled before fObject points into it, and fOwn binds to *fObject, so fCopy, fObject
// and fOwn must keep this declaration order.
PreflightVisitInfo::PreflightVisitInfo(const PreflightObjectID& object, uint32 node,
                                       IPreflightOptions* options, NodeObject* shared, uint64 pass)
    : fCopy(shared ? std::nullopt : std::optional<PreflightObjectID>(object)),
      fObject(shared ? &shared->GetObjectID() : &*fCopy),
      fNode(node),
      fOptions(InterfacePtr<IPreflightOptions>::Share(options)),
      fShared(shared ? shared : &fOwn),
      fPass(pass != 0 ? pass : NewVisitPass()) {}

// The count starts at 0 and is raised before it is returned, so the first pass is 1 and 0 stays
// free to ask for a new one.
uint64 PreflightVisitInfo::NewVisitPass() {
  static std::atomic<uint64> last{0};
  return ++last;
}

PreflightVisitInfo::~PreflightVisitInfo() = default;

IPreflightOptions* PreflightVisitInfo::QueryProcessOptions() const {
  return InterfacePtr<IPreflightOptions>(fOptions).forget();
}

IPreflightObject* PreflightVisitInfo::QueryObject() { return fShared->Query(); }

IPreflightResultRecord* PreflightVisitInfo::CreateResultRecord() {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils(
      UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
  if (!utils) return nullptr;
  InterfacePtr<IPreflightResultRecord> record(utils->CreateResultRecord());
  if (!record) return nullptr;
  record->SetObjectID(*fObject);
  record->SetObjectNode(fNode);
  if (!fTable) fTable.reset(utils->CreateResultRecordTable());
  if (!fTable) return nullptr;
  fTable->AddRecord(record);
  return record.forget();
}

IPreflightResultRecordTable* PreflightVisitInfo::QueryRecordTable() const {
  return InterfacePtr<IPreflightResultRecordTable>(fTable).forget();
}
