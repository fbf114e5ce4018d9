// Failure codes and the host's global error code.
#pragma once

#include "host/Types.h"

using ErrorCode = int32;

constexpr ErrorCode kSuccess = 0;
constexpr ErrorCode kFailure = 1;
// The user cancelled.
constexpr ErrorCode kCancel = 2;
// Host codes chosen by the stand-in for its own failures.
constexpr ErrorCode kOutOfMemoryError = 3;
constexpr ErrorCode kInvalidParameterError = 4;
constexpr ErrorCode kFileNotFoundError = 5;
constexpr ErrorCode kFileReadError = 6;
constexpr ErrorCode kFileWriteError = 7;
constexpr ErrorCode kCorruptDataError = 8;

namespace ErrorUtils {
QUILL_HOST_API void QRSetGlobalErrorCode(ErrorCode code);
QUILL_HOST_API ErrorCode QRGetGlobalErrorCode();
}  // namespace ErrorUtils

// Keeps the global error code of its construction and puts it back when it goes out of scope.
class QUILL_HOST_API GlobalErrorStatePreserver {
 public:
  GlobalErrorStatePreserver() : fSaved(ErrorUtils::QRGetGlobalErrorCode()) {}
  ~GlobalErrorStatePreserver() { ErrorUtils::QRSetGlobalErrorCode(fSaved); }
  GlobalErrorStatePreserver(const GlobalErrorStatePreserver&) = delete;
  GlobalErrorStatePreserver& operator=(const GlobalErrorStatePreserver&) = delete;

 private:
  ErrorCode fSaved;
};
