// The script object of a script rule ('PFSR') and the script proxy of a built-in rule ('PFNR'): it
// keeps the script type code it is given, by which the script-rule manager tells script rules apart,
// and names its rule by ID under the application.
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleInfo.h"

namespace {

InterfacePtr<IScript> DefaultParent() {
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  return InterfacePtr<IScript>(utils ? utils->QueryDefaultParent() : nullptr);
}

class PreflightRuleScript final : public CProxyScript {
 public:
  using CProxyScript::CProxyScript;

  ScriptID GetObjectType(const ScriptInfo&) const override { return fType; }
  void SetObjectType(ScriptID type, const ScriptInfo&) override { fType = type; }

  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override {
    if (!out) return;
    InterfacePtr<IPreflightRuleInfo> rule(this, kPreflightRuleInfoIID);
    QRString id(rule ? rule->GetRuleID() : WideString());
    id.SetTranslatable(false);
    *out = ScriptObjectSpecifier{ScriptData::String(id), GetObjectType(context), ScriptCodes::kFormByName};
  }

  IDataBase* GetDataBase(const ScriptInfo& context) const override {
    InterfacePtr<IScript> parent = DefaultParent();
    return parent ? parent->GetDataBase(context) : nullptr;
  }

  IQRUnknown* QueryParent(IID iid, const ScriptInfo&) const override {
    InterfacePtr<IScript> parent = DefaultParent();
    return parent ? parent->QueryInterface(iid) : nullptr;
  }

  bool16 HasBeenDeleted(const ScriptInfo&) const override { return kFalse; }

 private:
  ScriptID fType;
};

const preflight::FactoryRecord<PreflightRuleScript> gPreflightRuleScriptRecord{kPreflightRuleScriptImpl};

}  // namespace
