// What only script rules have, on the script object of each rule: the object types it visits and
// the three functions the script stored. Neither persistent nor streamed.
#include "host/IScript.h"
#include "host/InterfacePtr.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

// One stored function: a held reference and the mark that one was ever set.
struct StoredFunction {
  InterfacePtr<IQRUnknown> function;
  bool has = false;

  void Set(IQRUnknown* f) {
    if (!f) return;
    has = true;
    function = InterfacePtr<IQRUnknown>::Share(f);
  }
};

class PreflightScriptRuleInfo final : public CQRUnknown<IPreflightScriptRuleInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  WideString GetRuleID() const override { return fRuleID; }
  void SetRuleID(const WideString& ruleID) override { fRuleID = ruleID; }

  bool IsScriptRule() const override {
    InterfacePtr<IScript> script(this, kScriptIID);
    return script && script->GetObjectType(ScriptInfo()) == PreflightScriptCodes::kScriptRuleType;
  }

  void SetObjectTypes(const ZorpVector<ClassID>& types) override { fTypes = types; }
  void GetObjectTypes(ZorpVector<ClassID>& out) const override { out = fTypes; }

  bool HasCheckFunction() const override { return fCheck.has; }
  IQRUnknown* GetCheckFunction() const override { return fCheck.function.get(); }
  void SetCheckFunction(IQRUnknown* f) override { fCheck.Set(f); }
  bool HasSecondFunction() const override { return fSecond.has; }
  IQRUnknown* GetSecondFunction() const override { return fSecond.function.get(); }
  void SetSecondFunction(IQRUnknown* f) override { fSecond.Set(f); }
  bool HasUIFunction() const override { return fUI.has; }
  IQRUnknown* GetUIFunction() const override { return fUI.function.get(); }
  void SetUIFunction(IQRUnknown* f) override { fUI.Set(f); }

 private:
  WideString fRuleID;
  ZorpVector<ClassID> fTypes;
  StoredFunction fCheck, fSecond, fUI;
};

const preflight::FactoryRecord<PreflightScriptRuleInfo> gPreflightScriptRuleInfoRecord{
    kPreflightScriptRuleInfoImpl};

}  // namespace
