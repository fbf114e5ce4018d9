// The items of a rule's data as elements of the rule: their key, type and value, and changing the
// value of an existing key, checked by the rule and applied through the undoable change-rule-data
// command.
#include <cmath>
#include <functional>
#include <limits>

#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IScriptProvider.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RuleScriptAccess.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

using namespace preflightscript;
namespace codes = PreflightScriptCodes;

// Null data gives an empty list, so callers count no items and find no index without a check of
// their own. The order is the one GetDataKeys fills in. AppendNthObject and GetObjectIndex both
// number items by it, so a change of order here changes the index scripts see.
std::vector<QRString> KeysOf(const IPreflightRuleData* data) {
  std::vector<QRString> keys;
  if (data) data->GetDataKeys(keys);
  return keys;
}

// Makes the script object for one key through the shared rule utilities. The result is null when
// the utilities are absent or give no object, so every caller tests it before use.
InterfacePtr<IScript> ItemObject(const IPreflightRuleData* data, const QRString& key) {
  InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
  return InterfacePtr<IScript>(utils ? utils->QueryRuleDataScriptObject(data, key) : nullptr);
}

// A new value converted to the entry's type. A real for an integer entry must be finite and fit in
// 32 bits (truncated toward zero); an integer for a real entry becomes a real; other types pass as
// they are, for the rule's own validation.
ErrorCode Convert(const ScriptData& value, int32 type, ScriptData* out) {
  // An exact type match is taken first, so the branches below only see values whose type differs
  // from the entry's.
  if (value.GetType() == type) {
    *out = value;
    return kSuccess;
  }
  if (type == ScriptData::kInt32) {
    // Of the differing types only a real converts to an integer entry; a string, for example, is
    // refused as an invalid value.
    if (value.GetType() != ScriptData::kReal) return kInvalidScriptValueError;
    const QRReal r = value.GetReal();
    // The bounds are tested before truncation, so they lie one whole step outside the int32 range
    // on the negative side. 2147483647.9 passes and becomes 2147483647, -2147483648.5 passes and
    // becomes -2147483648, while 2147483648.0 is refused. The test must stay ahead of the cast,
    // because casting a real that doesn't fit, or one that isn't finite, is undefined in C++.
    if (!std::isfinite(r) || r >= 2147483648.0 || r <= -2147483649.0) return kScriptValueOutOfRangeError;
    *out = ScriptData::Int32(int32(std::trunc(r)));
    return kSuccess;
  }
  if (type == ScriptData::kReal) {
    // Both integer widths are read through GetInt32, so 3 becomes 3.0 for a real entry.
    if (value.GetType() != ScriptData::kShortInt && value.GetType() != ScriptData::kInt32)
      return kInvalidScriptValueError;
    *out = ScriptData::Real(QRReal(value.GetInt32()));
    return kSuccess;
  }
  *out = value;
  return kSuccess;
}

// Wraps Convert for values that came in as a script parameter. A range error goes back as it is,
// and every other failure is reported through BadParameter against the data value, so the script
// learns which argument was wrong.
ErrorCode ConvertParameter(IScriptRequestData* data, const ScriptData& value, int32 type, ScriptData* out) {
  const ErrorCode e = Convert(value, type, out);
  if (e == kScriptValueOutOfRangeError) return e;
  if (e != kSuccess) return BadParameter(data, codes::kDataValue, kInvalidScriptValueError);
  return kSuccess;
}

// Runs the change-rule-data command on the rule's profile, its data a copy of the rule's that
// `fill` changes; the command's result is the caller's.
ErrorCode ChangeRuleData(IPreflightRuleInfo* rule,
                         const std::function<ErrorCode(IPreflightRuleData*)>& fill) {
  // The command works on a profile, so a rule that belongs to none fails here, before a command is
  // created.
  InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
  if (!profile) return kPreflightRuleNotInProfileError;
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kChangeProfileRuleDataCmdBoss));
  InterfacePtr<IUIDData> item(cmd, kCommandItemListIID);
  InterfacePtr<IStringData> id(cmd, kCommandStringDataIID);
  InterfacePtr<IPreflightRuleData> data(cmd, kPreflightRuleDataIID);
  // One test covers the command and its three interfaces, ahead of the first use of any of them.
  if (!cmd || !item || !id || !data) return kFailure;
  // The command is given the profile as its item and the rule by ID, not by pointer.
  item->Set(::GetUIDRef(profile));
  id->Set(QRString(rule->GetRuleID()));
  InterfacePtr<IPreflightRuleData> current(rule, kPreflightRuleDataIID);
  // The copy must come before fill. With entries A=1 and B=2 and a fill that sets B to 5, the
  // command carries A=1 and B=5; without the copy it would carry only what fill wrote.
  data->CopyFrom(current);
  // A failing fill returns before ProcessCommand, so the profile isn't touched.
  if (ErrorCode e = fill(data); e != kSuccess) return e;
  return CmdUtils::ProcessCommand(cmd);
}

// Works with two kinds of object. When elements are counted, listed, found by name or created, the
// object passed in is the rule, whose data holds all the keys. When a property is read or set, it
// is an item with its own one-entry data, and the rule is reached through QueryParent.
class PreflightRuleDataScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  int32 GetNumObjects(const IScriptRequestData*, IScript* parent) override {
    InterfacePtr<IPreflightRuleData> data(parent, kPreflightRuleDataIID);
    return int32(KeysOf(data).size());
  }

  ErrorCode AppendNthObject(const IScriptRequestData*, IScript* parent, int32 n,
                            ScriptObjectList* objects) override {
    InterfacePtr<IPreflightRuleData> data(parent, kPreflightRuleDataIID);
    const std::vector<QRString> keys = KeysOf(data);
    // Valid indexes run from 0 to one less than the number of keys: with two keys, 0 and 1 are
    // served and 2 is not found.
    if (n < 0 || size_t(n) >= keys.size()) return kScriptObjectNotFoundError;
    InterfacePtr<IScript> object = ItemObject(data, keys[size_t(n)]);
    if (!object) return kScriptObjectNotFoundError;
    objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData*, IScript* parent, ScriptObjectList* objects) override {
    InterfacePtr<IPreflightRuleData> data(parent, kPreflightRuleDataIID);
    // A key that yields no object is left out, and the call still succeeds; a rule without data
    // simply adds nothing.
    for (const QRString& key : KeysOf(data))
      if (InterfacePtr<IScript> object = ItemObject(data, key)) objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode GetObjectByName(IScriptRequestData* request, IScript* parent) override {
    ScriptData requested;
    if (ErrorCode e = request->GetRequestedName(&requested); e != kSuccess) return e;
    QRString key;
    if (ErrorCode e = requested.GetQRString(&key); e != kSuccess) return e;
    InterfacePtr<IPreflightRuleData> data(parent, kPreflightRuleDataIID);
    // The name is used directly as the key and isn't looked up in the key list first; an item that
    // can't be made is what counts as not found.
    InterfacePtr<IScript> object = ItemObject(data, key);
    if (!object) return kScriptObjectNotFoundError;
    request->AppendReturnData(parent, request->GetDesiredType(), ScriptData::Object(object.get()));
    return kSuccess;
  }

  int32 GetObjectIndex(const IScriptRequestData* request, IScript* object) override {
    InterfacePtr<IPreflightRuleData> own(object, kPreflightRuleDataIID);
    // Two sets of data are at work here: the item's own, which supplies the key, and the parent
    // rule's, which supplies the order. The index is therefore the key's present place in the
    // rule, and -1 if the rule doesn't list it.
    InterfacePtr<IPreflightRuleData> rule(static_cast<IPreflightRuleData*>(
        object->QueryParent(kPreflightRuleDataIID, request->GetRequestContext())));
    if (!own || !rule) return -1;
    QRString key;
    own->GetFirstDataKey(&key);
    const std::vector<QRString> keys = KeysOf(rule);
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return int32(i);
    return -1;
  }

  ErrorCode AccessID(ScriptID code, IScriptRequestData* data, IScript* target) override {
    return AccessProperty(code == codes::kRuleID ? codes::kRuleID : code, data, target);
  }

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    // Only these four codes are handled here. The rest go to the base class before the target's
    // data is asked for.
    if (code != codes::kRuleID && code != codes::kName && code != codes::kDataType &&
        code != codes::kDataValue)
      return RepresentScriptProvider::AccessProperty(code, data, target);
    InterfacePtr<IPreflightRuleData> own(target, kPreflightRuleDataIID);
    if (!own) return kInvalidScriptObjectError;
    QRString key("");
    // The item names itself by the first key of its own data. That key serves as both its ID and
    // its name, and the value is read from the item's data, not from the rule's.
    own->GetFirstDataKey(&key);
    ScriptData value;
    own->GetData(key, ScriptData(), &value, nullptr);
    if (data->IsPropertyGet()) {
      if (code == codes::kDataValue) {
        data->AppendReturnData(target, code, value);
      } else if (code == codes::kDataType) {
        // The type isn't stored apart from the value: it is worked out from the value just read
        // and returned as an enumeration.
        InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
        ScriptID type;
        if (utils) utils->GetScriptTypeOfData(&type, value);
        data->AppendReturnData(target, code, ScriptData::Enumeration(type));
      } else {
        key.SetTranslatable(false);
        data->AppendReturnData(target, code, ScriptData::String(key));
      }
      return kSuccess;
    }
    // A request that is neither a get nor a set succeeds without doing anything.
    if (!data->IsPropertySet()) return kSuccess;
    // Only the value can be set. The key identifies the item, so both of its properties are
    // read-only, and setting the type fails.
    if (code == codes::kRuleID || code == codes::kName) return ReadOnly(data, code);
    if (code == codes::kDataType) return kFailure;
    return SetValue(data, target, own, key);
  }

  ErrorCode HandleMethod(ScriptID code, IScriptRequestData* data, IScript* target) override {
    // Both method codes share one path, and the code is passed on because the result is returned
    // under it.
    if (code == codes::kAddRuleData || code == ScriptCodes::kCreateMethod)
      return AddRuleData(code, data, target);
    if (code == ScriptCodes::kDeleteMethod) return kSuccess;
    return RepresentScriptProvider::HandleMethod(code, data, target);
  }

 private:
  static ErrorCode SetValue(IScriptRequestData* data, IScript* target, IPreflightRuleData* own,
                            const QRString& key) {
    ScriptData given;
    if (data->ExtractRequestData(codes::kDataValue, &given) != kSuccess)
      return MissingParameter(data, codes::kDataValue);
    ScriptData converted;
    // The target type comes from the item's entry, so setting a value never changes the entry's
    // type: 2.7 given to an integer entry is stored as 2.
    if (ErrorCode e = ConvertParameter(data, given, own->GetDataType(key), &converted); e != kSuccess)
      return e;
    own->SetData(key, converted);
    InterfacePtr<IPreflightRuleInfo> rule(static_cast<IPreflightRuleInfo*>(
        target->QueryParent(kPreflightRuleInfoIID, data->GetRequestContext())));
    InterfacePtr<IPreflightRuleVisitor> visitor(rule, kPreflightRuleVisitorIID);
    if (!rule) return kInvalidScriptObjectError;
    // The rule's visitor sees the converted value, not the one given. A rule without a visitor has
    // no check of its own here.
    if (visitor)
      if (ErrorCode e = visitor->ValidateRuleData(key, converted); e != kSuccess) return e;
    InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
    if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
    // The command's own failure (a rule no longer in its profile) is the script's answer.
    return ChangeRuleData(rule, [&key, &converted](IPreflightRuleData* values) {
      // Only this key is written; the other entries keep the values just copied from the rule.
      values->SetData(key, converted);
      return kSuccess;
    });
  }

  // "aPRD" and "crel" on a rule: the value of an existing key, given with its type.
  static ErrorCode AddRuleData(ScriptID method, IScriptRequestData* data, IScript* target) {
    InterfacePtr<IPreflightRuleData> ruleData(target, kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleInfo> rule(target, kPreflightRuleInfoIID);
    if (!ruleData || !rule) return kInvalidScriptObjectError;
    InterfacePtr<IPreflightProfile> profile(rule->QueryProfile());
    // The lock is tested before any parameter is read, so on the default profile the script gets
    // this error even if its arguments are incomplete.
    if (IsDefaultProfile(profile)) return kPreflightDefaultProfileLockedError;
    ScriptData name, type, given;
    if (data->ExtractRequestData(codes::kName, &name) != kSuccess)
      return MissingParameter(data, codes::kName);
    QRString key;
    if (name.GetQRString(&key) != kSuccess) return BadParameter(data, codes::kName, kInvalidScriptValueError);
    if (data->ExtractRequestData(codes::kDataType, &type) != kSuccess)
      return MissingParameter(data, codes::kDataType);
    InterfacePtr<IPreflightRuleScriptUtils> utils = preflight::rules::RuleScriptUtils();
    if (!utils) return kFailure;
    // Here the type named by the script drives the conversion, unlike SetValue, which takes it
    // from the entry.
    const int32 dataType = utils->GetDataTypeOfScriptType(type.GetEnumeration());
    if (data->ExtractRequestData(codes::kDataValue, &given) != kSuccess)
      return MissingParameter(data, codes::kDataValue);
    ScriptData converted;
    if (ErrorCode e = ConvertParameter(data, given, dataType, &converted); e != kSuccess) return e;
    // The item is made from the rule's data, and without one the call ends as not found. This
    // happens before validation and before the command.
    InterfacePtr<IScript> item(utils->QueryRuleDataScriptObject(ruleData, key));
    InterfacePtr<IPreflightRuleData> own(item, kPreflightRuleDataIID);
    if (!item || !own) return kScriptObjectNotFoundError;
    InterfacePtr<IPreflightRuleVisitor> visitor(rule, kPreflightRuleVisitorIID);
    if (visitor)
      if (ErrorCode e = visitor->ValidateRuleData(key, converted); e != kSuccess) return e;
    // The item must hold the new value before ChangeRuleData runs, because fill reads the value
    // back out of the item.
    own->SetData(key, converted);
    // The command's data is filled from the one item: its own entry, so the command sets exactly it.
    const ScriptData itemValue = ScriptData::Object(item.get());
    // The lambda may capture locals by reference because ChangeRuleData calls it before returning
    // and doesn't keep it.
    if (ErrorCode e = ChangeRuleData(rule,
                                     [&utils, &itemValue](IPreflightRuleData* values) {
                                       return utils->ScriptListToRuleData(values, itemValue);
                                     });
        e != kSuccess)
      return e;
    // The same item goes back to the script, already holding the converted value.
    data->AppendReturnData(target, method, ScriptData::Object(item.get()));
    return kSuccess;
  }
};

const preflight::FactoryRecord<PreflightRuleDataScriptProvider> gPreflightRuleDataScriptProviderRecord{
    kPreflightRuleDataScriptProviderImpl};

}  // namespace
