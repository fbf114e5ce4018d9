// One named procedure of the graphics manager as tests can fail it ("fail procedure X on its n-th
// call"): every table procedure and every step of the host's own drawing enters its site first.
// Host-internal.
#pragma once

#include <atomic>

#include "host/QGMTypes.h"

namespace qgm {

class ProcSite {
 public:
  // `name` ("QGMPath.GetPathType") must live for the program; sites are static objects.
  explicit ProcSite(const char* name);
  ProcSite(const ProcSite&) = delete;
  ProcSite& operator=(const ProcSite&) = delete;

  // kZIBNoError, or the code a test set up for this call. Costs one relaxed load while no failure is
  // set up anywhere.
  ZIBErr Enter() {
    if (sArmed.load(std::memory_order_relaxed) == 0) return kZIBNoError;
    return EnterArmed();
  }
  // As Enter, raising the failure as a ZIBError (for the host's own drawing steps).
  void EnterOrThrow();
  const char* Name() const { return fName; }

 private:
  friend struct ProcSiteRegistry;
  ZIBErr EnterArmed();

  const char* fName;
  int64 fCalls = 0;
  int64 fFailAt = 0;  // 0: not armed
  ZIBErr fCode = kZIBNoError;
  static std::atomic<int32> sArmed;
};

}  // namespace qgm
