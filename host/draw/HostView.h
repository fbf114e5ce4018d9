// The host's view of its documents: this host shows nothing on a screen, so its view is the log of
// what was asked of it (items selected, the selection cleared, items scrolled into view), in order.
// Host-internal; tests and quill read it.
#pragma once

#include <vector>

#include "host/UID.h"

namespace hostdraw {

struct ViewRequest {
  enum class Kind { kSelect, kDeselectAll, kScrollIntoView };
  Kind kind;
  UIDRef item;
  friend bool operator==(const ViewRequest&, const ViewRequest&) = default;
};

std::vector<ViewRequest> ViewLog();
void ClearViewLog();
// The items selected now.
std::vector<UIDRef> CurrentSelection();

}  // namespace hostdraw
