// The document file's keys for placed content and colour profiles: a link's "placement" and the
// top-level "colorSettings" (FORMAT.md, "Placement" and "Colour settings"). Read and checked here,
// apart from the rest of the file, and written back in the same form.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "document/JsonView.h"
#include "placed/Placement.h"

namespace qdoc {

// Where a value is refused and why ("/links/2/placement/page", "expected ...").
struct PlacementFault {
  std::string path;
  std::string what;
};

// `path` is the JSON pointer of the value. Nullopt when it is sound (and `out` filled).
std::optional<PlacementFault> ReadPlacement(const JsonView& j, const std::string& path,
                                            hostplaced::Placement* out);
std::optional<PlacementFault> ReadColorSettings(const JsonView& j, const std::string& path,
                                                hostplaced::WorkingProfileFiles* out);

// The values as the file writes them (defaults left out); an empty object for the defaults.
nlohmann::ordered_json WritePlacement(const hostplaced::Placement& p);
nlohmann::ordered_json WriteColorSettings(const hostplaced::WorkingProfileFiles& s);

}  // namespace qdoc
