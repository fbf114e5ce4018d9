// The version byte that opens the stream of a host persistent implementation: lets a later version
// of the host read what this one wrote, and refuses a stream it cannot read.
#pragma once

#include <string>

#include "host/IQRStream.h"

namespace hostdb {

// Writes `version`, or reads the byte and marks the stream corrupt ("<what> stream version <n>")
// when it is another. False once the stream has failed, so the caller returns at once.
inline bool XferStreamVersion(IQRStream* s, uint8 version, const char* what) {
  uint8 read = version;
  s->XferByte(read);
  if (s->IsOk() && read != version)
    s->SetFailure(StreamState::kCorrupt, std::string(what) + " stream version " + std::to_string(version));
  return s->IsOk();
}

}  // namespace hostdb
