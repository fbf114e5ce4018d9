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
  // Guards the registries and the plan cache; never held while implementation code runs.
  std::mutex mutex;
  // This session among all sessions of the process, and the state of its definitions: bosses made
  // earlier catch up with add-ins when the version has moved on.
  const uint64 serial;
  std::atomic<uint64> version{1};
  ClassRegistry classes;
  ImplementationRegistry impls;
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
  // Drops cached plans and makes the service index look again. Call with `mutex` held.
  void ChangedLocked();
  LiveObjectCount LiveCountFor(PluginID plugin);
  // Keeps a plug-in's implementation record, or notes why it was refused.
  void RegisterPlugInImplementation(ImplementationRecord record);
};

// The running session's state; nil when none runs.
SessionState* CurrentState();

}  // namespace hostkernel
