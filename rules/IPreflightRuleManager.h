// Every known rule by ID, with the service that owns it and its category; on the session boss.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/WideString.h"

class IDataBase;
class IPreflightRuleInfo;
class IPreflightRuleService;

class IPreflightRuleManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80433};

  // Collects the rules of every rule service, then gives the first session profile every rule when
  // it has none (five of them on).
  virtual void Startup() = 0;
  // Releases the services; the rule IDs and categories stay.
  virtual void Shutdown() = 0;
  // Registers the rules of the provider of class `providerClass` again: all of them for an empty ID,
  // else that one. True when at least one rule was registered.
  virtual bool RegisterRuleService(ClassID providerClass, const WideString& ruleID) = 0;
  // Every known rule ID in WideString order.
  virtual std::vector<WideString> GetRuleIDs() const = 0;
  // With a reference for the caller; nil for an unknown ID.
  virtual IPreflightRuleService* QueryRuleService(const WideString& ruleID) const = 0;
  virtual IPreflightRuleInfo* CreateRule(const WideString& ruleID, IDataBase* db) const = 0;
  // Every non-empty category key in order.
  virtual void GetCategories(std::vector<QRString>& out) const = 0;
  virtual void GetRulesInCategory(const QRString& category, std::vector<WideString>& out) const = 0;
  // Empty for an unknown ID.
  virtual void GetRuleCategory(QRString* out, const WideString& ruleID) const = 0;

  // The form the scripting layer uses.
  void GetRuleIDs(std::vector<WideString>& out) const { out = GetRuleIDs(); }
};
constexpr IID kPreflightRuleManagerIID = IPreflightRuleManager::kDefaultIID;
