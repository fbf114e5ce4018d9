// The base of the counted graphics objects: release without recursion, and the count of live ones.
#include "graphics/Object.h"

namespace qgm {
namespace {

std::atomic<int64> gLive{0};

}  // namespace

Object::Object(Kind kind) : fKind(kind) { gLive.fetch_add(1, std::memory_order_relaxed); }

Object::~Object() { gLive.fetch_sub(1, std::memory_order_relaxed); }

int64 LiveObjectCount() { return gLive.load(std::memory_order_relaxed); }

void Object::Release() const {
  if (fCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The work list of this thread's dying objects; a destructor that releases through a dictionary
  // value's own release operation may come back here, which only adds to the list.
  thread_local std::vector<const Object*> dying;
  thread_local bool draining = false;
  dying.push_back(this);
  if (draining) return;
  draining = true;
  std::vector<const Object*> owned;
  while (!dying.empty()) {
    const Object* o = dying.back();
    dying.pop_back();
    owned.clear();
    const_cast<Object*>(o)->GiveUpOwned(owned);
    delete o;
    for (const Object* c : owned) {
      if (c->fCount.fetch_sub(1, std::memory_order_acq_rel) == 1) dying.push_back(c);
    }
  }
  draining = false;
}

}  // namespace qgm
