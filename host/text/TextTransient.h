// Text objects that live in no database (story threads, strands, composed runs and their
// adornments, attribute sets, cell parcels, text markers): each boss carries one state
// implementation that the boss's maker fills and the boss's other implementations read.
// Host-internal.
#pragma once

#include <utility>

#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace hosttext {

// The private interface of a transient boss's state.
class ITransientState : public IQRUnknown {};

template <class T>
class TransientState : public CQRUnknown<ITransientState> {
 public:
  using CQRUnknown::CQRUnknown;
  T state{};
};

// The state of the boss behind `obj` under `iid`; nil when it has none.
template <class T>
T* StateOf(const IQRUnknown* obj, IID iid) {
  if (!obj) return nullptr;
  IQRUnknown* q = obj->QueryInterface(iid);
  if (!q) return nullptr;
  q->Release();  // the boss lives while `obj` does
  return &static_cast<TransientState<T>*>(static_cast<ITransientState*>(q))->state;
}

// A new boss of `cls` with its state set to `state`, answered as `iid` (a reference for the caller);
// nil when the class or the interface is unknown.
template <class T>
IQRUnknown* MakeTransient(ClassID cls, IID stateIID, T state, IID iid) {
  InterfacePtr<IQRUnknown> boss(CreateObject(cls, stateIID));
  if (!boss) return nullptr;
  static_cast<TransientState<T>*>(static_cast<ITransientState*>(boss.get()))->state = std::move(state);
  return boss->QueryInterface(iid);
}

}  // namespace hosttext
