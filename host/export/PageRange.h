// The pages a page-range text names ("1-3, 5"). Host-internal.
#pragma once

#include <string>
#include <vector>

namespace hostexport {

// The pages of `pageSpec` among `count` pages, as 0-based indexes in ascending order without
// repeats; false for a malformed text or a page outside the document.
bool ParsePageRange(const std::string& pageSpec, size_t count, std::vector<size_t>* out);

}  // namespace hostexport
