// What an object-model service reports the children of the expanded object through: which children
// are wanted, their nodes in the process database with their links and work-list entries, and the
// requests to expand the object again later. One helper lives for one expansion pass of one process;
// it is a plain object, not reference counted.
#pragma once

#include "host/IDs.h"
#include "host/PreflightObjectID.h"
#include "host/Types.h"

class IDataBase;
class IPreflightObject;
class IPreflightOptions;
class IPreflightProcess;
class IQRUnknown;

// Result bits of AddChild and AddChildSecondary.
namespace ExpansionResult {
constexpr uint32 kNodeNotCreated = 0x40000000;
constexpr uint32 kNotWanted = 4;
constexpr uint32 kNodeCreated = 2;
constexpr uint32 kQueuedToExpand = 0x100;
constexpr uint32 kQueuedToVisit = 0x200;
constexpr uint32 kLinked = 16;
constexpr uint32 kAlreadyLinked = 32;
constexpr uint32 kSecondaryReplaced = 8;
}  // namespace ExpansionResult

class IPreflightExpansionHelper {
 public:
  virtual ~IPreflightExpansionHelper() = default;

  // The process of the pass, with a reference for the caller.
  virtual IPreflightProcess* GetProcess() const = 0;
  // The process's options, with a reference for the caller.
  virtual IPreflightOptions* QueryProcessOptions() const = 0;
  // The object being expanded; valid during the call into the service.
  virtual const PreflightObjectID* GetCurrentObjectID() const = 0;
  // The preflight object of the current object, made once per current node; borrowed (no reference
  // for the caller), nil when the object model cannot make it.
  virtual IPreflightObject* GetCurrentObjectBoss() = 0;
  // The database of the current object's document; nil when it is not open.
  virtual IDataBase* GetTargetDocument() = 0;
  // Whether objects of the type are wanted at all.
  virtual bool IsClassWanted(ClassID type) const = 0;
  virtual bool HasNode(const PreflightObjectID& object) const = 0;
  // A child of the current object. With `unlinked`, its node is made and queued but not linked to the
  // current node.
  virtual uint32 AddChild(const PreflightObjectID& child, bool unlinked) = 0;
  // A child reached a second way: linked only when nothing else links it yet.
  virtual uint32 AddChildSecondary(const PreflightObjectID& child) = 0;
  // Asks for the current node to be expanded again by the service of `serviceBoss` after
  // `milliseconds`; ignored in a forced pass, which never waits.
  virtual void Postpone(const IQRUnknown* serviceBoss, uint32 milliseconds) = 0;
  // `isLive` (may be nil) tells whether the current node still lives; the answer is the process's stop
  // flag, after which the service stops.
  virtual bool Finish(bool* isLive) = 0;
};
