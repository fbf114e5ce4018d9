// Bringing rule data to its declared keys, and type checks of values.
#include "rules/RuleDataKeys.h"

#include "rules/IPreflightRuleData.h"

namespace preflight::rules {
namespace {

// Brings stored rule data into line with a table of declared keys and checks values against it,
// the type of each default serving as the declared type.
QRString KeyText(std::string_view key) { return QRString(key); }

}  // namespace

void UpdateRuleDataKeys(IPreflightRuleData* data, std::span<const RuleDataKey> keys,
                        std::span<const std::string_view> obsoleteKeys) {
  if (!data) return;
  for (const RuleDataKey& k : keys) {
    const QRString key = KeyText(k.key);
    const int32 stored = data->GetDataType(key);
    if (stored == int32(k.defaultValue.GetType())) continue;
    // Type 0 means that nothing is stored, so only an entry of another type has to be removed
    // first.
    if (stored != 0) data->RemoveData(key);
    data->SetData(key, k.defaultValue);
  }
  // This pass runs last, so a key that is both declared and obsolete ends up removed.
  for (std::string_view obsolete : obsoleteKeys) {
    const QRString key = KeyText(obsolete);
    if (data->HasData(key)) data->RemoveData(key);
  }
}

ErrorCode ValidateRuleDataType(std::span<const RuleDataKey> keys, const QRString& key,
                               const ScriptData& value) {
  // The first entry with the key decides; an undeclared key falls through to the error.
  for (const RuleDataKey& k : keys)
    if (KeyText(k.key) == key)
      return value.GetType() == k.defaultValue.GetType() ? kSuccess : kInvalidScriptValueError;
  return kInvalidScriptValueError;
}

}  // namespace preflight::rules
