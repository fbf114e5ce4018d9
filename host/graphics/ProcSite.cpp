// The registry of procedure sites and the failures tests set up on them.
#include "graphics/ProcSite.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "host/Binder.h"
#include "host/QGMClient.h"

namespace qgm {

// Keeps one process-wide list of named sites and lets a test make one of them fail on a chosen
// call. sArmed counts the armed sites, so Enter goes on to the mutex only while it is above zero.
// Calls are counted at armed sites only, so a test arms first, runs, and reads the count before
// clearing.
std::atomic<int32> ProcSite::sArmed{0};

struct ProcSiteRegistry {
  std::mutex mutex;
  std::vector<ProcSite*> sites;

  static ProcSiteRegistry& Get() {
    // Never deleted, so sites can still be entered while statics are destroyed at exit.
    static auto* r = new ProcSiteRegistry;  // sites register from static constructors
    return *r;
  }
  ProcSite* Find(const char* name) {
    for (ProcSite* s : sites) {
      if (std::strcmp(s->fName, name) == 0) return s;
    }
    return nullptr;
  }

  bool Arm(const char* procedure, int64 nthCall, ZIBErr code) {
    if (!procedure || nthCall < 1 || code == kZIBNoError) return false;
    std::lock_guard lock(mutex);
    ProcSite* s = Find(procedure);
    if (!s) return false;
    // Arming an armed site again restarts its count but must not add it to sArmed twice.
    if (s->fFailAt == 0) ProcSite::sArmed.fetch_add(1);
    s->fCalls = 0;
    s->fFailAt = nthCall;
    s->fCode = code;
    return true;
  }

  void Clear() {
    std::lock_guard lock(mutex);
    for (ProcSite* s : sites) {
      s->fCalls = 0;
      s->fFailAt = 0;
      s->fCode = kZIBNoError;
    }
    ProcSite::sArmed.store(0);
  }

  int64 Count(const char* procedure) {
    if (!procedure) return -1;
    std::lock_guard lock(mutex);
    ProcSite* s = Find(procedure);
    // -1 tells an unknown name from a site with no counted calls.
    return s ? s->fCalls : -1;
  }
};

ProcSite::ProcSite(const char* name) : fName(name) {
  ProcSiteRegistry& r = ProcSiteRegistry::Get();
  std::lock_guard lock(r.mutex);
  r.sites.push_back(this);
}

ZIBErr ProcSite::EnterArmed() {
  std::lock_guard lock(ProcSiteRegistry::Get().mutex);
  if (fFailAt == 0) return kZIBNoError;
  // Only the exact call fails: with fFailAt at 3, calls 1, 2 and 4 pass, and the site stays armed.
  if (++fCalls != fFailAt) return kZIBNoError;
  return fCode;
}

void ProcSite::EnterOrThrow() {
  if (const ZIBErr e = Enter()) ZIBHandleErrorPublic(e, fName);
}

}  // namespace qgm

namespace ZIBTesting {

bool FailProcedure(const char* procedure, int64 nthCall, ZIBErr code) {
  return qgm::ProcSiteRegistry::Get().Arm(procedure, nthCall, code);
}
void ClearFailures() { qgm::ProcSiteRegistry::Get().Clear(); }
int64 CallCount(const char* procedure) { return qgm::ProcSiteRegistry::Get().Count(procedure); }

}  // namespace ZIBTesting
