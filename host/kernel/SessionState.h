// The state of the running session: its registries, its bosses, its plug-ins and its services.
// One session runs at a time; the kernel's free functions work on the current one.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/IPlugIn.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Boss.h"
#include "kernel/ClassRegistry.h"
#include "kernel/ImplementationRegistry.h"
#include "kernel/ServiceRegistry.h"

namespace hostkernel {

struct LoadedPlugIn {
  std::filesystem::path library;
  void* handle = nullptr;
  IPlugIn* plugIn = nullptr;
  PluginID id;
  std::string name;
  LiveObjectCount live;
};

class SessionState {
 public:
  SessionState();
  // Lets go of the plans the session held (bosses still alive keep theirs).
  ~SessionState();
  // Guards the registries and the plan cache; never held while implementation code runs.
  std::mutex mutex;
  // This session among all sessions of the process, and the state of its definitions: bosses made
  // earlier catch up with add-ins when the version has moved on.
  const uint64 serial;
  std::atomic<uint64> version{1};
  ClassRegistry classes;
  ImplementationRegistry impls;
  // The current plan of each class asked for (a plan is current while its version is the session's).
  std::unordered_map<ClassID, std::shared_ptr<const BuildPlan>> plans;
  std::map<PluginID, LiveObjectCount> liveCounts;
  // The plug-in whose RegisterImplementations runs, so its records are kept under its ID.
  PluginID registering;
  std::vector<std::string> registrationProblems;

  std::vector<LoadedPlugIn> plugIns;
  InterfacePtr<ISession> session;
  InterfacePtr<IQRUnknown> workspace;
  InterfacePtr<IBossInfo> application;
  InterfacePtr<IBossInfo> utils;
  ServiceIndex services;
  std::vector<InterfacePtr<IStartupShutdownService>> started;
  bool startupFinished = false;
  WorkspaceHooks hooks;

  // The build plan of `cls` (cached until the next change); nil for an unknown class.
  std::shared_ptr<const BuildPlan> PlanFor(ClassID cls);
  // The same, for making a boss at once: without a lock when the class's current plan was asked
  // for before. The plan stays valid until the session ends.
  const BuildPlan* PlanToBuild(ClassID cls);
  // Makes the cached plans stale and makes the service index look again. Call with `mutex` held.
  void ChangedLocked();
  LiveObjectCount LiveCountFor(PluginID plugin);
  // Keeps a plug-in's implementation record, or notes why it was refused.
  void RegisterPlugInImplementation(ImplementationRecord record);

 private:
  // The plans handed out, by class, for look-ups without the lock: open addressing, at most half
  // full. An entry's class never changes once placed; its plan is replaced by a newer one. A table
  // that grows is replaced by a copy; the old one stays readable until the session ends.
  struct PlanCache {
    struct Entry {
      std::atomic<uint32> cls{0};
      std::atomic<const BuildPlan*> plan{nullptr};
    };
    explicit PlanCache(uint32 capacity) : mask(capacity - 1), entries(capacity) {}
    const uint32 mask;
    uint32 used = 0;
    std::vector<Entry> entries;
  };
  std::shared_ptr<const BuildPlan> PlanForLocked(ClassID cls);
  void CachePlanLocked(ClassID cls, const BuildPlan* plan);
  std::atomic<const PlanCache*> fPlanCache{nullptr};
  std::vector<std::unique_ptr<PlanCache>> fPlanCaches;
  // Plans made stale by a change, held with the current ones until the session ends: a boss may be
  // being made from one on another thread.
  std::vector<std::shared_ptr<const BuildPlan>> fStalePlans;
};

// The running session's state; nil when none runs.
extern std::atomic<SessionState*> gCurrentState;
inline SessionState* CurrentState() { return gCurrentState.load(); }

}  // namespace hostkernel
