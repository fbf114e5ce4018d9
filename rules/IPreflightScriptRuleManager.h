// The session's manager of rules written as scripts: it finds the script-rules folder, runs every
// file in it once per session at the first need, and keeps the registry of script rules by ID.
#pragma once

#include "host/IQRUnknown.h"
#include "host/WideString.h"

class IPreflightRuleInfo;

class IPreflightScriptRuleManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80426};

  // Stores the script-rules folder in the session's folder locator; the folder is walked later,
  // when its rules are first asked for.
  virtual void Initialize() = 0;
  // Empties the registry and clears the initialised mark; the folder is never walked again.
  virtual void Shutdown() = 0;
  // Walks the folder and runs its files, once per session, then registers every script rule with
  // the rule manager. Does nothing before Initialize, after a walk, or while one runs.
  virtual void LoadScriptRules() = 0;
  // The rule information of the script rule of that ID, made and registered when the ID is new;
  // with a reference. Loads the scripts first.
  virtual IPreflightRuleInfo* QueryScriptRuleInfo(const WideString& ruleID) = 0;
  virtual void RemoveScriptRule(const WideString& ruleID) = 0;
  // The registered script object's rule information, with a reference; nil for an unknown ID.
  // Loads the scripts first; makes nothing.
  virtual IPreflightRuleInfo* FindScriptRuleObject(const WideString& ruleID) = 0;
  virtual int32 GetScriptRuleCount() const = 0;
  // In ID order; empty outside 0 to count - 1.
  virtual WideString GetNthScriptRuleID(int32 index) const = 0;
  virtual bool IsScriptRuleID(const WideString& ruleID) const = 0;
};
constexpr IID kPreflightScriptRuleManagerIID = IPreflightScriptRuleManager::kDefaultIID;
