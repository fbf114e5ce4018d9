// The session's draw-event dispatcher: handlers by event, called in priority order.
#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "draw/DrawState.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/HostIDs.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostdraw {
namespace {

class DrwEvtDispatcherImpl : public CQRUnknown<IDrwEvtDispatcher> {
 public:
  using CQRUnknown::CQRUnknown;
  ~DrwEvtDispatcherImpl() {
    for (auto& [event, list] : fHandlers) {
      for (Entry& e : list) e.handler->Release();
    }
  }

  void RegisterHandler(DrawEventID event, IDrwEvtHandler* handler, int32 priority) override {
    if (!handler) return;
    std::vector<Entry>& list = fHandlers[event.Get()];
    for (const Entry& e : list) {
      if (e.handler == handler) return;
    }
    handler->AddRef();
    list.push_back({handler, priority, fNextOrder++});
    // Lowest priority number first; equal priorities in the order they registered.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
  }

  void UnregisterHandler(DrawEventID event, IDrwEvtHandler* handler) override {
    auto it = fHandlers.find(event.Get());
    if (it == fHandlers.end()) return;
    std::vector<Entry>& list = it->second;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].handler != handler) continue;
      list.erase(list.begin() + ptrdiff_t(i));
      handler->Release();
      return;
    }
  }

  bool16 DispatchDrawEvent(DrawEventID event, DrawEventData* data) override {
    auto it = fHandlers.find(event.Get());
    if (it == fHandlers.end() || it->second.empty()) return kFalse;
    // Handlers may change the registrations while they are called: call a copy, each one only while
    // it is still registered, and hold each for its call.
    // Every item sends several events, mostly to one or two handlers: a few are held on the stack.
    const std::vector<Entry>& list = it->second;
    const size_t n = list.size();
    InterfacePtr<IDrwEvtHandler> few[4];
    std::vector<InterfacePtr<IDrwEvtHandler>> many;
    InterfacePtr<IDrwEvtHandler>* calls = few;
    if (n > std::size(few)) {
      many.resize(n);
      calls = many.data();
    }
    for (size_t i = 0; i < n; ++i) calls[i] = InterfacePtr<IDrwEvtHandler>::Share(list[i].handler);
    for (size_t i = 0; i < n; ++i) {
      if (!IsRegistered(event, calls[i].get())) continue;
      if (calls[i]->HandleDrawEvent(event, data)) return kTrue;
    }
    return kFalse;
  }

  bool16 IsRegistered(DrawEventID event, const IDrwEvtHandler* handler) const override {
    auto it = fHandlers.find(event.Get());
    if (it == fHandlers.end()) return kFalse;
    for (const Entry& e : it->second) {
      if (e.handler == handler) return kTrue;
    }
    return kFalse;
  }

  int32 GetHandlerCount(DrawEventID event) const override {
    auto it = fHandlers.find(event.Get());
    return it == fHandlers.end() ? 0 : int32(it->second.size());
  }

 private:
  struct Entry {
    IDrwEvtHandler* handler;  // counted
    int32 priority;
    uint64 order;
  };
  std::map<uint32, std::vector<Entry>> fHandlers;
  uint64 fNextOrder = 0;
};

}  // namespace

void DefineDispatcher(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DrwEvtDispatcherImpl>(kDrwEvtDispatcherImpl, "kDrwEvtDispatcherImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kSessionBoss), {{kDrawEventDispatcherIID, kDrwEvtDispatcherImpl}}});
}

}  // namespace hostdraw
