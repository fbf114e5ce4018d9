// The plug-in object and the library's entry.
#include "plugin/MirexClientPlugIn.h"

namespace {
MirexClientPlugIn gPlugIn;
}  // namespace

MirexClientPlugIn& ThePlugIn() { return gPlugIn; }

bool16 MirexClientPlugIn::Load() {
  if (!PlugIn::Load()) return kFalse;
  return kTrue;
}

bool16 MirexClientPlugIn::Unload() {
  const bool16 answer = PlugIn::Unload();
  return answer;
}

extern "C" IPlugIn* GetPlugIn() { return &gPlugIn; }
