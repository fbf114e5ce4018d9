// The expansion helper of one expansion pass of a process: it takes the children that object-model
// services report for the current node, makes their nodes in the process database, links them under
// the current node, queues them on the work lists and records postponed expansions.
#pragma once

#include <vector>

#include "engine/IPreflightExpansionHelper.h"
#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"

class IPreflightObjectModel;
class IPreflightProcess;
class ProcessDatabase;

class PreflightExpansionHelper final : public IPreflightExpansionHelper {
 public:
  // The type sets are sorted ascending and, like the database and the stop flag, belong to the
  // process and outlive the helper. `force` is set for a pass without an interrupter.
  PreflightExpansionHelper(IPreflightProcess* process, ProcessDatabase* db, uint32 expandNow, uint32 pending,
                           uint32 visit, const std::vector<ClassID>& expandTypes,
                           const std::vector<ClassID>& wantedTypes, const std::vector<ClassID>& visitTypes,
                           bool force, const bool* stopFlag);
  ~PreflightExpansionHelper() override;
  PreflightExpansionHelper(const PreflightExpansionHelper&) = delete;
  PreflightExpansionHelper& operator=(const PreflightExpansionHelper&) = delete;

  // The node the next call into the object model expands; reads its object and drops the cached
  // preflight object.
  void SetCurrentNode(uint32 node);
  uint32 GetCurrentNode() const { return fCurrentNode; }

  IPreflightProcess* GetProcess() const override;
  IPreflightOptions* QueryProcessOptions() const override;
  const PreflightObjectID* GetCurrentObjectID() const override;
  IPreflightObject* GetCurrentObjectBoss() override;
  IDataBase* GetTargetDocument() override;
  bool IsClassWanted(ClassID type) const override;
  bool HasNode(const PreflightObjectID& object) const override;
  uint32 AddChild(const PreflightObjectID& child, bool unlinked) override;
  uint32 AddChildSecondary(const PreflightObjectID& child) override;
  void Postpone(const IQRUnknown* serviceBoss, uint32 milliseconds) override;
  bool Finish(bool* isLive) override;

 private:
  enum class LinkMode { kPrimary, kNone, kSecondary };
  // The current node still lives and still holds the object it held when it became current.
  bool CurrentNodeHolds() const;
  uint32 Add(const PreflightObjectID& child, LinkMode mode);
  uint32 Link(uint32 child, LinkMode mode);

  InterfacePtr<IPreflightProcess> fProcess;
  ProcessDatabase* fDB;
  uint32 fExpandNow;
  uint32 fPending;
  uint32 fVisit;
  const std::vector<ClassID>& fExpandTypes;
  const std::vector<ClassID>& fWantedTypes;
  const std::vector<ClassID>& fVisitTypes;
  bool fForce;
  const bool* fStop;
  InterfacePtr<IPreflightObjectModel> fObjectModel;
  uint32 fCurrentNode = 0;
  PreflightObjectID fCurrentObject;
  bool fHasCurrentObject = false;
  // The database's removal count when the current node was last seen holding its object.
  mutable uint64 fHeldAtRemovals = 0;
  // Made on first request for the current node.
  IPreflightObject* fCurrentObjectBoss = nullptr;
  IDataBase* fTargetDocument = nullptr;
  bool fTargetLookedUp = false;
};
