// A provider of user texts for error codes. The host asks every provider of kErrorStringService for
// the text of a code still set when an action ends.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IErrorStringService : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70103};
  virtual bool16 HasUserErrorString(ErrorCode code, IQRUnknown* context) = 0;
  // The text as a key (translatable, not translated); the null string when there is none.
  virtual QRString GetUserErrorString(ErrorCode code, IQRUnknown* context) = 0;
  virtual bool16 HasUserErrorDescription(ErrorCode code, IQRUnknown* context) = 0;
  virtual QRString GetUserErrorDescription(ErrorCode code, IQRUnknown* context) = 0;
};
constexpr IID kErrorStringServiceIID = IErrorStringService::kDefaultIID;
// The service under which error-string providers are registered.
constexpr ServiceID kErrorStringService{70130};
// The host's IZorpServiceProvider for kErrorStringService, for error-string service bosses.
constexpr ImplementationID kErrorStringServiceProviderImpl{70117};

namespace ErrorStringUtils {
// The text of `code` from the first provider that has one, in registry order; false when none has.
QUILL_HOST_API bool GetErrorString(ErrorCode code, QRString* text, IQRUnknown* context = nullptr);
QUILL_HOST_API bool GetErrorDescription(ErrorCode code, QRString* text, IQRUnknown* context = nullptr);
}  // namespace ErrorStringUtils
