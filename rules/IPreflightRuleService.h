// A provider of rules: the built-in rule table or the rules registered by rule scripts. Its boss
// also declares the service kPreflightRuleService.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/WideString.h"

class IDataBase;
class IPreflightRuleInfo;

class IPreflightRuleService : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80414};

  virtual std::vector<WideString> GetRuleIDs() const = 0;
  // The category key of the rule; empty for an ID the service does not have.
  virtual QRString GetRuleCategory(const WideString& ruleID) const = 0;
  // The string that orders the rule within its category; empty for an ID the service does not have.
  virtual QRString GetRuleSortKey(const WideString& ruleID) const = 0;
  // A new rule boss in `db` (nil: in none) with its ID, name and description set, state 0 and its
  // default data, with a reference for the caller; nil for an unknown ID.
  virtual IPreflightRuleInfo* CreateRule(const WideString& ruleID, IDataBase* db) const = 0;

  // The form the scripting layer uses.
  void GetRuleIDs(std::vector<WideString>& out) const { out = GetRuleIDs(); }
};
constexpr IID kPreflightRuleServiceIID = IPreflightRuleService::kDefaultIID;
