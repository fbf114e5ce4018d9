// The interface through which the host drives a loaded plug-in, and the entry it exports.
#pragma once

#include "host/IDs.h"
#include "host/QLFile.h"
#include "host/Types.h"

class QUILL_HOST_API IPlugIn {
 public:
  virtual bool16 Load() = 0;
  virtual bool16 Unload() = 0;
  // Whether the plug-in may be unloaded while the host runs.
  virtual bool16 CanUnload() = 0;
  // Whether the plug-in's boss definitions are to be read by the host.
  virtual bool16 HasBossDefinitions() = 0;
  // Told once every plug-in has been loaded.
  virtual void AllPlugInsLoaded() = 0;
  virtual void GetPluginID(PluginID* out) const = 0;
  virtual void SetPluginID(PluginID id) = 0;
  // The plug-in library's own file; its resources/ folder lies beside it.
  virtual void GetResourceFile(QLFile* out) const = 0;
  virtual void RegisterImplementations(PluginID& plugin) = 0;
  virtual ~IPlugIn() = default;
};

// The unmangled entry every plug-in library exports.
extern "C" {
using GetPlugInFn = IPlugIn* (*)();
}
constexpr const char* kGetPlugInSymbol = "GetPlugIn";
