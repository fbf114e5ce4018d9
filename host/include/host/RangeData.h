// A range of text indexes [start, end), or an insertion point when start equals end.
#pragma once

#include <algorithm>

#include "host/Types.h"

class RangeData {
 public:
  constexpr RangeData() = default;
  // The range from `start` to `end`; the two are put in order.
  constexpr RangeData(int32 start, int32 end) : fStart(std::min(start, end)), fEnd(std::max(start, end)) {}
  static constexpr RangeData InsertionPoint(int32 at) { return RangeData(at, at); }

  constexpr int32 Start() const { return fStart; }
  constexpr int32 End() const { return fEnd; }
  constexpr int32 Length() const { return fEnd - fStart; }
  constexpr bool IsInsertionPoint() const { return fStart == fEnd; }
  constexpr bool Contains(int32 index) const { return index >= fStart && index < fEnd; }

  // Narrows this range to its overlap with `other`; a range that lies wholly outside becomes an
  // insertion point at the nearer end of `other`.
  constexpr void ClipTo(const RangeData& other) {
    fStart = std::clamp(fStart, other.fStart, other.fEnd);
    fEnd = std::clamp(fEnd, other.fStart, other.fEnd);
  }

  friend constexpr bool operator==(const RangeData&, const RangeData&) = default;

 private:
  int32 fStart = 0;
  int32 fEnd = 0;
};
