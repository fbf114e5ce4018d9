// What only script rules have, on the script object of each rule: the object types it visits and
// the three script functions it stored. This system keeps the functions and never calls them.
#pragma once

#include "host/IQRUnknown.h"
#include "host/WideString.h"
#include "host/ZorpVector.h"

class IPreflightScriptRuleInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80425};

  virtual WideString GetRuleID() const = 0;
  virtual void SetRuleID(const WideString& ruleID) = 0;
  // Whether the own boss's script object is of type 'PFSR' (a registered script rule) rather than
  // the proxy of a built-in rule.
  virtual bool IsScriptRule() const = 0;
  virtual void SetObjectTypes(const ZorpVector<ClassID>& types) = 0;
  virtual void GetObjectTypes(ZorpVector<ClassID>& out) const = 0;
  // Each Get gives the stored function object without a reference (nil when none was set); each
  // Set takes a non-nil function, keeps one reference to it and releases the one it replaces.
  virtual bool HasCheckFunction() const = 0;
  virtual IQRUnknown* GetCheckFunction() const = 0;
  virtual void SetCheckFunction(IQRUnknown* function) = 0;
  virtual bool HasSecondFunction() const = 0;
  virtual IQRUnknown* GetSecondFunction() const = 0;
  virtual void SetSecondFunction(IQRUnknown* function) = 0;
  virtual bool HasUIFunction() const = 0;
  virtual IQRUnknown* GetUIFunction() const = 0;
  virtual void SetUIFunction(IQRUnknown* function) = 0;
};
constexpr IID kPreflightScriptRuleInfoIID = IPreflightScriptRuleInfo::kDefaultIID;
