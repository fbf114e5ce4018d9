// The anchored-items half of the font manager and text utilities (IFontMgr.h, interface 650): the
// text model registers the function that lists a range's anchored items, so that one host
// interface answers both uses of the number without the font area knowing the text model.
#pragma once

#include <functional>

#include "host/UID.h"

class ITextModel;

namespace hostfont {

// Appends to `out` the items anchored in [start, start + length) of the model's text, in text order.
using AnchoredItemsLister =
    std::function<void(const ITextModel* model, int32 start, int32 length, UIDList* out)>;
// Replaces the lister (an empty function lists nothing). Called once when the text area defines its
// classes.
void SetAnchoredItemsLister(AnchoredItemsLister lister);

}  // namespace hostfont
