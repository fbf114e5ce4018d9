// The table of the 37 built-in rules, and the mark by which each rule's own file says that the rule
// is built. The native rule service offers exactly the rows whose rule is registered.
//
//   const preflight::rules::BuiltInRuleRegistration gOversetTextRule{"TRVO_OversetText"};
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "host/IDs.h"
#include "host/WideString.h"

namespace preflight::rules {

struct BuiltInRuleRow {
  ClassID bossClass;
  std::string_view ruleID;
  std::string_view nameKey;
  // Constant text, so that no column depends on the order of static initialisation.
  std::string_view categoryKey;
  std::string_view ordering;
};

// All rows, in table order.
std::span<const BuiltInRuleRow> BuiltInRuleTable();
// Nil for an ID that no row has.
const BuiltInRuleRow* FindBuiltInRuleRow(const WideString& ruleID);

// One static object per built rule, in the rule's own file. Construction pushes it onto a list whose
// head is constant-initialised, so registrations of any file, in any order, are all seen.
class BuiltInRuleRegistration {
 public:
  explicit BuiltInRuleRegistration(std::string_view ruleID);
  BuiltInRuleRegistration(const BuiltInRuleRegistration&) = delete;
  BuiltInRuleRegistration& operator=(const BuiltInRuleRegistration&) = delete;

  std::string_view RuleID() const { return fRuleID; }
  const BuiltInRuleRegistration* Next() const { return fNext; }

 private:
  std::string_view fRuleID;
  const BuiltInRuleRegistration* fNext;
};

bool IsBuiltInRuleRegistered(const WideString& ruleID);
// The rows of the registered rules, in table order.
std::vector<const BuiltInRuleRow*> RegisteredBuiltInRules();

// The description every built-in rule carries.
inline constexpr std::string_view kBuiltInRuleDescription = "Quillane Standard Rule Set";

}  // namespace preflight::rules
