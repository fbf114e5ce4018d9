// Counting overset characters without unsigned wrap-around.
#include "rules/builtin/OversetCount.h"

#include <algorithm>

#include "host/IParcelList.h"

namespace preflight::builtin {

uint32 OversetCharacterCount(uint32 firstOverset, int32 threadStart, int32 threadSpan) {
  if (firstOverset == kNoOversetIndex || threadSpan <= 0 || threadStart < 0) return 0;
  // In 64 bits: start + span - 1 - first in 32-bit unsigned arithmetic wraps to about 4.29e9 when
  // the first index lies at or past the thread's last one.
  const int64 last = int64(threadStart) + int64(threadSpan) - 1;
  const int64 first = std::max<int64>(int64(firstOverset), int64(threadStart));
  return first >= last ? 0 : uint32(last - first);
}

uint32 OversetCharacterCount(const IParcelList* list) {
  uint32 first = kNoOversetIndex;
  if (!list || !list->IsOverset(&first)) return 0;
  int32 start = 0;
  const int32 span = list->GetThreadSpan(&start);
  return OversetCharacterCount(first, start, span);
}

}  // namespace preflight::builtin
