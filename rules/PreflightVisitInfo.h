// The visit information the process makes on the stack for one rule's visit of one object.
#pragma once

#include <optional>

#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "rules/IPreflightVisitInfo.h"

class IPreflightResultRecordTable;

class PreflightVisitInfo final : public IPreflightVisitInfo {
 public:
  // The visited object, looked up once for all the rules that visit one node in turn: what its
  // infos read and keep is then read once a node rather than once a rule. It lives for the visits
  // of one node, while the document cannot change under it.
  class NodeObject {
   public:
    explicit NodeObject(const PreflightObjectID& object) : fObject(object) {}
    ~NodeObject();
    NodeObject(const NodeObject&) = delete;
    NodeObject& operator=(const NodeObject&) = delete;
    // The object with a reference for the caller; nil when the object model has none.
    IPreflightObject* Query();
    const PreflightObjectID& GetObjectID() const { return fObject; }

   private:
    const PreflightObjectID& fObject;
    IPreflightObject* fVisited = nullptr;  // one reference, once looked up
    bool fLookedUp = false;
  };

  // `node` is the visited object's node in the process database; one reference of `options` is held.
  // With `shared`, the object is the one the node's other visits see, and its identifier is read from
  // `shared`, which outlives the visit; without it the visit keeps a copy of `object`.
  // `pass` is the visit's pass (NewVisitPass); 0 gives the visit a pass of its own.
  PreflightVisitInfo(const PreflightObjectID& object, uint32 node, IPreflightOptions* options,
                     NodeObject* shared = nullptr, uint64 pass = 0);
  ~PreflightVisitInfo();
  PreflightVisitInfo(const PreflightVisitInfo&) = delete;
  PreflightVisitInfo& operator=(const PreflightVisitInfo&) = delete;

  IPreflightOptions* QueryProcessOptions() const override;
  const PreflightObjectID* GetObjectID() const override { return fObject; }
  IPreflightObject* QueryObject() override;
  IPreflightResultRecord* CreateResultRecord() override;
  uint64 GetVisitPass() const override { return fPass; }
  // A pass number never given before.
  static uint64 NewVisitPass();

  // The records the visit created, with a reference for the caller; nil when it created none.
  IPreflightResultRecordTable* QueryRecordTable() const;

 private:
  // A visit of its own copies the identifier; the visits of one node share the node's.
  std::optional<PreflightObjectID> fCopy;
  const PreflightObjectID* fObject;
  uint32 fNode;
  InterfacePtr<IPreflightOptions> fOptions;
  NodeObject fOwn{*fObject};
  NodeObject* fShared;
  InterfacePtr<IPreflightResultRecordTable> fTable;
  uint64 fPass;
};
