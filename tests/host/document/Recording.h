// Test helpers: an observer and a responder that write what they hear into one log, as
// "<protocol>:<change>" for notifications and "signal:<id>" for signals.
#pragma once

#include <string>
#include <vector>

#include "host/CObserver.h"
#include "host/CResponder.h"
#include "host/ICommand.h"
#include "host/IDocumentSignalData.h"
#include "host/IServiceRegistry.h"
#include "host/ISignalMgr.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace doctest {

// Collects notifications and signals into one shared log, in the order they arrive, so that a test
// can compare what happened with what it expected. RecordingObserver adds an entry for each change
// on a subject it watches, and RecordingResponder adds one for each signal that RecordingProvider
// lists. DefineRecorders has to register the classes before a test can create an observer or
// receive signals.
struct Heard {
  std::string what;
  UIDList items;    // the item list of the command that was `changedBy`, when there was one
  UIDRef document;  // for signals: the document of the signal data
};
inline std::vector<Heard>& Log() {
  // A static inside an inline function is one object for the whole program, so all source files
  // share this log. Nothing here empties it, so a test that needs a fresh log clears it first.
  static std::vector<Heard> log;
  return log;
}
inline std::vector<std::string> Whats() {
  std::vector<std::string> out;
  for (const auto& h : Log()) out.push_back(h.what);
  return out;
}

constexpr ClassID kRecordingObserverBoss{81900};
constexpr ImplementationID kRecordingObserverImpl{81901};
constexpr ClassID kRecordingResponderBoss{81902};
constexpr ImplementationID kRecordingResponderImpl{81903};
constexpr ImplementationID kRecordingProviderImpl{81904};

class RecordingObserver : public CObserver {
 public:
  explicit RecordingObserver(IQRBoss* boss) : CObserver(boss) {}
  // The protocol comes before the change: change 7 under protocol 5 is logged as "5:7". A non-null
  // changedBy must point to an ICommand, since a void pointer carries no type to check.
  void Update(ChangeID change, ISubject*, PMIID protocol, void* changedBy) override {
    Heard h{std::to_string(protocol.Get()) + ":" + std::to_string(change.Get()), {}, {}};
    // The list is copied, so the entry can still be read after the command is gone.
    if (changedBy) h.items = *static_cast<ICommand*>(changedBy)->GetItemList();
    Log().push_back(h);
  }
  void Watch(ISubject* s, PMIID protocol) { AttachTo(s, protocol); }
  void Unwatch(ISubject* s, PMIID protocol) { DetachFrom(s, protocol); }
};

inline const std::vector<ServiceID>& RecordedSignals() {
  static const std::vector<ServiceID> ids{ServiceID(3595), ServiceID(3596), ServiceID(3598), ServiceID(3600),
                                          ServiceID(3601), ServiceID(3602), ServiceID(3603), ServiceID(3604),
                                          ServiceID(3609), ServiceID(3610)};
  return ids;
}

class RecordingProvider : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* n) override { *n = QRString(std::string_view("recording responder")); }
  // A caller asking for a single id gets the first, 3595; HasMultipleIDs tells it that
  // GetServiceIDs has the full list.
  ServiceID GetServiceID(ServiceID* out) override { return *out = RecordedSignals().front(); }
  bool HasMultipleIDs() const override { return true; }
  void GetServiceIDs(std::vector<ServiceID>& ids) override { ids = RecordedSignals(); }
};

class RecordingResponder : public CResponder {
 public:
  using CResponder::CResponder;
  void Respond(ISignalMgr* mgr) override {
    Heard h{"signal:" + std::to_string(mgr->GetSignal().Get()), {}, {}};
    InterfacePtr<IDocumentSignalData> data(mgr, kDocSignalDataIID);
    // Signal data is optional: without it the entry is still logged, with an empty document
    // reference.
    if (data) h.document = data->GetDocument();
    Log().push_back(h);
  }
};

// Defines the two classes in the running session (before FinishStartup, for the responder).
inline hostkernel::Status DefineRecorders() {
  hostkernel::DefinitionSet set;
  set.source = "document tests";
  set.implementations.push_back(hostkernel::MakeHostImplementation<RecordingObserver>(
      kRecordingObserverImpl, "kRecordingObserverImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<RecordingResponder>(
      kRecordingResponderImpl, "kRecordingResponderImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<RecordingProvider>(
      kRecordingProviderImpl, "kRecordingProviderImpl"));
  set.classes.push_back(
      {kRecordingObserverBoss, "kRecordingObserverBoss", {}, {{kObserverIID, kRecordingObserverImpl}}});
  // The responder class needs both parts, the provider to say which signals it serves and the
  // responder to receive them.
  set.classes.push_back({kRecordingResponderBoss,
                         "kRecordingResponderBoss",
                         {},
                         {{IZorpServiceProvider::kDefaultIID, kRecordingProviderImpl},
                          {kResponderIID, kRecordingResponderImpl}}});
  return hostkernel::ApplyDefinitions(std::move(set));
}

}  // namespace doctest
