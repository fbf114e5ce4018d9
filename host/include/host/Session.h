// The execution context: the session with its workspace and the application, object creation and
// the utilities boss.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"

class IDataBase;

class QUILL_HOST_API ISession : public IQRUnknown {
 public:
  // Not 257: that number is an interface rule-data scripting asks a parent for.
  static constexpr IID kDefaultIID{70143};
  // The session workspace (root of the session database), with a reference added; nil until the
  // host has ended start-up (the workspace opens once every plug-in is loaded).
  virtual IQRUnknown* QueryWorkspace() const = 0;
  // The application boss, with a reference added.
  virtual IQRUnknown* QueryApplication() const = 0;
  virtual IDataBase* GetWorkspaceDataBase() const = 0;
};

// The running session (one per process, the same on every thread); nil before the host has started
// one and after it has shut down. No reference is added.
QUILL_HOST_API ISession* GetExecutionContextSession();

// A new boss of `cls` in no database, queried for `iid`; the caller owns the reference.
QUILL_HOST_API IQRUnknown* CreateObject(ClassID cls, IID iid);
// A new persistent boss of `cls` under a fresh UID of `db`, queried for `iid`.
QUILL_HOST_API IQRUnknown* CreateObject(IDataBase* db, ClassID cls, IID iid);
// Whether bosses of `cls` have the interface `iid` (inherited and added-in ones too), without making
// one; false for a class that nothing loaded defines.
QUILL_HOST_API bool ClassHasInterface(ClassID cls, IID iid);

template <class I>
  requires HasDefaultIID<I>
I* CreateObject2(ClassID cls) {
  return static_cast<I*>(CreateObject(cls, I::kDefaultIID));
}
template <class I>
  requires HasDefaultIID<I>
I* CreateObject2(IDataBase* db, ClassID cls) {
  return static_cast<I*>(CreateObject(db, cls, I::kDefaultIID));
}

namespace UtilsBoss {
// The utilities boss (one per session) queried for `iid`, with a reference added; nil when absent.
QUILL_HOST_API IQRUnknown* QueryUtils(IID iid);
template <class I>
  requires HasDefaultIID<I>
I* QueryUtils() {
  return static_cast<I*>(QueryUtils(I::kDefaultIID));
}
}  // namespace UtilsBoss
