// The rules of a profile as elements of the profile: all of them ('PFPR'), the built-in ones
// ('PFRI') or the script rules ('PSRI'); adding a rule by ID and deleting one, through the undoable
// add-rule and remove-rule commands.
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RuleScriptAccess.h"
#include "scripting/PreflightBaseRuleScriptProvider.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

using namespace preflightscript;
namespace codes = PreflightScriptCodes;

// The rules of the profile that match the element type asked for, in the profile's order.
std::vector<InterfacePtr<IPreflightRuleInfo>> MatchingRules(IScript* parent, ScriptID type) {
  // Counting, indexing and listing all go through this list, so they agree on which rules exist
  // for a type and in what order. It is rebuilt on each call, so no result outlives a change to
  // the profile.
  std::vector<InterfacePtr<IPreflightRuleInfo>> out;
  InterfacePtr<IPreflightProfileRules> rules(parent, kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
  // Without the utilities the list is empty even when all rules are asked for.
  if (!rules || !utils) return out;
  for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
    if (!rule) continue;
    // The two narrower types split the rules between them by the same readiness test, and an
    // unknown type matches none. For a native rule A, a ready script rule B and a native rule C,
    // the native list is A, C. C then has index 1 there but index 2 among all rules.
    const bool matches =
        type == codes::kRuleInstanceType ||
        (type == codes::kScriptRuleInstanceType && utils->IsScriptRuleReady(rule->GetRuleID())) ||
        (type == codes::kNativeRuleInstanceType && !utils->IsScriptRuleReady(rule->GetRuleID()));
    if (matches) out.push_back(std::move(rule));
  }
  return out;
}

// Shared by adding and removing, which differ only in the command class and in whether the caller
// wants the resulting items. Pass null for added when it doesn't.
ErrorCode RunRuleCommand(ClassID cls, const IPreflightProfile* profile, const WideString& id,
                         UIDList* added) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
  InterfacePtr<IUIDData> item(cmd, kCommandItemListIID);
  InterfacePtr<IStringData> string(cmd, kCommandStringDataIID);
  if (!cmd || !item || !string) return kFailure;
  item->Set(::GetUIDRef(profile));
  string->Set(QRString(id));
  const ErrorCode result = CmdUtils::ProcessCommand(cmd);
  // The caller's list is written only after success and only if the command has an item list;
  // otherwise it keeps what it held.
  if (result == kSuccess && added && cmd->GetItemList()) *added = *cmd->GetItemList();
  return result;
}

class PreflightRuleInstanceScriptProvider final : public PreflightBaseRuleScriptProvider {
 public:
  using PreflightBaseRuleScriptProvider::PreflightBaseRuleScriptProvider;

  int32 GetNumObjects(const IScriptRequestData* data, IScript* parent) override {
    return int32(MatchingRules(parent, data->GetDesiredType()).size());
  }

  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                            ScriptObjectList* objects) override {
    const auto rules = MatchingRules(parent, data->GetDesiredType());
    // An index out of range adds no object but still returns success, so the caller has to look at
    // the list, not at the result.
    if (n >= 0 && size_t(n) < rules.size())
      if (InterfacePtr<IScript> object = ScriptObjectOf(rules[size_t(n)]))
        objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override {
    // Rules without a script object are passed over, not reported as an error.
    for (const auto& rule : MatchingRules(parent, data->GetDesiredType()))
      if (InterfacePtr<IScript> object = ScriptObjectOf(rule)) objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) override {
    ScriptData requested;
    if (ErrorCode e = data->GetRequestedName(&requested); e != kSuccess) return e;
    QRString name;
    if (ErrorCode e = requested.GetQRString(&name); e != kSuccess) return e;
    InterfacePtr<IPreflightProfileRules> rules(parent, kPreflightProfileRulesIID);
    // The name asked for is the rule's ID. The search covers the whole profile, and the desired
    // type serves only to label the answer.
    const int32 index = rules ? rules->FindRuleIndexByID(WideString(name.Units())) : -1;
    // A non-negative index implies that rules isn't null, which is why it can be used here without
    // another test.
    InterfacePtr<IPreflightRuleInfo> rule(index >= 0 ? rules->QueryRule(index) : nullptr);
    InterfacePtr<IScript> object = ScriptObjectOf(rule);
    if (!object) return kPreflightRuleNotInProfileError;
    data->AppendReturnData(parent, data->GetDesiredType(), ScriptData::Object(object.get()));
    return kSuccess;
  }

  int32 GetObjectIndex(const IScriptRequestData* data, IScript* object) override {
    InterfacePtr<IPreflightRuleInfo> rule(object, kPreflightRuleInfoIID);
    // The parent of a rule is its profile, and its script face is what MatchingRules needs to
    // rebuild the list.
    InterfacePtr<IScript> parent(
        rule ? static_cast<IScript*>(object->QueryParent(kScriptIID, data->GetRequestContext())) : nullptr);
    if (!rule || !parent) return -1;
    // The position counts within the desired type, not within the whole profile. Rules are
    // compared by UID, so two different interface pointers to the same rule still match.
    const auto rules = MatchingRules(parent, data->GetDesiredType());
    for (size_t i = 0; i < rules.size(); ++i)
      if (::GetUID(rules[i].get()) == ::GetUID(rule.get())) return int32(i);
    return -1;
  }

 protected:
  ErrorCode CreateRuleInProfile(IScriptRequestData* data, IScript* target, ScriptID method) override {
    InterfacePtr<IPreflightProfile> profile(target, kPreflightProfileIID);
    if (!profile) return kInvalidScriptObjectError;
    if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
    ScriptData value;
    QRString id("");
    // Leaving out the rule ID isn't an error at this point: id keeps its initial value and the
    // command's result decides. Only an ID that is given but can't be read as a string is refused
    // here.
    if (data->ExtractRequestData(codes::kRuleID, &value) == kSuccess && value.GetQRString(&id) != kSuccess)
      return BadParameter(data, codes::kRuleID, kInvalidScriptValueError);
    // The list starts empty on the profile's own database, and its emptiness after the command is
    // what tells that no new item was reported.
    UIDList added(::GetDataBase(profile.get()));
    if (ErrorCode e = RunRuleCommand(kAddProfileRuleCmdBoss, profile, WideString(id.Units()), &added);
        e != kSuccess)
      return e;
    // The first item the command reports is taken as the new rule, and its script object becomes
    // the method's result.
    InterfacePtr<IScript> object =
        added.IsEmpty() ? nullptr : InstantiateScript(added.GetDataBase(), added.At(0));
    data->AppendReturnData(target, method, ScriptData::Object(object.get()));
    return kSuccess;
  }

  ErrorCode DeleteRuleFromProfile(IScriptRequestData*, IScript* target) override {
    InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
    if (!rule) return kInvalidScriptObjectError;
    // The target here is the rule itself, so the profile has to be fetched from it; a rule outside
    // any profile can't be deleted this way.
    InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
    if (!profile) return kInvalidScriptObjectError;
    if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
    // The rule is named by ID, and null is passed because no item list is wanted after a removal.
    return RunRuleCommand(kRemoveProfileRuleCmdBoss, profile, rule->GetRuleID(), nullptr);
  }
};

const preflight::FactoryRecord<PreflightRuleInstanceScriptProvider>
    gPreflightRuleInstanceScriptProviderRecord{kPreflightRuleInstanceScriptProviderImpl};

}  // namespace
