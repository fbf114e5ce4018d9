// The host's signal manager: sends a signal to the responders of its service ID, in registry order.
#include "host/ISignalMgr.h"

#include <vector>

#include "host/ICommandData.h"
#include "host/IResponder.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

class SignalMgr final : public CQRUnknown<ISignalMgr> {
 public:
  using CQRUnknown::CQRUnknown;

  ErrorCode SendSignal(ServiceID signal, int32 flags) override {
    // Responders refuse through the global error code; the sender's own code is left as it was.
    GlobalErrorStatePreserver keep;
    fSignal = signal;
    fRefusing = kInvalidClass;
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IServiceRegistry> registry(session, kServiceRegistryIID);
    if (!registry) return kSuccess;

    // Keep this boss alive while responders run: one of them may drop the sender's reference.
    InterfacePtr<ISignalMgr> self = InterfacePtr<ISignalMgr>::Share(this);
    std::vector<InterfacePtr<IResponder>> answered;
    ErrorCode result = kSuccess;
    const int32 count = registry->GetServiceProviderCount(signal);
    for (int32 n = 0; n < count; ++n) {
      InterfacePtr<IResponder> responder(
          static_cast<IResponder*>(registry->QueryNthServiceProvider(signal, n, kResponderIID)));
      if (!responder) continue;
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      responder->Respond(this);
      const ErrorCode code = ErrorUtils::QRGetGlobalErrorCode();
      if (code == kSuccess) {
        answered.push_back(std::move(responder));
        continue;
      }
      if (result == kSuccess) {
        result = code;
        fRefusing = ::GetClass(responder);
      }
      if (flags & kStopOnRefusal) {
        for (auto it = answered.rbegin(); it != answered.rend(); ++it) (*it)->SignalFailed(this);
        break;
      }
    }
    return result;
  }

  ServiceID GetSignal() const override { return fSignal; }
  ClassID GetRefusingResponder() const override { return fRefusing; }

 private:
  ServiceID fSignal;
  ClassID fRefusing;
};

void DefineSignalClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<SignalMgr>(kSignalMgrImpl, "kSignalMgrImpl"));
  set.classes.push_back({kSignalMgrBoss,
                         "kSignalMgrBoss",
                         {},
                         {{kSignalMgrIID, kSignalMgrImpl},
                          {kCommandIntDataIID, kIntDataImpl},
                          {kCommandItemListIID, kUIDDataImpl},
                          {kCommandStringDataIID, kStringDataImpl}}});
}

const hostkernel::HostDefinitions gSignalDefinitions{"notify-signals", &DefineSignalClasses};

}  // namespace
