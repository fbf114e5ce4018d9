// The session lifecycle, the session boss's ISession, and the execution context.
#include "host/Session.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

#include "host/HostIDs.h"
#include "host/QLThreading.h"
#include "kernel/KernelImpls.h"
#include "kernel/SessionState.h"

namespace hostkernel {

std::atomic<SessionState*> gCurrentState{nullptr};

namespace {

// What GetExecutionContextSession answers: set once the session boss exists, cleared before it goes.
std::atomic<ISession*> gSession{nullptr};

WorkspaceHooks& Hooks() {
  static WorkspaceHooks hooks;
  return hooks;
}

struct AreaDefinitions {
  std::string area;
  HostDefinitions::DefineFn define;
};
std::vector<AreaDefinitions>& Areas() {
  static std::vector<AreaDefinitions> areas;
  return areas;
}

class SessionImpl final : public CQRUnknown<ISession> {
 public:
  explicit SessionImpl(IQRBoss* boss) : CQRUnknown(boss), fState(CurrentState()) {}
  IQRUnknown* QueryWorkspace() const override {
    IQRUnknown* ws = fState ? fState->workspace.get() : nullptr;
    if (ws) ws->AddRef();
    return ws;
  }
  IQRUnknown* QueryApplication() const override {
    IQRUnknown* app = fState ? fState->application.get() : nullptr;
    return app ? app->QueryInterface(kBossInfoIID) : nullptr;
  }
  IDataBase* GetWorkspaceDataBase() const override {
    return fState ? ::GetDataBase(fState->workspace.get()) : nullptr;
  }

 private:
  SessionState* fState;
};

// A free boss of `cls`, held through its boss information.
InterfacePtr<IBossInfo> MakeFreeBoss(ClassID cls) {
  IQRBoss* boss = NewBoss(cls, nullptr, kInvalidUID);
  if (!boss) return {};
  InterfacePtr<IBossInfo> info(static_cast<IBossInfo*>(boss->QueryInterface(kBossInfoIID)));
  boss->Release();
  return info;
}

}  // namespace

ImplementationRecord SessionImplRecord() {
  return MakeHostImplementation<SessionImpl>(kSessionImpl, "kSessionImpl");
}

SessionState::SessionState()
    : serial([] {
        static std::atomic<uint64> next{1};
        return next++;
      }()) {}

SessionState::~SessionState() {
  for (const auto& [cls, plan] : plans) BuildPlan::Release(plan.get());
  for (const auto& plan : fStalePlans) BuildPlan::Release(plan.get());
}

std::shared_ptr<const BuildPlan> SessionState::PlanFor(ClassID cls) {
  std::lock_guard lock(mutex);
  return PlanForLocked(cls);
}

std::shared_ptr<const BuildPlan> SessionState::PlanForLocked(ClassID cls) {
  auto it = plans.find(cls);
  if (it != plans.end() && it->second->version == version.load()) return it->second;
  if (!classes.Contains(cls)) return nullptr;
  auto plan = BuildPlan::New();
  plan->cls = cls;
  plan->session = serial;
  plan->version = version.load();
  for (const InterfaceEntry& e : classes.Resolve(cls)) {
    const ImplementationRegistry::Entry* entry = impls.Find(e.impl);
    if (!entry) return nullptr;  // cannot happen: definitions name only registered implementations
    plan->slots.push_back({e.iid, entry->record, entry->live});
  }
  plan->Arrange();
  // Held by the session until it ends, so that bosses made from it without the lock find it whole.
  BuildPlan::Retain(plan.get());
  if (it != plans.end()) {
    fStalePlans.push_back(std::move(it->second));
    it->second = plan;
  } else {
    plans.emplace(cls, plan);
  }
  CachePlanLocked(cls, plan.get());
  return plan;
}

namespace {
uint32 PlanSlot(ClassID cls) { return cls.Get() * 0x9E3779B1u; }
}  // namespace

void SessionState::CachePlanLocked(ClassID cls, const BuildPlan* plan) {
  const PlanCache* cache = fPlanCache.load(std::memory_order_relaxed);
  if (!cache || 2 * (cache->used + 1) > cache->entries.size()) {
    // A bigger copy; readers of the old one find what it held.
    auto grown = std::make_unique<PlanCache>(cache ? 2 * uint32(cache->entries.size()) : 64);
    if (cache)
      for (const PlanCache::Entry& e : cache->entries) {
        const uint32 c = e.cls.load(std::memory_order_relaxed);
        if (c == 0) continue;
        uint32 h = PlanSlot(ClassID{c}) & grown->mask;
        while (grown->entries[h].cls.load(std::memory_order_relaxed) != 0) h = (h + 1) & grown->mask;
        grown->entries[h].plan.store(e.plan.load(std::memory_order_relaxed), std::memory_order_relaxed);
        grown->entries[h].cls.store(c, std::memory_order_relaxed);
        ++grown->used;
      }
    cache = grown.get();
    fPlanCaches.push_back(std::move(grown));
    fPlanCache.store(cache, std::memory_order_release);
  }
  auto* writable = const_cast<PlanCache*>(cache);
  uint32 h = PlanSlot(cls) & writable->mask;
  for (;; h = (h + 1) & writable->mask) {
    const uint32 c = writable->entries[h].cls.load(std::memory_order_relaxed);
    if (c == cls.Get()) {
      writable->entries[h].plan.store(plan, std::memory_order_release);
      return;
    }
    if (c == 0) break;
  }
  // The plan first, then the class that makes readers look at it.
  writable->entries[h].plan.store(plan, std::memory_order_release);
  writable->entries[h].cls.store(cls.Get(), std::memory_order_release);
  ++writable->used;
}

const BuildPlan* SessionState::PlanToBuild(ClassID cls) {
  if (const PlanCache* cache = fPlanCache.load(std::memory_order_acquire); cache && cls.IsValid()) {
    for (uint32 h = PlanSlot(cls) & cache->mask;; h = (h + 1) & cache->mask) {
      const uint32 c = cache->entries[h].cls.load(std::memory_order_acquire);
      if (c == 0) break;
      if (c != cls.Get()) continue;
      const BuildPlan* plan = cache->entries[h].plan.load(std::memory_order_acquire);
      if (plan->version == version.load(std::memory_order_acquire)) return plan;
      break;
    }
  }
  std::lock_guard lock(mutex);
  // The session holds every plan it made until it ends.
  return PlanForLocked(cls).get();
}

void SessionState::ChangedLocked() {
  // Plans of the old version are made again when next asked for.
  ++version;
  services.MarkStale();
}

LiveObjectCount SessionState::LiveCountFor(PluginID plugin) {
  auto& live = liveCounts[plugin];
  if (!live) live = std::make_shared<std::atomic<int32>>(0);
  return live;
}

void SessionState::RegisterPlugInImplementation(ImplementationRecord record) {
  std::lock_guard lock(mutex);
  if (registering.IsValid() && record.plugin != registering) {
    registrationProblems.push_back("implementation " + std::to_string(record.id.Get()) +
                                   " was registered under " + DescribeOwner(record.plugin) + " while " +
                                   DescribeOwner(registering) + " registers; it is kept under " +
                                   DescribeOwner(registering));
    record.plugin = registering;
  }
  LiveObjectCount live = record.plugin.IsValid() ? LiveCountFor(record.plugin) : nullptr;
  if (Status s = impls.Add(std::move(record), std::move(live)); !s.ok()) {
    registrationProblems.push_back(s.message);
    return;
  }
  ChangedLocked();
}

std::vector<std::string> TakeRegistrationProblems() {
  SessionState* st = CurrentState();
  if (!st) return {};
  std::lock_guard lock(st->mutex);
  return std::exchange(st->registrationProblems, {});
}

HostDefinitions::HostDefinitions(const char* area, DefineFn define) { Areas().push_back({area, define}); }

void SetWorkspaceHooks(WorkspaceHooks hooks) { Hooks() = std::move(hooks); }
WorkspaceHooks GetWorkspaceHooks() { return Hooks(); }

bool IsSessionRunning() { return CurrentState() != nullptr; }

Status StartSession() {
  if (CurrentState()) return Status::Failure(kFailure, "a session is already running");
  // The thread that starts the session is the host's main thread.
  QLThreading::MarkMainThread();
  auto state = std::make_unique<SessionState>();
  state->hooks = Hooks();

  std::vector<DefinitionSet> sets(1);
  sets[0].source = "host area kernel";
  DefineKernelClasses(sets[0]);
  std::vector<AreaDefinitions> areas = Areas();
  std::stable_sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.area < b.area; });
  for (const AreaDefinitions& a : areas) {
    DefinitionSet set;
    set.source = "host area " + a.area;
    a.define(set);
    sets.push_back(std::move(set));
  }
  if (Status s = ClassRegistry::Apply(std::move(sets), state->classes, state->impls); !s.ok()) return s;

  gCurrentState = state.get();
  SessionState& st = *state.release();
  InterfacePtr<IBossInfo> sessionBoss = MakeFreeBoss(kSessionBoss);
  st.session = InterfacePtr<ISession>(sessionBoss, ISession::kDefaultIID);
  st.application = MakeFreeBoss(kApplicationBoss);
  st.utils = MakeFreeBoss(kUtilsBoss);
  if (!st.session || !st.application || !st.utils) {
    ShutdownSession();
    return Status::Failure(kFailure, "the session's bosses could not be made");
  }
  gSession = st.session.get();
  return {};
}

Status FinishStartup() {
  SessionState* st = CurrentState();
  if (!st) return Status::Failure(kFailure, "no session is running");
  if (st->startupFinished) return {};
  st->startupFinished = true;

  for (const LoadedPlugIn& p : st->plugIns) p.plugIn->AllPlugInsLoaded();
  if (st->hooks.open) st->workspace.reset(st->hooks.open());
  if (!st->workspace) st->workspace.reset(MakeFreeBoss(kWorkspaceBoss).forget());
  if (!st->workspace) return Status::Failure(kFailure, "the session workspace could not be made");

  st->services.Ensure(*st);
  const int32 count = st->services.Count(*st, kStartupShutdownService);
  for (int32 i = 0; i < count; ++i) {
    InterfacePtr<IStartupShutdownService> service(static_cast<IStartupShutdownService*>(
        st->services.QueryNth(*st, kStartupShutdownService, i, IStartupShutdownService::kDefaultIID)));
    if (!service) continue;
    service->Startup();
    st->started.push_back(std::move(service));
  }
  return {};
}

std::vector<std::string> ShutdownSession() {
  SessionState* st = CurrentState();
  if (!st) return {};
  std::vector<std::string> warnings;

  // Registry order, as at start-up: each service stops what it started.
  for (auto& service : st->started) service->Shutdown();
  st->started.clear();
  if (st->workspace && st->hooks.close) st->hooks.close(st->workspace.get());
  st->workspace.reset();
  st->services.Clear();
  st->utils.reset();
  st->application.reset();
  gSession = nullptr;
  st->session.reset();

  // Plug-ins last: their code builds and destroys the bosses above.
  for (auto it = st->plugIns.rbegin(); it != st->plugIns.rend(); ++it) it->plugIn->Unload();
  for (auto it = st->plugIns.rbegin(); it != st->plugIns.rend(); ++it) {
    const int32 live = it->live ? it->live->load() : 0;
    if (live != 0) {
      warnings.push_back(it->library.string() + ": " + std::to_string(live) +
                         " objects of the plug-in are still alive; its library stays loaded");
      continue;
    }
    dlclose(it->handle);
  }
  gCurrentState = nullptr;
  delete st;
  return warnings;
}

ScopedSession::ScopedSession(Startup startup) : fStatus(StartSession()), fStarted(fStatus.ok()) {
  if (fStarted && startup == Startup::kFinish) fStatus = FinishStartup();
}

ScopedSession::~ScopedSession() {
  // A session this holder did not start (a second one was refused) is not its to end.
  if (!fStarted) return;
  for (const std::string& w : ShutdownSession()) std::fprintf(stderr, "session shut-down: %s\n", w.c_str());
}

}  // namespace hostkernel

ISession* GetExecutionContextSession() { return hostkernel::gSession.load(); }

namespace UtilsBoss {
IQRUnknown* QueryUtils(IID iid) {
  hostkernel::SessionState* st = hostkernel::CurrentState();
  if (!st || !st->utils) return nullptr;
  return st->utils->QueryInterface(iid);
}
}  // namespace UtilsBoss
