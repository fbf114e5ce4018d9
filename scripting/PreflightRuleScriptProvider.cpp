// The rules the application makes available as its elements: the built-in rules ('PFNR') and the
// rules that scripts registered ('PFSR'), with the object types a rule visits and the functions a
// script rule stores; "crel" registers a script rule, "delo" removes one.
#include "engine/IPreflightObjectModel.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleService.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/IPreflightScriptRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RuleScriptAccess.h"
#include "scripting/PreflightBaseRuleScriptProvider.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

using namespace preflightscript;
namespace codes = PreflightScriptCodes;

// The utilities are looked up on each use rather than held: the host keeps its providers until the
// session ends, and a provider holding the utilities boss would keep both alive for ever.
// The built-in rule service's class.
constexpr ClassID kNativeRuleServiceClass = kPreflightNativeRuleServiceBoss;

// Serves the two classes of available rules through one path: IDsOf lists the rule IDs of the
// class asked for, and ObjectOf turns an ID into its script object. Counting, indexing and listing
// build on that pair, while a lookup by name goes to ObjectOf directly. The list is built anew on
// each call, so an index holds only until the registered rules change. Property access handles the
// object types and the three functions here and leaves the rest to the base class; creating and
// deleting go through the rule script utilities.
class PreflightRuleScriptProvider final : public PreflightBaseRuleScriptProvider {
 public:
  using PreflightBaseRuleScriptProvider::PreflightBaseRuleScriptProvider;

  // A type that is neither of the two rule classes counts as 0, since IDsOf leaves its list empty
  // for it.
  int32 GetNumObjects(const IScriptRequestData* data, IScript*) override {
    return int32(IDsOf(data->GetDesiredType()).size());
  }

  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript*, int32 n,
                            ScriptObjectList* objects) override {
    const std::vector<WideString> ids = IDsOf(data->GetDesiredType());
    // An index outside the list is no error: with three IDs, n = 3 and n = -1 both append nothing
    // and the call succeeds.
    if (n >= 0 && size_t(n) < ids.size())
      if (InterfacePtr<IScript> object = ObjectOf(ids[size_t(n)])) objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript*, ScriptObjectList* objects) override {
    // An ID whose script object cannot be had is skipped, so the result can be shorter than the
    // count GetNumObjects gives.
    for (const WideString& id : IDsOf(data->GetDesiredType()))
      if (InterfacePtr<IScript> object = ObjectOf(id)) objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) override {
    ScriptData requested;
    if (ErrorCode e = data->GetRequestedName(&requested); e != kSuccess) return e;
    QRString name;
    if (ErrorCode e = requested.GetQRString(&name); e != kSuccess) return e;
    // The rules' script objects are named by ID, so the requested name serves as the ID without a
    // search through IDsOf.
    InterfacePtr<IScript> object = ObjectOf(WideString(name.Units()));
    data->AppendReturnData(parent, data->GetDesiredType(), ScriptData::Object(object.get()));
    return kSuccess;
  }

  // The index is zero-based and follows the order of IDsOf, so it fits the n of AppendNthObject
  // for the same type: in the list A, B, C rule B has index 1. An object without rule info, or a
  // rule of the other class, gives -1.
  int32 GetObjectIndex(const IScriptRequestData* data, IScript* object) override {
    InterfacePtr<IPreflightRuleInfo> rule(object, kPreflightRuleInfoIID);
    if (!rule) return -1;
    const std::vector<WideString> ids = IDsOf(data->GetDesiredType());
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == rule->GetRuleID()) return int32(i);
    return -1;
  }

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (code == codes::kRuleObjectTypes) return AccessObjectTypes(data, target);
    // AccessFunction relies on this test: it treats a code that is neither of the first two as the
    // UI function.
    if (code == codes::kCheckFunction || code == codes::kSecondFunction || code == codes::kUIFunction)
      return AccessFunction(code, data, target);
    return PreflightBaseRuleScriptProvider::AccessProperty(code, data, target);
  }

 protected:
  ErrorCode CreateRuleInProfile(IScriptRequestData* data, IScript* target, ScriptID method) override {
    ScriptData value;
    QRString id("");
    // An absent ID and one that cannot be read as a string are reported as different errors, both
    // before anything is looked up.
    if (data->ExtractRequestData(codes::kRuleID, &value) != kSuccess)
      return MissingParameter(data, codes::kRuleID);
    if (value.GetQRString(&id) != kSuccess)
      return BadParameter(data, codes::kRuleID, kInvalidScriptValueError);
    // A script rule without an ID could never be named again, by a profile or a script.
    if (id.IsEmpty()) return BadParameter(data, codes::kRuleID, kInvalidScriptValueError);
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    if (!utils) return kFailure;
    // There is no separate registration step here: this query by ID is what yields the rule, and
    // its info is then turned into the script object that the script receives.
    InterfacePtr<IPreflightRuleInfo> info(utils->QueryScriptRuleInfoOf(WideString(id.Units())));
    InterfacePtr<IScript> object = ScriptObjectOf(info);
    if (!object) return kFailure;
    data->AppendReturnData(target, method, ScriptData::Object(object.get()));
    return kSuccess;
  }

  ErrorCode DeleteRuleFromProfile(IScriptRequestData*, IScript* target) override {
    InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
    if (!rule) return kInvalidScriptObjectError;
    InterfacePtr<IPreflightScriptRuleInfo> scriptInfo(target, kPreflightScriptRuleInfoIID);
    // Built-in rules also carry rule info, so the script-rule test is what keeps them from being
    // removed. An object with no rule info at all has already failed above with a different error.
    if (!scriptInfo || !scriptInfo->IsScriptRule()) return kScriptActionRefusedError;
    if (InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils())
      utils->RemoveScriptRule(rule->GetRuleID());
    return kSuccess;
  }

 private:
  // The IDs of the class asked for: the built-in service's, or the registered script rules' (the
  // rule scripts run first: listing the script rules is a first need of them).
  std::vector<WideString> IDsOf(ScriptID type) const {
    // A missing registry, service or manager leaves this list empty, so callers see a class
    // without rules and not an error.
    std::vector<WideString> ids;
    if (type == codes::kNativeRuleType) {
      InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
      InterfacePtr<IPreflightRuleService> service(
          registry ? static_cast<IPreflightRuleService*>(registry->QueryServiceProviderByClassID(
                         kPreflightRuleService, kNativeRuleServiceClass, kPreflightRuleServiceIID))
                   : nullptr);
      if (service) ids = service->GetRuleIDs();
    } else if (type == codes::kScriptRuleType) {
      InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
      InterfacePtr<IPreflightScriptRuleManager> manager(utils ? utils->QueryScriptRuleManager() : nullptr);
      if (!manager) return ids;
      // Loading has to come before the count is read: rules registered by the load would otherwise
      // be missing from the list.
      manager->LoadScriptRules();
      for (int32 i = 0; i < manager->GetScriptRuleCount(); ++i) ids.push_back(manager->GetNthScriptRuleID(i));
    }
    return ids;
  }

  // IDs of built-in and script rules both come through here, whatever the name of the utility's
  // method says. The result may be nil, which the listing methods check before they append it.
  InterfacePtr<IScript> ObjectOf(const WideString& id) const {
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    return InterfacePtr<IScript>(utils ? utils->QueryScriptRuleScriptObject(id) : nullptr);
  }

  static InterfacePtr<IPreflightObjectModel> ObjectModel() {
    InterfacePtr<IPreflightUtils> hub = Hub();
    return InterfacePtr<IPreflightObjectModel>(hub ? hub->QueryObjectModel() : nullptr);
  }

  // Reading works for a rule of either kind that has both interfaces; writing is for script rules,
  // and a built-in rule reports the property as read-only.
  ErrorCode AccessObjectTypes(IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
    InterfacePtr<IPreflightScriptRuleInfo> info(target, kPreflightScriptRuleInfoIID);
    InterfacePtr<IPreflightObjectModel> model = ObjectModel();
    if (!rule || !info) return kInvalidScriptObjectError;
    if (data->IsPropertyGet()) {
      ZorpVector<ClassID> types;
      info->GetObjectTypes(types);
      ScriptData::List names;
      for (ClassID type : types) {
        WideString name;
        // Each type adds one entry to the list even without an object model; its name is then
        // empty, so the list keeps the length of the stored types.
        if (model) model->GetObjectTypeName(&name, type);
        names.push_back(ScriptData::String(QRString(name)));
      }
      data->AppendReturnData(target, codes::kRuleObjectTypes, ScriptData::ListOf(std::move(names)));
      return kSuccess;
    }
    // A request that is neither a read nor a write has nothing to do here and succeeds.
    if (!data->IsPropertySet()) return kSuccess;
    if (!info->IsScriptRule()) return ReadOnly(data, codes::kRuleObjectTypes);
    ScriptData value;
    if (data->ExtractRequestData(codes::kRuleObjectTypes, &value) != kSuccess)
      return MissingParameter(data, codes::kRuleObjectTypes);
    ZorpVector<ClassID> types;
    for (const ScriptData& item : value.GetList()) {
      QRString name;
      // An item that gives no string is passed over and does not fail the whole request.
      if (item.GetQRString(&name) != kSuccess || !model) continue;
      ClassID type;
      model->GetObjectTypeFromName(&type, WideString(name.Units()));
      // Names that the model resolves to kInvalidClass are dropped too. A list of one known name,
      // one item that is no string and one unresolved name therefore ends as a single type.
      if (type != kInvalidClass) types.push_back(type);
    }
    // The types are gathered first and handed over in one call, so the rule is not touched while
    // the list is still being read.
    info->SetObjectTypes(types);
    return kSuccess;
  }

  // The functions a script rule stores. This host's engine hands scripts' functions to nobody, so
  // a value that holds one never arrives; whatever arrives is refused as no function.
  ErrorCode AccessFunction(ScriptID code, IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
    InterfacePtr<IPreflightScriptRuleInfo> info(target, kPreflightScriptRuleInfoIID);
    // Unlike the object types, the functions need a script rule even for reading, so a built-in
    // rule fails here before the kind of request matters.
    if (!rule || !info || !info->IsScriptRule()) return kInvalidScriptObjectError;
    if (data->IsPropertyGet()) {
      IQRUnknown* function = code == codes::kCheckFunction    ? info->GetCheckFunction()
                             : code == codes::kSecondFunction ? info->GetSecondFunction()
                                                              : info->GetUIFunction();
      data->AppendReturnData(target, code, ScriptData::Object(function));
      return kSuccess;
    }
    if (!data->IsPropertySet()) return kSuccess;
    ScriptData value;
    // Neither outcome of a write changes the rule: a request without a value is reported as
    // missing its parameter, one with a value as having a bad one.
    if (data->ExtractRequestData(code, &value) != kSuccess) return MissingParameter(data, code);
    return BadParameter(data, code, kInvalidScriptValueError);
  }
};

const preflight::FactoryRecord<PreflightRuleScriptProvider> gPreflightRuleScriptProviderRecord{
    kPreflightRuleScriptProviderImpl};

}  // namespace
