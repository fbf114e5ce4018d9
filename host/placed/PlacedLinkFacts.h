// The facts a link resource answers (LinkResourceFacts) of a placed file's facts.
#pragma once

#include "host/ILinkResource.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {

// Facts a readable file gives; the fields its kind does not have stay unknown.
LinkResourceFacts LinkFactsOf(const PlacedFileFacts& facts);

}  // namespace hostplaced
