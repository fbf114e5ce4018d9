// The request that the dispatcher hands a provider: what is asked, its values by code, the answers
// the provider appends and the words it gives for a failure.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/IScriptRequestData.h"
#include "host/InterfacePtr.h"

namespace hostscript {

enum class RequestKind { kGet, kSet, kMethod, kElements };

class ScriptRequest final : public IScriptRequestData {
 public:
  ScriptRequest(RequestKind kind, const ScriptInfo& context) : fKind(kind), fContext(context) {}

  // The value given under `code` (a parameter, or the new value of a property being set); a later
  // value under the same code replaces the earlier one.
  void SetValue(ScriptID code, ScriptData value);
  void SetDesiredType(ScriptID type) { fDesiredType = type; }
  void SetRequestedID(ScriptData id) { fRequestedID = std::move(id); }
  void SetRequestedName(ScriptData name) { fRequestedName = std::move(name); }

  bool16 IsPropertyGet() const override { return fKind == RequestKind::kGet ? kTrue : kFalse; }
  bool16 IsPropertySet() const override { return fKind == RequestKind::kSet ? kTrue : kFalse; }
  ErrorCode ExtractRequestData(ScriptID code, ScriptData* out) const override;
  void AppendReturnData(IScript* target, ScriptID code, const ScriptData& value) override;
  const ScriptInfo& GetRequestContext() const override { return fContext; }
  ScriptID GetDesiredType() const override { return fDesiredType; }
  ErrorCode GetRequestedID(ScriptData* out) const override;
  ErrorCode GetRequestedName(ScriptData* out) const override;
  void SetErrorText(const std::string& text) override { fErrorText = text; }

  struct Answer {
    InterfacePtr<IScript> target;
    ScriptID code;
    ScriptData value;
  };
  const std::vector<Answer>& Answers() const { return fAnswers; }
  // The first answer under `code` for `target`'s boss (any target when nil); nil when none.
  const ScriptData* FindAnswer(const IScript* target, ScriptID code) const;
  const std::string& ErrorText() const { return fErrorText; }

 private:
  RequestKind fKind;
  ScriptInfo fContext;
  std::vector<std::pair<ScriptID, ScriptData>> fValues;
  ScriptID fDesiredType;
  std::optional<ScriptData> fRequestedID;
  std::optional<ScriptData> fRequestedName;
  std::vector<Answer> fAnswers;
  std::string fErrorText;
};

}  // namespace hostscript
