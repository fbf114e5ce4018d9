// Selecting text the host's way (the layout of the story's document, its selection manager and text
// suite), for host objects that show themselves (cross-reference sources). Host-internal.
#pragma once

#include "host/RangeData.h"
#include "host/UID.h"

namespace hosttext {
// False when the story's document has no selection manager or the story is not its.
bool SelectTextRange(const UIDRef& story, const RangeData& range);
}  // namespace hosttext
