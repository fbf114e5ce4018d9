// The script face of one rule-data item: a proxy under its rule, holding a copy of the item taken
// when it was made, named by its key.
#include "host/IScript.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleData.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

class PreflightRuleDataScript final : public CProxyScript {
 public:
  using CProxyScript::CProxyScript;

  ScriptID GetObjectType(const ScriptInfo&) const override { return PreflightScriptCodes::kRuleDataType; }
  void SetObjectType(ScriptID, const ScriptInfo&) override {}

  void GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const override {
    if (!out) return;
    InterfacePtr<IPreflightRuleData> own(this, kPreflightRuleDataIID);
    QRString key("");
    if (own) own->GetFirstDataKey(&key);
    key.SetTranslatable(false);
    *out = ScriptObjectSpecifier{ScriptData::String(key), GetObjectType(context), ScriptCodes::kFormByName};
  }
};

const preflight::FactoryRecord<PreflightRuleDataScript> gPreflightRuleDataScriptRecord{
    kPreflightRuleDataScriptImpl};

}  // namespace
