// The session's manager of rules written as scripts.
#pragma once

#include "host/IQRUnknown.h"

class IPreflightScriptRuleManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80426};

  // Makes the manager ready; the rule-script folder is read later, when its rules are first asked for.
  virtual void Initialize() = 0;
  virtual void Shutdown() = 0;
};
constexpr IID kPreflightScriptRuleManagerIID = IPreflightScriptRuleManager::kDefaultIID;
