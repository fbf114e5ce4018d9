// Duplicating and comparing one rule; on every rule boss.
#pragma once

#include "host/IQRUnknown.h"

class IDataBase;
class IPreflightRuleInfo;

class IPreflightRuleUtilities : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80417};

  // A new rule boss of the same class in `db` (nil: in none) with this rule's information and data
  // copied and no owning profile, with a reference for the caller; nil when it cannot be made.
  virtual IPreflightRuleInfo* DuplicateRule(IDataBase* db) const = 0;
  // Called before the rule boss is deleted.
  virtual void PrepareForDeletion() = 0;
  // Equal rule information and equal rule data; false for nil.
  virtual bool IsEqualRule(const IPreflightRuleInfo* other) const = 0;
};
constexpr IID kPreflightRuleUtilitiesIID = IPreflightRuleUtilities::kDefaultIID;
