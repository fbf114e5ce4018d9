// The plug-in object: the one static instance that GetPlugIn hands to the host. Loading it starts the
// client of the interface binder of the graphics manager and font engine; unloading stops it.
#pragma once

#include "plugin/PlugIn.h"

class MirexClientPlugIn : public PlugIn {
 public:
  // False when the binder client cannot start (no procedure-lookup entry, a core procedure missing,
  // the core interfaces not loadable). A second Load while the client runs succeeds.
  bool16 Load() override;
  // Stops the binder client (nothing happens when it never started) and answers true.
  bool16 Unload() override;
};

// The static plug-in object.
MirexClientPlugIn& ThePlugIn();

// The entry the host looks up by name; the only symbol the library exports.
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn();
