// Parts of the host that need heavy libraries are built into modules of their own beside
// libquillhost.so (quill_host_module in cmake/Quill.cmake), which the host opens the first time one
// of their functions is called, so that the many runs that never need them do not map and relocate
// those libraries at every start. A module exports one function that answers its table of entries;
// the host's own definitions of the module's functions forward through the table.
#pragma once

#include <string>

#include "host/Types.h"

namespace hostbase {

// Raised whenever a module's table changes, so that a module of another build is refused, not called.
inline constexpr uint32 kHostModulesVersion = 1;

// Opens `fileName` from the host library's own folder (never through a search path the environment
// could change) and calls its `entryPoint`; the table it answers, or nil with `reason` set ("<what>
// could not be loaded: ..."). A module once opened is never closed: what it made may outlive any
// call.
const void* OpenHostModule(const char* fileName, const char* entryPoint, const char* what,
                           std::string* reason);

// The table of a module, opened on first use and kept for the life of the process. `Entries` names
// its file (kFileName), its entry point (kEntryPoint) and what it holds (kWhat), starts with its
// version and says whether every entry is set (Complete()).
template <typename Entries>
struct OpenedModule {
  const Entries* entries = nullptr;
  std::string reason;  // why it could not be opened

  static const OpenedModule& Get() {
    static const OpenedModule opened = [] {
      OpenedModule m;
      const auto* e = static_cast<const Entries*>(
          OpenHostModule(Entries::kFileName, Entries::kEntryPoint, Entries::kWhat, &m.reason));
      if (e && (e->version != kHostModulesVersion || !e->Complete())) {
        m.reason = std::string(Entries::kWhat) + " could not be loaded: " + Entries::kFileName +
                   " is not a module of this host";
        e = nullptr;
      }
      m.entries = e;
      return m;
    }();
    return opened;
  }
};

}  // namespace hostbase
