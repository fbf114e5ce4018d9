// The script object of a preflight process ('PrP1'): a proxy that holds nothing but the process ID,
// and finds its process again by that ID on every request.
#include "host/IScript.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

class PreflightProcessScript final : public CProxyScript {
 public:
  using CProxyScript::CProxyScript;

  ScriptID GetObjectType(const ScriptInfo&) const override { return PreflightScriptCodes::kProcessType; }

  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo&) const override {
    if (!out) return;
    *out = ScriptObjectSpecifier{ScriptData::Int32(int32(preflightscript::ProcessIDOf(this))),
                                 PreflightScriptCodes::kProcessType, ScriptCodes::kFormByID};
  }

  bool16 HasBeenDeleted(const ScriptInfo&) const override {
    InterfacePtr<IPreflightProcessManager> processes = preflightscript::ProcessManager();
    return !processes || processes->FindProcessIndexByID(preflightscript::ProcessIDOf(this)) < 0 ? kTrue
                                                                                                 : kFalse;
  }
};

const preflight::FactoryRecord<PreflightProcessScript> gPreflightProcessScriptRecord{
    kPreflightProcessScriptImpl};

}  // namespace
