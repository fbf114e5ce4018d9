// The visit information the process makes on the stack for one rule's visit of one object.
#pragma once

#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "rules/IPreflightVisitInfo.h"

class IPreflightResultRecordTable;

class PreflightVisitInfo final : public IPreflightVisitInfo {
 public:
  // `node` is the visited object's node in the process database; one reference of `options` is held.
  PreflightVisitInfo(const PreflightObjectID& object, uint32 node, IPreflightOptions* options);
  ~PreflightVisitInfo();
  PreflightVisitInfo(const PreflightVisitInfo&) = delete;
  PreflightVisitInfo& operator=(const PreflightVisitInfo&) = delete;

  IPreflightOptions* QueryProcessOptions() const override;
  const PreflightObjectID* GetObjectID() const override { return &fObject; }
  IPreflightObject* QueryObject() override;
  IPreflightResultRecord* CreateResultRecord() override;

  // The records the visit created, with a reference for the caller; nil when it created none.
  IPreflightResultRecordTable* QueryRecordTable() const;

 private:
  PreflightObjectID fObject;
  uint32 fNode;
  InterfacePtr<IPreflightOptions> fOptions;
  IPreflightObject* fVisited = nullptr;  // one reference, once looked up
  bool fLookedUp = false;
  InterfacePtr<IPreflightResultRecordTable> fTable;
};
