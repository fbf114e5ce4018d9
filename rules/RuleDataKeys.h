// The declared keys of a rule's data, and the two routines every rule's visitor shares over them:
// bringing stored data to the declared keys, and checking a value for a key.
#pragma once

#include <span>
#include <string_view>

#include "host/ErrorCode.h"
#include "host/QRString.h"
#include "host/ScriptData.h"

class IPreflightRuleData;

namespace preflight::rules {

struct RuleDataKey {
  std::string_view key;
  // Its type is the key's declared type.
  ScriptData defaultValue;
};

// A missing key gets its default; a key stored with another type is replaced by the default; a key
// of the same type keeps its value; each of `obsoleteKeys` is removed when present. Nil does nothing.
void UpdateRuleDataKeys(IPreflightRuleData* data, std::span<const RuleDataKey> keys,
                        std::span<const std::string_view> obsoleteKeys = {});

// 0 when `key` is declared and `value` has its type; kInvalidScriptValueError otherwise.
ErrorCode ValidateRuleDataType(std::span<const RuleDataKey> keys, const QRString& key,
                               const ScriptData& value);

}  // namespace preflight::rules
