// The rule service of the built-in rules: the rows of the built-in rule table whose rule is built.
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleService.h"
#include "rules/IPreflightRuleVisitor.h"

namespace {

using preflight::rules::BuiltInRuleRow;

// Answers questions about the built-in rules from the rows of a table and turns a row into a new
// rule boss. Lookups by ID go through Find, which yields a row just for a registered rule, so any
// other ID gets an empty string or nil. The service holds no state of its own. Text from the table
// is wrapped with translation during the call switched off.
QRString Key(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

class PreflightNativeRuleService final : public CQRUnknown<IPreflightRuleService> {
 public:
  using CQRUnknown::CQRUnknown;

  std::vector<WideString> GetRuleIDs() const override {
    std::vector<WideString> ids;
    for (const BuiltInRuleRow* row : preflight::rules::RegisteredBuiltInRules())
      ids.emplace_back(row->ruleID);
    return ids;
  }
  QRString GetRuleCategory(const WideString& ruleID) const override {
    const BuiltInRuleRow* row = Find(ruleID);
    return row ? Key(row->categoryKey) : QRString(std::u16string());
  }
  QRString GetRuleSortKey(const WideString& ruleID) const override {
    const BuiltInRuleRow* row = Find(ruleID);
    return row ? Key(row->ordering) : QRString(std::u16string());
  }

  IPreflightRuleInfo* CreateRule(const WideString& ruleID, IDataBase* db) const override {
    const BuiltInRuleRow* row = Find(ruleID);
    // Nil also for a registered row whose boss class is not valid, so an ID from GetRuleIDs is no
    // promise of a rule.
    if (!row || !row->bossClass.IsValid()) return nullptr;
    InterfacePtr<IPreflightRuleInfo> rule(
        static_cast<IPreflightRuleInfo*>(db ? CreateObject(db, row->bossClass, kPreflightRuleInfoIID)
                                            : CreateObject(row->bossClass, kPreflightRuleInfoIID)));
    if (!rule) return nullptr;
    rule->SetRuleID(ruleID);
    rule->SetName(Key(row->nameKey));
    rule->SetDescription(Key(preflight::rules::kBuiltInRuleDescription));
    InterfacePtr<IPreflightRuleVisitor> visitor(rule.get(), kPreflightRuleVisitorIID);
    // On a fresh boss this fills in the default data, since the visitor gives missing keys their
    // defaults. The state is not set here and stays as the boss starts.
    if (visitor) visitor->UpdateRuleData();
    return rule.forget();
  }

 private:
  // Only rules that are built belong to the service.
  static const BuiltInRuleRow* Find(const WideString& ruleID) {
    return preflight::rules::IsBuiltInRuleRegistered(ruleID) ? preflight::rules::FindBuiltInRuleRow(ruleID)
                                                             : nullptr;
  }
};

const preflight::FactoryRecord<PreflightNativeRuleService> gPreflightNativeRuleServiceRecord{
    kPreflightNativeRuleServiceImpl};

}  // namespace
