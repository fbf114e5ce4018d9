// The result object of a rule ('PVRt', under the property "rsVS" of a rule): a proxy named by its
// rule's ID. Its result properties are refused: script rules do not report yet.
#include "host/IScript.h"
#include "host/IScriptProvider.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

namespace codes = PreflightScriptCodes;

// Answers scripts that ask for a rule's result. The provider defines the result as a singleton
// under its property, turns away two result properties and passes every other access to its base
// class. The proxy gives the object's type and builds its specifier from the rule that is its
// parent. The two factory records tie both classes to their implementation IDs.
class PreflightRuleResultScript final : public CProxyScript {
 public:
  using CProxyScript::CProxyScript;

  ScriptID GetObjectType(const ScriptInfo&) const override { return codes::kRuleResultType; }

  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override {
    if (!out) return;
    // The rule info is queried on the parent, not on this proxy; without it the specifier is still
    // written, with an empty name.
    InterfacePtr<IPreflightRuleInfo> rule(
        static_cast<IPreflightRuleInfo*>(QueryParent(kPreflightRuleInfoIID, context)));
    QRString id(rule ? rule->GetRuleID() : WideString());
    id.SetTranslatable(false);
    *out = ScriptObjectSpecifier{ScriptData::String(id), codes::kRuleResultType, ScriptCodes::kFormByName};
  }
};

class PreflightRuleResultScriptProvider final : public SingletonScriptProvider {
 public:
  explicit PreflightRuleResultScriptProvider(IQRBoss* boss) : SingletonScriptProvider(boss) {
    DefineSingleton(codes::kRuleResultType, codes::kRuleResult, kPreflightRuleResultScriptBoss);
  }

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    // The test comes before the request's kind is looked at, so reading and writing fail alike.
    if (code == codes::kResultSC || code == codes::kResultSD) return kInvalidScriptObjectError;
    return SingletonScriptProvider::AccessProperty(code, data, target);
  }
};

const preflight::FactoryRecord<PreflightRuleResultScript> gPreflightRuleResultScriptRecord{
    kPreflightRuleResultScriptImpl};
const preflight::FactoryRecord<PreflightRuleResultScriptProvider> gPreflightRuleResultScriptProviderRecord{
    kPreflightRuleResultScriptProviderImpl};

}  // namespace
