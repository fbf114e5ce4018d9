// The request handed to providers.
#include "script/ScriptRequest.h"

#include "host/ScriptCodes.h"

namespace hostscript {

// Holds what goes into a request and what comes out of it. The values are kept one per code,
// because a second value replaces the first, so the linear search in ExtractRequestData has a
// single possible hit. Answers are different: each append is kept in order, duplicates included,
// and FindAnswer takes the first that fits. The requested ID and name live apart from the values,
// as optionals that tell "not asked" from an empty value.
void ScriptRequest::SetValue(ScriptID code, ScriptData value) {
  for (auto& [c, v] : fValues) {
    if (c != code) continue;
    v = std::move(value);
    return;
  }
  fValues.emplace_back(code, std::move(value));
}

ErrorCode ScriptRequest::ExtractRequestData(ScriptID code, ScriptData* out) const {
  for (const auto& [c, v] : fValues) {
    if (c != code) continue;
    // The output may be null, which lets a provider test whether a parameter was given without
    // copying it.
    if (out) *out = v;
    return kSuccess;
  }
  return kMissingScriptParameterError;
}

void ScriptRequest::AppendReturnData(IScript* target, ScriptID code, const ScriptData& value) {
  // Sharing takes a reference of its own, so the target stays alive with the answer after the
  // provider lets go of it.
  fAnswers.push_back({InterfacePtr<IScript>::Share(target), code, value});
}

ErrorCode ScriptRequest::GetRequestedID(ScriptData* out) const {
  // The missing case returns before the output is touched, so the caller's value stays as it was.
  if (!fRequestedID) return kMissingScriptParameterError;
  if (out) *out = *fRequestedID;
  return kSuccess;
}

ErrorCode ScriptRequest::GetRequestedName(ScriptData* out) const {
  if (!fRequestedName) return kMissingScriptParameterError;
  if (out) *out = *fRequestedName;
  return kSuccess;
}

// The pointer leads into the list of answers, so it must be used before the next append, which may
// move the list, and before the request ends.
const ScriptData* ScriptRequest::FindAnswer(const IScript* target, ScriptID code) const {
  for (const Answer& a : fAnswers) {
    if (a.code != code) continue;
    // Bosses are compared because the same object can be reached through different interface
    // pointers.
    if (target && GetBossOf(a.target.get()) != GetBossOf(target)) continue;
    return &a.value;
  }
  return nullptr;
}

}  // namespace hostscript
