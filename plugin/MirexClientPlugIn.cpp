// The plug-in object and the library's entry.
#include "plugin/MirexClientPlugIn.h"

#include "host/Binder.h"

namespace {
MirexClientPlugIn gPlugIn;
}  // namespace

MirexClientPlugIn& ThePlugIn() { return gPlugIn; }

bool16 MirexClientPlugIn::Load() {
  if (!PlugIn::Load()) return kFalse;
  GRUser* user = GRUser::Instance();
  if (!user) return kFalse;
  // The artwork model draws through the graphics manager and the font engine, which are reached only
  // through the binder; without its client the plug-in cannot work.
  return ZIBClientStartup(user->GetZIBProcLookup()) ? kTrue : kFalse;
}

bool16 MirexClientPlugIn::Unload() {
  const bool16 answer = PlugIn::Unload();
  ZIBClientTerminate();
  return answer;
}

extern "C" IPlugIn* GetPlugIn() { return &gPlugIn; }
