// The script object of a script rule ('PFSR') and the script proxy of a built-in rule ('PFNR'): it
// keeps the script type code it is given, by which the script-rule manager tells script rules apart.
#include "host/IScript.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightRuleScript final : public CProxyScript {
 public:
  using CProxyScript::CProxyScript;

  ScriptID GetObjectType(const ScriptInfo&) const override { return fType; }
  void SetObjectType(ScriptID type, const ScriptInfo&) override { fType = type; }

 private:
  ScriptID fType;
};

const preflight::FactoryRecord<PreflightRuleScript> gPreflightRuleScriptRecord{kPreflightRuleScriptImpl};

}  // namespace
