// Duplicating and comparing a script rule boss. A copy is made only while a script registers the
// rule's ID; it takes the copied rule's own state, name, description, flag and data.
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleUtilities.h"
#include "rules/RuleScriptAccess.h"

namespace {

// Copies and compares a script rule through two interfaces on the same boss, the rule info and the
// rule data. Both methods look these up from this object at each call, so the class keeps no state
// of its own. Copying needs the info but treats the data as optional, and comparison follows the
// same split.
class PreflightScriptRuleUtilities final : public CQRUnknown<IPreflightRuleUtilities> {
 public:
  using CQRUnknown::CQRUnknown;

  IPreflightRuleInfo* DuplicateRule(IDataBase* db) const override {
    InterfacePtr<IPreflightRuleInfo> own(this, kPreflightRuleInfoIID);
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    if (!own || !utils) return nullptr;
    InterfacePtr<IPreflightRuleInfo> copy(utils->CreateScriptRuleBoss(db, own->GetRuleID()));
    if (!copy) return nullptr;
    copy->CopyFrom(own);
    InterfacePtr<IPreflightRuleData> ownData(this, kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleData> copyData(copy.get(), kPreflightRuleDataIID);
    if (ownData && copyData) copyData->CopyFrom(ownData);
    // The caller receives the reference; the earlier returns leave it nothing to release.
    return copy.forget();
  }

  void PrepareForDeletion() override {}

  bool IsEqualRule(const IPreflightRuleInfo* other) const override {
    if (!other) return false;
    InterfacePtr<IPreflightRuleInfo> ownInfo(this, kPreflightRuleInfoIID);
    if (!ownInfo || !ownInfo->IsEqual(other)) return false;
    InterfacePtr<IPreflightRuleData> ownData(this, kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleData> otherData(other, kPreflightRuleDataIID);
    // With data on one side only, the rules differ; with none on either side, the infos, already
    // found equal, decide.
    if (!ownData || !otherData) return !ownData && !otherData;
    return ownData->IsEqual(otherData);
  }
};

const preflight::FactoryRecord<PreflightScriptRuleUtilities> gPreflightScriptRuleUtilitiesRecord{
    kPreflightScriptRuleUtilitiesImpl};

}  // namespace
