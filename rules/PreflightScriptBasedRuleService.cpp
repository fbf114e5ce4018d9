// The rule service of script rules: the IDs the rule scripts registered (the scripts run at the
// first request), no categories, and rule bosses of class 80416 made from the script objects.
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleService.h"
#include "rules/IPreflightScriptRuleManager.h"
#include "rules/RuleScriptAccess.h"

namespace {

class PreflightScriptBasedRuleService final : public CQRUnknown<IPreflightRuleService> {
 public:
  using CQRUnknown::CQRUnknown;

  std::vector<WideString> GetRuleIDs() const override {
    std::vector<WideString> ids;
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    InterfacePtr<IPreflightScriptRuleManager> manager(utils ? utils->QueryScriptRuleManager() : nullptr);
    if (!manager) return ids;
    manager->LoadScriptRules();
    const int32 count = manager->GetScriptRuleCount();
    for (int32 i = 0; i < count; ++i) ids.push_back(manager->GetNthScriptRuleID(i));
    return ids;
  }
  QRString GetRuleCategory(const WideString&) const override { return QRString(std::u16string()); }
  QRString GetRuleSortKey(const WideString&) const override { return QRString(std::u16string()); }

  IPreflightRuleInfo* CreateRule(const WideString& ruleID, IDataBase* db) const override {
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    return utils ? utils->CreateScriptRuleBoss(db, ruleID) : nullptr;
  }
};

const preflight::FactoryRecord<PreflightScriptBasedRuleService> gPreflightScriptBasedRuleServiceRecord{
    kPreflightScriptBasedRuleServiceImpl};

}  // namespace
