// The visitor of a script rule boss: it names the object types the rule's script set and records
// nothing. Script rules register and configure; checking them is not built.
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/RuleScriptAccess.h"

namespace {

class PreflightScriptRuleVisitor final : public CQRUnknown<IPreflightRuleVisitor> {
 public:
  using CQRUnknown::CQRUnknown;

  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    ZorpVector<ClassID> types;
    if (InterfacePtr<IPreflightScriptRuleInfo> info = ScriptRuleInfo()) info->GetObjectTypes(types);
    return types;
  }
  void Visit(IPreflightVisitInfo*) override {}
  void AggregateResults(IPreflightProcess*, const ZorpVector<uint32>&, IPreflightAggregatedResults*,
                        uint32) override {}
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }

 private:
  // Looked up once, at the first need: the rule boss's ID is read from its stream after the visitor
  // is made.
  InterfacePtr<IPreflightScriptRuleInfo> ScriptRuleInfo() {
    if (!fLookedUp) {
      fLookedUp = true;
      InterfacePtr<IPreflightRuleInfo> own(this, kPreflightRuleInfoIID);
      InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
      if (own && utils) fInfo.reset(utils->QueryScriptRuleInfo(own->GetRuleID()));
    }
    return fInfo;
  }

  bool fLookedUp = false;
  InterfacePtr<IPreflightScriptRuleInfo> fInfo;
};

const preflight::FactoryRecord<PreflightScriptRuleVisitor> gPreflightScriptRuleVisitorRecord{
    kPreflightScriptRuleVisitorImpl};

}  // namespace
