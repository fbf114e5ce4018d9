// A script object: what a script sees of one object of the host or of a plug-in. Only its object
// type is part of this host's scripting so far.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"

// The context of a scripting request: the calling script's version and its engine.
struct ScriptInfo {
  int32 majorVersion = 0;
  int32 minorVersion = 0;
  ScriptID engine;
};

class QUILL_HOST_API IScript : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{30460};

  // The script type code of the object (a four-character code such as 'PFSR'); 0 until one is set.
  virtual ScriptID GetObjectType(const ScriptInfo& context) const = 0;
  virtual void SetObjectType(ScriptID type, const ScriptInfo& context) = 0;
};
constexpr IID kScriptIID = IScript::kDefaultIID;

// The base of script objects made on request (not stored with their object).
class QUILL_HOST_API CProxyScript : public CQRUnknown<IScript> {
 public:
  explicit CProxyScript(IQRBoss* boss) : CQRUnknown(boss) {}
};
