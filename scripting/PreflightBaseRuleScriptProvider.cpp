// The properties every rule object shares; see the header.
#include "scripting/PreflightBaseRuleScriptProvider.h"

#include <functional>

#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "plugin/PreflightErrors.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleScriptUtils.h"
#include "rules/IPreflightRuleService.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RuleScriptAccess.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

using namespace preflightscript;
namespace codes = PreflightScriptCodes;

// Runs the change-rule-info command on the rule's profile with a copy of its information that
// `change` alters.
ErrorCode ChangeRuleInfo(IPreflightProfile* profile, IPreflightRuleInfo* rule,
                         const std::function<void(IPreflightRuleInfo*)>& change) {
  // The command carries three things: the profile's reference, the ID of the rule to change, and
  // the complete new information. The rule itself is not touched here, so the ID sent is the one
  // it has now: renaming "first" to "second" sends "first" as the ID and "second" inside the
  // information.
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kChangeProfileRuleInfoCmdBoss));
  InterfacePtr<IUIDData> item(cmd, kCommandItemListIID);
  InterfacePtr<IStringData> id(cmd, kCommandStringDataIID);
  InterfacePtr<IPreflightRuleInfo> info(cmd, kPreflightRuleInfoIID);
  // The interfaces come from the command boss, so one test covers a missing command and a missing
  // part before anything is filled in.
  if (!cmd || !item || !id || !info) return kFailure;
  item->Set(::GetUIDRef(profile));
  id->Set(QRString(rule->GetRuleID()));
  info->CopyFrom(rule);
  // The change must follow CopyFrom, which would otherwise overwrite it with the old values.
  // Fields that the callback leaves alone keep the rule's present values.
  change(info);
  return CmdUtils::ProcessCommand(cmd);
}

// The new value of a setter: missing and unreadable values give the request utilities' errors.
template <class T, class Read>
ErrorCode ReadNew(IScriptRequestData* data, ScriptID code, T* out, Read read) {
  // `read` converts the script value to T and answers an error code. A request with no value and a
  // value that does not convert give different errors; callers use `out` only after kSuccess.
  ScriptData value;
  if (data->ExtractRequestData(code, &value) != kSuccess) return MissingParameter(data, code);
  if (read(value, out) != kSuccess) return BadParameter(data, code, kInvalidScriptValueError);
  return kSuccess;
}

// Whether some rule service supplies the ID (the rule manager's list, script rules loaded first).
bool IsSuppliedRuleID(const WideString& id) {
  // The manager's rule service is asked first, and the script utilities only when it has none for
  // the ID. With no manager the answer is false without asking them.
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightRuleManager> manager(hub ? hub->QueryRuleManager() : nullptr);
  if (!manager) return false;
  InterfacePtr<IPreflightRuleService> service(manager->QueryRuleService(id));
  if (service) return true;
  InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
  return utils && utils->IsScriptRuleReady(id);
}

}  // namespace

// The ID and the name share one handler, which tells them apart by the code when the request is a
// set. The handlers are virtual, so a derived provider can replace one and keep this dispatch.
ErrorCode PreflightBaseRuleScriptProvider::AccessProperty(ScriptID code, IScriptRequestData* data,
                                                          IScript* target) {
  if (code == codes::kRuleID || code == codes::kName) return AccessRuleIDProperty(code, data, target);
  if (code == codes::kDescription) return AccessDescriptionProperty(code, data, target);
  if (code == codes::kRuleEnabled) return AccessEnabledProperty(code, data, target);
  if (code == codes::kRuleState) return AccessStateProperty(code, data, target);
  return RepresentScriptProvider::AccessProperty(code, data, target);
}

ErrorCode PreflightBaseRuleScriptProvider::AccessID(ScriptID code, IScriptRequestData* data,
                                                    IScript* target) {
  // The same handler serves here, so reading an object's ID and reading its ID property give the
  // same string.
  return AccessRuleIDProperty(code, data, target);
}

ErrorCode PreflightBaseRuleScriptProvider::HandleMethod(ScriptID code, IScriptRequestData* data,
                                                        IScript* target) {
  // Creating and deleting are pure virtual, because this class does not know how a derived
  // provider adds or removes a rule.
  if (code == ScriptCodes::kCreateMethod) return CreateRuleInProfile(data, target, code);
  if (code == ScriptCodes::kDeleteMethod) return DeleteRuleFromProfile(data, target);
  return RepresentScriptProvider::HandleMethod(code, data, target);
}

ErrorCode PreflightBaseRuleScriptProvider::AccessRuleIDProperty(ScriptID code, IScriptRequestData* data,
                                                                IScript* target) {
  // Handles both codes: a get returns the rule's ID under the code asked for; a set changes the
  // ID, directly or by command depending on whether the rule has a profile.
  InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
  if (!rule) return kInvalidScriptObjectError;
  if (data->IsPropertyGet()) {
    QRString id(rule->GetRuleID());
    // An ID is an identifier, so it is marked as text that must not be looked up as a translation
    // key.
    id.SetTranslatable(false);
    data->AppendReturnData(target, code, ScriptData::String(id));
    return kSuccess;
  }
  // A request that is neither a get nor a set succeeds without doing anything; the other handlers
  // do the same.
  if (!data->IsPropertySet()) return kSuccess;
  // This comes after the get branch, so the name can be read but a set of it stops here, before
  // its value is extracted.
  if (code == codes::kName) return ReadOnly(data, code);
  QRString text;
  if (ErrorCode e =
          ReadNew(data, code, &text, [](const ScriptData& v, QRString* o) { return v.GetQRString(o); });
      e != kSuccess)
    return e;
  const WideString id(text.Units());
  // A null profile marks a rule that belongs to none. It has no profile for the command to work
  // on, so it is altered in place.
  InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
  if (!profile) {
    rule->SetRuleID(id);
    // A script rule holds its ID in a second interface as well; both are set, so that they agree.
    // Other rules lack that interface and skip this.
    if (InterfacePtr<IPreflightScriptRuleInfo> scriptInfo(target, kPreflightScriptRuleInfoIID); scriptInfo)
      scriptInfo->SetRuleID(id);
    return kSuccess;
  }
  // A rule of a profile keeps to what the profile may hold: the default profile is locked, an ID
  // must be one a rule service supplies, and two rules of one profile never share an ID.
  if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
  // This must precede the duplicate test: the rule is itself in the profile, so searching for its
  // own ID would find it and report a clash. It also avoids running a command that changes
  // nothing.
  if (id == rule->GetRuleID()) return kSuccess;
  if (!IsSuppliedRuleID(id)) return kPreflightUnknownRuleError;
  InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
  // Index 0 is a match too, so the test is for 0 or more; a negative index means that the ID is
  // free.
  if (rules && rules->FindRuleIndexByID(id) >= 0) return kPreflightRuleAlreadyInProfileError;
  // Capturing by reference is enough, because ChangeRuleInfo calls the function before it returns.
  return ChangeRuleInfo(profile, rule, [&id](IPreflightRuleInfo* info) { info->SetRuleID(id); });
}

ErrorCode PreflightBaseRuleScriptProvider::AccessDescriptionProperty(ScriptID code, IScriptRequestData* data,
                                                                     IScript* target) {
  // The description a script sees is the rule's stored name, read with GetName and written with
  // SetName; the script property called name is the ID instead.
  InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
  if (!rule) return kInvalidScriptObjectError;
  if (data->IsPropertyGet()) {
    QRString text = rule->GetName();
    // An interchange gets the stored key, so that the text does not depend on the user's language;
    // other readers get the translation.
    if (!IsInterchange()) text = TranslatedKey(text);
    data->AppendReturnData(target, code, ScriptData::String(text));
    return kSuccess;
  }
  if (!data->IsPropertySet()) return kSuccess;
  QRString text;
  if (ErrorCode e =
          ReadNew(data, code, &text, [](const ScriptData& v, QRString* o) { return v.GetQRString(o); });
      e != kSuccess)
    return e;
  InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
  if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
  if (!profile) {
    rule->SetName(text);
    return kSuccess;
  }
  // The command takes its own copy of the information, so the new text reaches the profile's rule
  // through the command and not by a direct call.
  return ChangeRuleInfo(profile, rule, [&text](IPreflightRuleInfo* info) { info->SetName(text); });
}

ErrorCode PreflightBaseRuleScriptProvider::AccessEnabledProperty(ScriptID code, IScriptRequestData* data,
                                                                 IScript* target) {
  InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
  if (!rule) return kInvalidScriptObjectError;
  if (data->IsPropertyGet()) {
    data->AppendReturnData(target, code, ScriptData::Boolean(rule->IsEnabled()));
    return kSuccess;
  }
  if (!data->IsPropertySet()) return kSuccess;
  bool16 flag = kFalse;
  if (ErrorCode e =
          ReadNew(data, code, &flag, [](const ScriptData& v, bool16* o) { return v.GetBoolean(o); });
      e != kSuccess)
    return e;
  InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
  // The value has been read by now, so a missing or unreadable one is still reported for a rule of
  // no profile. A readable one is accepted, and the flag stays as it is.
  if (!profile) return kSuccess;
  if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
  return ChangeRuleInfo(profile, rule,
                        [flag](IPreflightRuleInfo* info) { info->SetEnabled(flag != kFalse); });
}

ErrorCode PreflightBaseRuleScriptProvider::AccessStateProperty(ScriptID code, IScriptRequestData* data,
                                                               IScript* target) {
  InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
  InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
  // The utilities convert the state in both directions, so neither a get nor a set can go on
  // without them.
  if (!rule || !utils) return kInvalidScriptObjectError;
  if (data->IsPropertyGet()) {
    ScriptID state;
    // Rules hold the state as a number while scripts see an enumerator; this converts outwards,
    // and GetSeverityOfScriptEnum converts back on a set.
    utils->GetScriptSeverity(&state, rule->GetRuleState());
    data->AppendReturnData(target, code, ScriptData::Enumeration(state));
    return kSuccess;
  }
  if (!data->IsPropertySet()) return kSuccess;
  ScriptData value;
  if (data->ExtractRequestData(code, &value) != kSuccess) return MissingParameter(data, code);
  const int32 state = utils->GetSeverityOfScriptEnum(value.GetEnumeration());
  InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
  if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
  if (!profile) return kSuccess;
  // The converted number goes into the command's copy, never the script's enumerator.
  return ChangeRuleInfo(profile, rule, [state](IPreflightRuleInfo* info) { info->SetRuleState(state); });
}
