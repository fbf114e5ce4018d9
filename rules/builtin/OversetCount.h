// The number of overset characters of a story thread, as the overset text rule reports it.
#pragma once

#include "host/Types.h"

class IParcelList;

namespace preflight::builtin {

// The characters from the first overset one to the end of the thread, without the thread's final
// paragraph end: start + span - 1 - first. 0 when the list is nil, nothing is overset, the span is
// 0 or the first overset index lies at or past the thread's last index; a first index before the
// thread counts from the thread's start. Never wraps.
uint32 OversetCharacterCount(const IParcelList* list);
uint32 OversetCharacterCount(uint32 firstOverset, int32 threadStart, int32 threadSpan);

}  // namespace preflight::builtin
