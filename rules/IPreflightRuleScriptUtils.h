// The way in to script rules for the scripting layer and the script rule bosses, on the utilities
// boss: the script-rule manager, the proxy script objects of rules, rule-data items and rule
// results, rule data to and from script lists, and the scripting codes of rule states and data types.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/ScriptData.h"
#include "host/WideString.h"

class IDataBase;
class IPreflightRuleData;
class IPreflightRuleInfo;
class IPreflightScriptRuleInfo;
class IPreflightScriptRuleManager;
class IScript;

class IPreflightRuleScriptUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80424};

  // Every Query and Create hands out a reference the caller releases; nil where stated.
  virtual IPreflightScriptRuleManager* QueryScriptRuleManager() = 0;
  // Made and registered when the ID is new.
  virtual IPreflightRuleInfo* QueryScriptRuleInfoOf(const WideString& ruleID) = 0;
  virtual void RemoveScriptRule(const WideString& ruleID) = 0;
  virtual bool IsScriptRuleReady(const WideString& ruleID) = 0;
  // builtIn false: the registered script rule's object only. builtIn true: a new 'PFNR' proxy of a
  // rule the rule manager knows, with a copy of a fresh rule's information.
  virtual IScript* QueryAvailableRuleScriptObject(const WideString& ruleID, bool builtIn) = 0;
  // The registered script rule's object, else the built-in proxy; nil when neither knows the ID.
  virtual IScript* QueryScriptRuleScriptObject(const WideString& ruleID) = 0;
  virtual IPreflightScriptRuleInfo* QueryScriptRuleInfo(const WideString& ruleID) = 0;
  // A new script rule boss (class 80416) in `db` with the script object's rule information and no
  // data; nil for an ID that is no registered script rule.
  virtual IPreflightRuleInfo* CreateScriptRuleBoss(IDataBase* db, const WideString& ruleID) = 0;
  virtual void GetRuleIDOf(WideString* out, const IQRUnknown* rule) = 0;
  // A new 'PFRD' proxy under `data`'s rule holding that one key with a copy of its value; nil for
  // an absent key.
  virtual IScript* QueryRuleDataScriptObject(const IPreflightRuleData* data, const QRString& key) = 0;
  // The proxies of every key, in key order. Always 0.
  virtual ErrorCode RuleDataToScriptList(const IPreflightRuleData* data, ScriptData* out) = 0;
  // Sets, for each object of the list (or the single object) that carries rule data, its first key
  // with its value; the read's error for a value that is no object list.
  virtual ErrorCode ScriptListToRuleData(IPreflightRuleData* data, const ScriptData& list) = 0;
  virtual void GetScriptTypeOfData(ScriptID* out, const ScriptData& value) = 0;
  virtual int32 GetDataTypeOfScriptType(ScriptID code) = 0;
  virtual IScript* QueryRuleResultScriptObject(IScript* parent) = 0;
  virtual void GetScriptSeverity(ScriptID* out, int32 state) = 0;
  virtual int32 GetSeverityOfScriptEnum(ScriptID code) = 0;
};
constexpr IID kPreflightRuleScriptUtilsIID = IPreflightRuleScriptUtils::kDefaultIID;
