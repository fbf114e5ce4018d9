// The script face of a rule of a profile, on the rule boss itself and stored with it: 'PSRI' for a
// rule whose script rule is registered, 'PFRI' for every other rule, worked out on every call.
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/IScript.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleScriptUtils.h"
#include "rules/RuleScriptAccess.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

namespace codes = PreflightScriptCodes;

class PreflightRuleInstanceScript final : public CScript {
 public:
  using CScript::CScript;

  ScriptID GetObjectType(const ScriptInfo&) const override {
    InterfacePtr<IPreflightRuleInfo> rule(this, kPreflightRuleInfoIID);
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    return rule && utils && utils->IsScriptRuleReady(rule->GetRuleID()) ? codes::kScriptRuleInstanceType
                                                                        : codes::kNativeRuleInstanceType;
  }

  void SetObjectType(ScriptID type, const ScriptInfo&) override {
    if (type == fType) return;
    PreDirty();
    fType = type;
  }

  IQRUnknown* QueryParent(IID iid, const ScriptInfo&) const override {
    InterfacePtr<IPreflightRuleInfo> rule(this, kPreflightRuleInfoIID);
    InterfacePtr<IPreflightProfile> profile(rule ? rule->QueryProfile() : nullptr);
    return profile ? profile->QueryInterface(iid) : nullptr;
  }

  // The stored type first, then the host's part.
  void ReadWrite(IQRStream* s, ImplementationID impl) {
    if (!s || !s->IsOk()) return;
    uint32 type = fType.Get();
    s->XferInt32(type);
    if (s->IsReading() && s->IsOk()) fType = ScriptID(type);
    CScript::ReadWrite(s, impl);
  }

 private:
  ScriptID fType;
};

const preflight::FactoryRecord<PreflightRuleInstanceScript, preflight::Persistence::kPersistent>
    gPreflightRuleInstanceScriptRecord{kPreflightRuleInstanceScriptImpl};

}  // namespace
