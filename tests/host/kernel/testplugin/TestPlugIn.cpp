// A tiny plug-in for the kernel's loading tests: a start-up service, a tag added onto the session and
// one implementation registered twice. It appends what the host asks of it to the file named by
// KERNEL_TEST_PLUGIN_LOG, which outlives the library.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "TestInterfaces.h"
#include "host/IPlugIn.h"
#include "host/IPlugInRegistry.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace {

// Opens, appends and closes on each call, so a line is already in the file when the library is
// unloaded, and the lines stand in call order. An unset variable or a file that won't open drops
// the message silently.
void Log(const char* what) {
  const char* path = std::getenv("KERNEL_TEST_PLUGIN_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", what);
    std::fclose(f);
  }
}

class StartupProvider : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString*) override {}
  ServiceID GetServiceID(ServiceID* out) override { return *out = kStartupShutdownService; }
};

class StartupShutdown : public CQRUnknown<IStartupShutdownService> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { Log("startup"); }
  void Shutdown() override { Log("shutdown"); }
};

// N makes two distinct classes from one body, so the value Tag() returns (7 or 8) tells which
// registration the host kept.
template <int32 N>
class SessionTag : public CQRUnknown<kerneltest::ITestTag> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Tag() const override { return N; }
};

// Hands the host callbacks to build, destroy and size a T. The caller provides the memory: the
// first callback constructs in place and passes a null block back as null, the second runs only
// the destructor and frees nothing.
template <class T>
void Register(IPlugInRegistry* registry, PluginID plugin, uint32 id) {
  registry->RegisterImplementation(
      plugin, ImplementationID{id},
      [](void* memory, IQRBoss* boss) -> IQRUnknown* { return memory ? new (memory) T(boss) : nullptr; },
      [](IQRUnknown* object) { static_cast<T*>(object)->~T(); }, []() -> uint32 { return sizeof(T); },
      nullptr, nullptr, nullptr);
}

class TestPlugIn final : public IPlugIn {
 public:
  bool16 Load() override {
    Log("load");
#ifdef KERNEL_TEST_PLUGIN_LOAD_FAILS
    // Has the host make this plug-in's service providers before failing.
    InterfacePtr<IServiceRegistry> services(GetExecutionContextSession(), kServiceRegistryIID);
    // The line is logged only when the count is exactly 1; a missing registry or any other count
    // leaves no trace, and the load fails either way.
    if (services && services->GetServiceProviderCount(kStartupShutdownService) == 1) Log("provider made");
    return kFalse;
#else
    return kTrue;
#endif
  }
  bool16 Unload() override {
    Log("unload");
    return kTrue;
  }
  bool16 CanUnload() override { return kFalse; }
  bool16 HasBossDefinitions() override { return kTrue; }
  void AllPlugInsLoaded() override { Log("all loaded"); }
  void GetPluginID(PluginID* out) const override { *out = fID; }
  void SetPluginID(PluginID id) override { fID = id; }
  void GetResourceFile(QLFile* out) const override {
    Dl_info info{};
    // Looks up the library that holds Log's own address, which gives the path this plug-in was
    // loaded from. If the lookup fails, *out keeps its value.
    if (dladdr(reinterpret_cast<void*>(&Log), &info) && info.dli_fname) *out = QLFile(info.dli_fname);
  }
  void RegisterImplementations(PluginID& plugin) override {
    Log("register");
    InterfacePtr<IPlugInRegistry> registry(GetExecutionContextSession(), kPlugInRegistryIID);
    // Without a registry nothing is registered, though "register" is already logged.
    if (!registry) return;
    Register<StartupProvider>(registry, plugin, 9070901);
    Register<StartupShutdown>(registry, plugin, 9070902);
    Register<SessionTag<7>>(registry, plugin, 9070903);
    Register<SessionTag<8>>(registry, plugin, 9070903);  // refused: the first record stays
  }

 private:
  PluginID fID;
};

TestPlugIn gPlugIn;

}  // namespace

// C linkage keeps the symbol name unmangled for lookup by name. Every call returns the same static
// object, which the caller must not delete.
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gPlugIn; }
