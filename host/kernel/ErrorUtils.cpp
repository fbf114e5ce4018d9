// The host's global error code: one value per thread, as the host keeps it per execution context.
#include "host/ErrorCode.h"

namespace {
thread_local ErrorCode gGlobalErrorCode = kSuccess;
}

namespace ErrorUtils {
void QRSetGlobalErrorCode(ErrorCode code) { gGlobalErrorCode = code; }
ErrorCode QRGetGlobalErrorCode() { return gGlobalErrorCode; }
}  // namespace ErrorUtils
