// How the script-rule classes reach the rule-script utilities on the utilities boss.
#pragma once

#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "rules/IPreflightRuleScriptUtils.h"

namespace preflight::rules {

inline InterfacePtr<IPreflightRuleScriptUtils> RuleScriptUtils() {
  return InterfacePtr<IPreflightRuleScriptUtils>(UtilsBoss::QueryUtils<IPreflightRuleScriptUtils>());
}

}  // namespace preflight::rules
