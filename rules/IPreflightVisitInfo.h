// What a rule receives for one visit of one object: the object, the process's options, and the
// operation that creates a result record. A plain object that lives only during the visit.
#pragma once

#include "host/PreflightObjectID.h"
#include "host/Types.h"

class IPreflightObject;
class IPreflightOptions;
class IPreflightResultRecord;

class IPreflightVisitInfo {
 public:
  // The options the process runs with, with a reference for the caller.
  virtual IPreflightOptions* QueryProcessOptions() const = 0;
  // The visited object; valid during the visit.
  virtual const PreflightObjectID* GetObjectID() const = 0;
  // The visited object, looked up through the object model on the first call and kept; with a
  // reference for the caller; nil when the object model cannot make it.
  virtual IPreflightObject* QueryObject() = 0;
  // A new record of the visited object and its node, already added to the visit's record table; the
  // caller fills it and releases it. Nil when no record can be made.
  virtual IPreflightResultRecord* CreateResultRecord() = 0;
  // The visit's pass: the visits of one uninterrupted run of visits, between which no document
  // changes, share it, and no other visit has it. What a rule reads of the document may be kept
  // from one visit to the next while the pass is the same.
  virtual uint64 GetVisitPass() const = 0;

 protected:
  ~IPreflightVisitInfo() = default;
};
