// The host's request utilities, on the utilities boss: the errors a provider gives back for a
// property or parameter. Each says in the request what went wrong (for the script's message) and
// answers the code the provider returns.
#pragma once

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/IScriptRequestData.h"

class QUILL_HOST_API IScriptRequestUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{30476};

  // kReadOnlyScriptPropertyError.
  virtual ErrorCode ReportReadOnly(IScriptRequestData* data, ScriptID property) = 0;
  // kMissingScriptParameterError.
  virtual ErrorCode ReportMissingParameter(IScriptRequestData* data, ScriptID parameter) = 0;
  // `error` itself (kInvalidScriptValueError when it is 0).
  virtual ErrorCode ReportBadParameter(IScriptRequestData* data, ScriptID parameter, ErrorCode error) = 0;
};
constexpr IID kScriptRequestUtilsIID = IScriptRequestUtils::kDefaultIID;
