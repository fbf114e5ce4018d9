// What the kernel offers the other host areas (databases above all) for making and reading bosses.
// Not part of host/include: the plug-in never sees it.
#pragma once

#include <string>
#include <vector>

#include "host/IDataBase.h"
#include "host/IPlugInRegistry.h"
#include "host/IQRUnknown.h"

namespace hostkernel {

// One implementation of a boss that persists its data.
struct PersistentImpl {
  ImplementationID id;
  IQRUnknown* object;  // not referenced; lives as long as the boss
  ImplementationReadWriteFn readWrite;
};

// True when `cls` is defined (by the host or by a loaded plug-in's boss definitions).
bool IsClassDefined(ClassID cls);

// A new boss of `cls` with one reference owned by the caller, in `db` at `uid` (nil and kInvalidUID
// for a boss in no database). Nil when no session runs, the class is unknown or an implementation
// cannot be made. Every implementation is constructed at once, in the class's order; interfaces that
// add-ins put onto the class later are built on their first query. Their stored data is not read: the
// database does that through GetPersistentImpls.
IQRBoss* NewBoss(ClassID cls, IDataBase* db, UID uid);

// The persistent implementations of `boss`, in the order of its class definition.
std::vector<PersistentImpl> GetPersistentImpls(IQRBoss* boss);

}  // namespace hostkernel

// What a database implementation offers the kernel's bosses.
class IDataBaseInternal : public IDataBase {
 public:
  // The boss at `uid` calls this from PreDirty before its implementation `impl` changes; only for
  // persistent implementations (those with a readWrite routine), never with the boss's lock held.
  virtual void NotePreDirty(UID uid, ImplementationID impl) = 0;
};
