// The rule-script utilities: the script-rule manager, rule bosses of script rules, the proxy script
// objects of rules, rule-data items and rule results, rule data to and from script lists, and the
// scripting codes of rule states and data types.
#include <algorithm>
#include <iterator>

#include "host/IDataBase.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleScriptUtils.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/IPreflightScriptRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RulesAccess.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

namespace codes = PreflightScriptCodes;

// Rule states and their scripting codes.
constexpr std::pair<int32, ScriptID> kStateCodes[] = {
    {0, codes::kStateOff}, {1, codes::kStateInfo}, {2, codes::kStateWarning}, {3, codes::kStateError}};
// Rule-data value types (ScriptData types) and their scripting codes.
constexpr std::pair<int32, ScriptID> kTypeCodes[] = {
    {ScriptData::kBoolean, codes::kTypeBoolean},   {ScriptData::kString, codes::kTypeString},
    {ScriptData::kShortInt, codes::kTypeShortInt}, {ScriptData::kInt32, codes::kTypeInteger},
    {ScriptData::kReal, codes::kTypeReal},         {ScriptData::kObject, codes::kTypeObject},
    {ScriptData::kList, codes::kTypeList}};

// Linear search by value; the first match wins. CodeOf(kStateCodes, 2) gives kStateWarning, while
// a value outside the table, such as 7, gives a default ScriptID, so callers get a result for
// every input and no error.
template <size_t N>
ScriptID CodeOf(const std::pair<int32, ScriptID> (&table)[N], int32 value) {
  for (const auto& [v, code] : table)
    if (v == value) return code;
  return ScriptID();
}

// The reverse search. An unknown code gives 0, which in the state table is also the value of
// kStateOff, so the result alone does not tell the two apart.
template <size_t N>
int32 ValueOf(const std::pair<int32, ScriptID> (&table)[N], ScriptID code) {
  for (const auto& [v, c] : table)
    if (c == code) return v;
  return 0;
}

// The pointer takes over the reference that QueryUtils hands out, so callers need no release of
// their own, but they must test it for null.
InterfacePtr<IScriptUtils> HostScriptUtils() {
  return InterfacePtr<IScriptUtils>(UtilsBoss::QueryUtils<IScriptUtils>());
}

// Keeps no fields: each call looks up the session's script-rule manager or the rule manager
// afresh, so nothing here goes stale when rules are registered or removed. Methods that return an
// interface pointer hand the caller a reference to release, or null on failure.
class PreflightRuleScriptUtils final : public CQRUnknown<IPreflightRuleScriptUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  IPreflightScriptRuleManager* QueryScriptRuleManager() override {
    ISession* session = GetExecutionContextSession();
    return session ? static_cast<IPreflightScriptRuleManager*>(
                         session->QueryInterface(kPreflightScriptRuleManagerIID))
                   : nullptr;
  }

  // Returns the general rule information that the manager keeps; QueryScriptRuleInfo below returns
  // the script-specific interface of the registered object instead.
  IPreflightRuleInfo* QueryScriptRuleInfoOf(const WideString& ruleID) override {
    InterfacePtr<IPreflightScriptRuleManager> manager(QueryScriptRuleManager());
    return manager ? manager->QueryScriptRuleInfo(ruleID) : nullptr;
  }

  void RemoveScriptRule(const WideString& ruleID) override {
    if (InterfacePtr<IPreflightScriptRuleManager> manager{QueryScriptRuleManager()})
      manager->RemoveScriptRule(ruleID);
  }

  // Being registered is not enough: the object must also carry script-rule information that
  // reports itself as a script rule.
  bool IsScriptRuleReady(const WideString& ruleID) override {
    InterfacePtr<IPreflightScriptRuleInfo> info(QueryScriptRuleInfo(ruleID));
    return info && info->IsScriptRule();
  }

  // With builtIn false, the answer is the script interface of the registered object itself. With
  // builtIn true, it is a new proxy filled from a freshly created rule, so each call gives a
  // separate object. That branch accepts any ID in the rule manager's list.
  IScript* QueryAvailableRuleScriptObject(const WideString& ruleID, bool builtIn) override {
    if (!builtIn) {
      InterfacePtr<IPreflightRuleInfo> registered(FindObject(ruleID));
      return registered ? static_cast<IScript*>(registered->QueryInterface(kScriptIID)) : nullptr;
    }
    InterfacePtr<IPreflightRuleManager> manager(preflight::rules::QueryRuleManager());
    if (!manager) return nullptr;
    // GetRuleIDs returns by value, so the list is held in a local: the search and the later
    // distance calculation need iterators into one and the same vector.
    const std::vector<WideString> ids = manager->GetRuleIDs();
    auto found = std::find(ids.begin(), ids.end(), ruleID);
    if (found == ids.end()) return nullptr;
    // A null database makes a memory rule, needed only as the source of the rule information
    // copied below.
    InterfacePtr<IPreflightRuleInfo> fresh(manager->CreateRule(ruleID, nullptr));
    InterfacePtr<IScriptUtils> utils = HostScriptUtils();
    if (!fresh || !utils) return nullptr;
    InterfacePtr<IScript> root(utils->QueryDefaultParent());
    // The last argument is the rule's position in the ID list: the third ID is passed as 2. It
    // therefore depends on which rules are known at the time of the call.
    InterfacePtr<IScript> proxy(utils->CreateProxyScriptObject(ScriptInfo(), kPreflightScriptRuleScriptBoss,
                                                               codes::kNativeRuleType, root,
                                                               int32(std::distance(ids.begin(), found))));
    InterfacePtr<IPreflightRuleInfo> info(proxy.get(), kPreflightRuleInfoIID);
    InterfacePtr<IPreflightScriptRuleInfo> scriptInfo(proxy.get(), kPreflightScriptRuleInfoIID);
    if (!info || !scriptInfo) return nullptr;
    // The rule information and the script-rule information are separate interfaces on the proxy,
    // so the ID has to be set on the second one as well.
    info->CopyFrom(fresh);
    scriptInfo->SetRuleID(ruleID);
    return proxy.forget();
  }

  // A registered script rule takes precedence over the rule manager's entry for the same ID. The
  // second lookup also runs when the registered object has no script interface.
  IScript* QueryScriptRuleScriptObject(const WideString& ruleID) override {
    if (IScript* registered = QueryAvailableRuleScriptObject(ruleID, false)) return registered;
    return QueryAvailableRuleScriptObject(ruleID, true);
  }

  IPreflightScriptRuleInfo* QueryScriptRuleInfo(const WideString& ruleID) override {
    InterfacePtr<IPreflightRuleInfo> registered(FindObject(ruleID));
    return registered ? static_cast<IPreflightScriptRuleInfo*>(
                            registered->QueryInterface(kPreflightScriptRuleInfoIID))
                      : nullptr;
  }

  // Works only for an ID that is already registered. The new boss, in the database or in memory
  // when db is null, receives the registered rule's information; no rule data is copied here.
  IPreflightRuleInfo* CreateScriptRuleBoss(IDataBase* db, const WideString& ruleID) override {
    InterfacePtr<IPreflightRuleInfo> registered(FindObject(ruleID));
    if (!registered) return nullptr;
    InterfacePtr<IPreflightRuleInfo> rule(static_cast<IPreflightRuleInfo*>(
        db ? CreateObject(db, kPreflightScriptRuleBoss, kPreflightRuleInfoIID)
           : CreateObject(kPreflightScriptRuleBoss, kPreflightRuleInfoIID)));
    if (!rule) return nullptr;
    rule->CopyFrom(registered);
    return rule.forget();
  }

  // A rule that is null or lacks rule information yields an empty ID, so an old value in the
  // output never survives the call.
  void GetRuleIDOf(WideString* out, const IQRUnknown* rule) override {
    if (!out) return;
    InterfacePtr<IPreflightRuleInfo> info(rule, kPreflightRuleInfoIID);
    *out = info ? info->GetRuleID() : WideString();
  }

  // Wraps one key and its value as a script object whose parent is the script object of the whole
  // data.
  IScript* QueryRuleDataScriptObject(const IPreflightRuleData* data, const QRString& key) override {
    InterfacePtr<IScriptUtils> utils = HostScriptUtils();
    if (!data || !utils) return nullptr;
    ScriptData value;
    bool found = false;
    // The found flag, not the value, decides whether the key exists, so a key that holds an empty
    // value still gets its object.
    data->GetData(key, ScriptData(), &value, &found);
    if (!found) return nullptr;
    InterfacePtr<IScript> parent(static_cast<IScript*>(data->QueryInterface(kScriptIID)));
    InterfacePtr<IScript> proxy(utils->CreateProxyScriptObject(ScriptInfo(), kPreflightRuleDataScriptBoss,
                                                               codes::kRuleDataType, parent, 0));
    InterfacePtr<IPreflightRuleData> own(proxy.get(), kPreflightRuleDataIID);
    if (!own) return nullptr;
    // The item carries its value in its own rule data under the same key, which is where
    // ScriptListToRuleData reads it back.
    own->SetData(key, value);
    return proxy.forget();
  }

  // Null data gives an empty list, and a key whose object cannot be made is left out; both still
  // return success.
  ErrorCode RuleDataToScriptList(const IPreflightRuleData* data, ScriptData* out) override {
    std::vector<InterfacePtr<IScript>> objects;
    if (data) {
      std::vector<QRString> keys;
      data->GetDataKeys(keys);
      for (const QRString& key : keys)
        if (InterfacePtr<IScript> item{QueryRuleDataScriptObject(data, key)})
          objects.push_back(std::move(item));
    }
    // The raw pointers carry no counts; the vector of smart pointers above keeps the items alive
    // while the list is being set.
    std::vector<IQRUnknown*> raw;
    for (const InterfacePtr<IScript>& o : objects) raw.push_back(o.get());
    if (out) out->SetObjectList(raw);
    return kSuccess;
  }

  // Adds to the target without clearing it first, so keys that the list does not mention stay.
  // Items are applied in list order, which makes a later item the last to set a repeated key.
  ErrorCode ScriptListToRuleData(IPreflightRuleData* data, const ScriptData& list) override {
    std::vector<InterfacePtr<IQRUnknown>> objects;
    // Checked before the target, so a value that is not a usable object list reports its error
    // even when data is null.
    if (ErrorCode e = list.GetObjectList(&objects); e != kSuccess) return e;
    if (!data) return kSuccess;
    for (const InterfacePtr<IQRUnknown>& object : objects) {
      InterfacePtr<IPreflightRuleData> item(object.get(), kPreflightRuleDataIID);
      if (!item) continue;
      QRString key;
      // Only the first key of an item is taken, matching the single key that
      // QueryRuleDataScriptObject puts into each one.
      item->GetFirstDataKey(&key);
      ScriptData value;
      item->GetData(key, ScriptData(), &value, nullptr);
      data->SetData(key, value);
    }
    return kSuccess;
  }

  void GetScriptTypeOfData(ScriptID* out, const ScriptData& value) override {
    if (out) *out = CodeOf(kTypeCodes, value.GetType());
  }
  int32 GetDataTypeOfScriptType(ScriptID code) override { return ValueOf(kTypeCodes, code); }

  // Only creates the proxy under the given parent; filling in the result is left to the caller.
  IScript* QueryRuleResultScriptObject(IScript* parent) override {
    InterfacePtr<IScriptUtils> utils = HostScriptUtils();
    return utils ? utils->CreateProxyScriptObject(ScriptInfo(), kPreflightRuleResultScriptBoss,
                                                  codes::kRuleResultType, parent, 0)
                 : nullptr;
  }

  // Together with GetSeverityOfScriptEnum this round-trips the four table states: 3 becomes
  // kStateError and comes back as 3.
  void GetScriptSeverity(ScriptID* out, int32 state) override {
    if (out) *out = CodeOf(kStateCodes, state);
  }
  int32 GetSeverityOfScriptEnum(ScriptID code) override { return ValueOf(kStateCodes, code); }

 private:
  // The lookup behind every method here that needs the registered object. Callers put the result
  // straight into an InterfacePtr, which releases it.
  IPreflightRuleInfo* FindObject(const WideString& ruleID) {
    InterfacePtr<IPreflightScriptRuleManager> manager(QueryScriptRuleManager());
    return manager ? manager->FindScriptRuleObject(ruleID) : nullptr;
  }
};

const preflight::FactoryRecord<PreflightRuleScriptUtils> gPreflightRuleScriptUtilsRecord{
    kPreflightRuleScriptUtilsImpl};

}  // namespace
