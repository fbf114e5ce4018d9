// One scripting request as a provider sees it: what is asked (a property get or set, a method, an
// element), its values by four-character code, where the answers go, and its context.
#pragma once

#include <string>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IScript.h"
#include "host/ScriptData.h"

class QUILL_HOST_API IScriptRequestData {
 public:
  // A property request reads or writes; a method or element request is neither.
  virtual bool16 IsPropertyGet() const = 0;
  virtual bool16 IsPropertySet() const = 0;
  // The value given for `code`: the new value of a property being set (under the property's code),
  // or a method's parameter. kSuccess when present; kMissingScriptParameterError, and `out`
  // untouched, when it is not.
  virtual ErrorCode ExtractRequestData(ScriptID code, ScriptData* out) const = 0;
  // Adds an answer: `value` under `code` for `target` (a property's value, a method's result, a
  // found element under the element type).
  virtual void AppendReturnData(IScript* target, ScriptID code, const ScriptData& value) = 0;
  virtual const ScriptInfo& GetRequestContext() const = 0;

  // Element requests: the element type asked for, and the ID, name or index that names the element.
  virtual ScriptID GetDesiredType() const = 0;
  virtual ErrorCode GetRequestedID(ScriptData* out) const = 0;
  virtual ErrorCode GetRequestedName(ScriptData* out) const = 0;

  // Why the request failed, in words, for the script's error message (set by the request
  // utilities); empty when nothing was said.
  virtual void SetErrorText(const std::string& text) = 0;

 protected:
  ~IScriptRequestData() = default;
};
