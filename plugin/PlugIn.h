// The plug-in base: implements the host's IPlugIn with the plug-in ID, the resource file and the
// registration of every factory record.
#pragma once

#include "host/IPlugIn.h"

class PlugIn : public IPlugIn {
 public:
  PlugIn() = default;
  PlugIn(const PlugIn&) = delete;
  PlugIn& operator=(const PlugIn&) = delete;

  bool16 Load() override { return kTrue; }
  bool16 Unload() override { return kTrue; }
  bool16 CanUnload() override { return kFalse; }
  bool16 HasBossDefinitions() override { return kTrue; }
  void AllPlugInsLoaded() override {}
  // kInvalidPlugin until the host has set the ID.
  void GetPluginID(PluginID* out) const override;
  void SetPluginID(PluginID id) override { fPluginID = id; }
  // The library's own file, as recorded when the library was mapped.
  void GetResourceFile(QLFile* out) const override;
  // Hands every factory record to the session's registry, head of the list first. Without a session
  // or its registry nothing is registered.
  void RegisterImplementations(PluginID& plugin) override;

 private:
  PluginID fPluginID = kInvalidPlugin;
};
