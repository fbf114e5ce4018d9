// The order in which the aggregated-results tree stands siblings: texts compared character by
// character, runs of digits as numbers.
#pragma once

#include <string_view>

#include "host/Types.h"

namespace preflight {

// -1, 0 or 1. Runs of the digits 0 to 9 compare as numbers, by length first and then by their first
// differing digit ("RC:9:x" before "RC:10:x", "007" after "7"); where a number starts, a digit sorts
// before any other character; every other character compares by its code.
int32 NaturalCompare(std::u16string_view a, std::u16string_view b);

}  // namespace preflight
