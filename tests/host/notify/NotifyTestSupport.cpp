// The notification tests' recording objects and their classes.
#include "NotifyTestSupport.h"

#include "host/IServiceRegistry.h"

namespace notifytest {

// The static is built on the first call and shared by the whole process, so entries stay until
// something clears them. NotifyFixture's constructor does that before each test, and tests that
// run several cases also clear it between them.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Maps a responder's class to the error code it refuses with. A class with no entry accepts the
// signal, so an empty map means that nobody refuses.
std::map<ClassID, ErrorCode>& Refusals() {
  static std::map<ClassID, ErrorCode> r;
  return r;
}

void TestObserver::Update(ChangeID change, ISubject* subject, PMIID protocol, void* changedBy) {
  Log().push_back(tag + " " + std::to_string(change.Get()) + "@" + std::to_string(protocol.Get()));
  lastChangedBy = changedBy;
  // The hook runs last, once the line is logged and changedBy is kept, so whatever it sets off is
  // logged after this observer's own line.
  if (onUpdate) onUpdate(*this, subject);
}

// Writes one line for the whole batch, with the changes in the order the data holds them: 80599
// and 80600 for observer L give "L lazy@80429: 80599 80600".
void TestObserver::LazyUpdate(ISubject*, PMIID protocol, const LazyNotificationData* data) {
  std::string s = tag + " lazy@" + std::to_string(protocol.Get()) + ":";
  for (ChangeID c : data->changes) s += " " + std::to_string(c.Get());
  Log().push_back(s);
}

EventMask TestWatcher::WatchEvent(HostEvent* event) {
  // The mask is logged as a decimal number, which is why the tests expect 8388608 for kActivate
  // and 8 for kKeyDown.
  Log().push_back(tag + " event " + std::to_string(event->GetMask()));
  if (onEvent) onEvent(*this);
  return answer;
}

namespace {
std::string ClassName(ClassID cls) { return hostkernel::GetClassName(cls); }
}  // namespace

void TestResponder::Respond(ISignalMgr* mgr) {
  const ClassID cls = ::GetClass(this);
  Log().push_back("respond " + ClassName(cls) + " to " + std::to_string(mgr->GetSignal().Get()));
  // The call is already logged, so a refusing responder still shows in the log. The refusal
  // travels through the global error code, which stays untouched when the class has no entry.
  if (auto it = Refusals().find(cls); it != Refusals().end()) ErrorUtils::QRSetGlobalErrorCode(it->second);
}

void TestResponder::SignalFailed(ISignalMgr*) { Log().push_back("failed " + ClassName(::GetClass(this))); }

namespace {

// The service ID is a template argument because MakeHostImplementation is given just a type, an ID
// and a name. Each service therefore needs its own instantiation, registered under its own
// implementation ID.
template <uint32 S>
class TestProvider final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override { *name = QRString("TestRespService"); }
  ServiceID GetServiceID(ServiceID* out) override {
    *out = ServiceID{S};
    return ServiceID{S};
  }
};

constexpr ImplementationID kObserverImpl{70153};
constexpr ImplementationID kWatcherImpl{70154};
constexpr ImplementationID kResponderImpl{70155};
constexpr ImplementationID kProviderImpl{70156};
constexpr ImplementationID kOtherProviderImpl{70157};

hostkernel::DefinitionSet TestClasses() {
  using hostkernel::MakeHostImplementation;
  hostkernel::DefinitionSet set;
  set.source = "notify tests";
  set.implementations.push_back(MakeHostImplementation<TestObserver>(kObserverImpl, "kTestObserverImpl"));
  set.implementations.push_back(MakeHostImplementation<TestWatcher>(kWatcherImpl, "kTestWatcherImpl"));
  set.implementations.push_back(MakeHostImplementation<TestResponder>(kResponderImpl, "kTestResponderImpl"));
  set.implementations.push_back(
      MakeHostImplementation<TestProvider<kTestSignal.Get()>>(kProviderImpl, "kTestProviderImpl"));
  set.implementations.push_back(
      MakeHostImplementation<TestProvider<kOtherSignal.Get()>>(kOtherProviderImpl, "kOtherProviderImpl"));
  set.classes.push_back({kTestSubjectBoss, "kTestSubjectBoss", {}, {{kSubjectIID, kSubjectImpl}}});
  set.classes.push_back({kTestObserverBoss, "kTestObserverBoss", {}, {{kObserverIID, kObserverImpl}}});
  set.classes.push_back({kTestWatcherBoss, "kTestWatcherBoss", {}, {{kEventWatcherIID, kWatcherImpl}}});
  const std::pair<ClassID, const char*> responders[] = {{kRespA, "A"}, {kRespB, "B"}, {kRespC, "C"}};
  // A, B and C share one provider implementation and so answer the same service. Their names here
  // are what "respond A" in the log is made from.
  for (auto [cls, name] : responders)
    set.classes.push_back({cls, name, {}, {{IZorpServiceProvider::kDefaultIID, kProviderImpl}, {kResponderIID, kResponderImpl}}});
  set.classes.push_back(
      {kRespOther, "Other", {}, {{IZorpServiceProvider::kDefaultIID, kOtherProviderImpl}, {kResponderIID, kResponderImpl}}});
  set.classes.push_back({kTestSignalBoss, "kTestSignalBoss", {}, {{kSignalMgrIID, kSignalMgrImpl}}});
  return set;
}

}  // namespace

// The session is left open so that the test classes can be added before FinishStartup. Clearing
// the log here also drops anything logged while the session was being built.
NotifyFixture::NotifyFixture() : fSession(hostkernel::ScopedSession::Startup::kLeaveOpen) {
  Log().clear();
  Refusals().clear();
  EXPECT_TRUE(fSession.status().ok()) << fSession.status().message;
  hostkernel::Status s = hostkernel::ApplyDefinitions(TestClasses());
  EXPECT_TRUE(s.ok()) << s.message;
  EXPECT_TRUE(hostkernel::FinishStartup().ok());
}

NotifyFixture::~NotifyFixture() { Refusals().clear(); }

InterfacePtr<IObserver> NotifyFixture::NewObserver(const std::string& tag) {
  InterfacePtr<IObserver> o(static_cast<IObserver*>(CreateObject(kTestObserverBoss, kObserverIID)));
  EXPECT_TRUE(o);
  // EXPECT_TRUE records a failure but lets the code go on, so the pointer is checked again before
  // it is used.
  if (o) Test(o)->tag = tag;
  return o;
}

}  // namespace notifytest
