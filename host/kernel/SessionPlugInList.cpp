// The session's answer about plug-ins: loaded or not, and their names.
#include "host/HostIDs.h"
#include "host/IPlugInDataList.h"
#include "kernel/Kernel.h"

namespace hostkernel {
namespace {

// Answers whether a plug-in is present and what it is called by walking the kernel's lists at each
// question, with no state of its own; the definition set at the end registers the implementation
// and adds its interface to the session boss.
constexpr ImplementationID kSessionPlugInListImpl{70551};

class SessionPlugInList : public hostkernel::CompactUnknown<ISessionPlugInList> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsPlugInLoaded(PluginID plugin) const override {
    if (!plugin.IsValid()) return kFalse;
    for (const PlugInInfo& p : ListPlugIns())
      if (p.id == plugin) return kTrue;
    // A plug-in linked into the program registers its implementations without a library.
    for (const ImplementationInfo& i : ListImplementations())
      if (i.plugin == plugin) return kTrue;
    return kFalse;
  }
  // Searches the plug-in list alone, so a plug-in that IsPlugInLoaded finds through its
  // implementations can still get kFalse here. `out` may be nil, and it is left untouched on
  // kFalse.
  bool16 GetPlugInName(PluginID plugin, QRString* out) const override {
    for (const PlugInInfo& p : ListPlugIns()) {
      if (p.id != plugin || p.name.empty()) continue;
      if (out) *out = QRString(std::string_view(p.name));
      return kTrue;
    }
    return kFalse;
  }
};

void DefineSessionPlugInList(DefinitionSet& set) {
  set.implementations.push_back(
      MakeHostImplementation<SessionPlugInList>(kSessionPlugInListImpl, "kSessionPlugInListImpl"));
  set.addIns.push_back({ClassRef(kSessionBoss), {{kSessionPlugInListIID, kSessionPlugInListImpl}}});
}

const HostDefinitions gSessionPlugInListDefinitions{"kernel-plugins", &DefineSessionPlugInList};

}  // namespace
}  // namespace hostkernel
