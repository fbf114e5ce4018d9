// `quill info`: what the loaded plug-in is and what it registered with the session.
#include <algorithm>
#include <cinttypes>

#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "kernel/Kernel.h"

namespace quill {
namespace {

// A service is the plug-in's when its provider class holds an implementation of the plug-in (an
// error-string service boss, say, pairs the host's provider with the plug-in's service).
bool IsPlugInProvider(ClassID provider, PluginID plugIn,
                      const std::vector<hostkernel::ImplementationInfo>& impls) {
  for (const hostkernel::InterfaceEntry& e : hostkernel::GetClassInterfaces(provider)) {
    auto it = std::find_if(impls.begin(), impls.end(),
                           [&e](const hostkernel::ImplementationInfo& i) { return i.id == e.impl; });
    if (it != impls.end() && it->plugin == plugIn) return true;
  }
  return false;
}

int RunInfo(Invocation& call) {
  const Host& host = *call.host;
  const PluginID plugIn = host.PlugIn();
  std::fprintf(call.out, "plug-in: %s\n", Shown(host.PlugInLibrary().string()).c_str());
  std::fprintf(call.out, "plug-in ID: %" PRIu32 "\n", plugIn.Get());

  std::fprintf(call.out, "implementations (* persistent):\n");
  const std::vector<hostkernel::ImplementationInfo> impls = hostkernel::ListImplementations();
  for (const hostkernel::ImplementationInfo& impl : impls) {
    if (impl.plugin != plugIn) continue;
    std::fprintf(call.out, "  %" PRIu32 " %s%s\n", impl.id.Get(), impl.name.empty() ? "?" : Shown(impl.name).c_str(),
                 impl.persistent ? " *" : "");
  }

  std::fprintf(call.out, "services:\n");
  for (const hostkernel::ServiceInfo& service : hostkernel::ListServices()) {
    if (!IsPlugInProvider(service.provider, plugIn, impls)) continue;
    std::fprintf(call.out, "  %" PRIu32 " %s\n", service.service.Get(), Shown(service.name.GetUTF8String()).c_str());
  }
  return kExitOk;
}

const CommandRegistration gInfo{{.name = "info",
                                 .summary = "show the plug-in, its implementations and its services",
                                 .needsHost = NeedsHost::kYes,
                                 .run = &RunInfo,
                                 .tooMany = "info takes no arguments"}};

}  // namespace
}  // namespace quill
