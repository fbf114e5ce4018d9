// The ordered rule list of a profile. A profile in a database keeps its rules as UIDs of rule bosses
// in the same database; a profile in no database keeps references to rule bosses in none.
#pragma once

#include "host/IQRUnknown.h"
#include "host/WideString.h"

class IPreflightRuleInfo;
class IQRStream;

class IPreflightProfileRules : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80409};

  virtual int32 GetRuleCount() const = 0;
  // The rule at `index` with a reference for the caller; nil outside 0 .. count - 1.
  virtual IPreflightRuleInfo* QueryRule(int32 index) const = 0;
  // The last rule with that ID; nil when none.
  virtual IPreflightRuleInfo* QueryRuleByID(const WideString& ruleID) const = 0;
  // Searched from the last rule to the first; -1 when none.
  virtual int32 FindRuleIndexByID(const WideString& ruleID) const = 0;
  // The position of that rule boss; -1 when absent.
  virtual int32 FindRuleIndex(const IQRUnknown* rule) const = 0;
  // Appends the rule and makes this profile its owner. A profile in a database takes only rules of
  // its own database; other rules are refused and nothing changes.
  virtual void AddRule(IPreflightRuleInfo* rule) = 0;
  // Removes the rule at `index` and clears its owner; an index outside the list changes nothing.
  // With `deleteRule`, a rule boss in a database is deleted too.
  virtual void RemoveRule(int32 index, bool deleteRule) = 0;
  virtual void RemoveAllRules(bool deleteRules) = 0;
  // Replaces the own rules by duplicates of the source's, in the source's order.
  virtual void CopyRulesFrom(const IPreflightProfileRules* source) = 0;
  // The same rules by ID, rule information and rule data, in any order. Nil is never equal.
  virtual bool IsEqual(const IPreflightProfileRules* other) const = 0;
  // Brings every rule's data to its rule's current keys.
  virtual void UpdateAllRuleData() = 0;
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;
};
constexpr IID kPreflightProfileRulesIID = IPreflightProfileRules::kDefaultIID;
// The protocol of changes to the rule list of a profile.
constexpr IID kPreflightProfileRulesProtocol = kPreflightProfileRulesIID;
