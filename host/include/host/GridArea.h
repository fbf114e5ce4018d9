// An area of table cells: its first row and column and its end row and column (one past the last).
#pragma once

#include "host/Types.h"

// A coordinate that names no row or column; an area of four of them names no cells.
constexpr int32 kBadCoord = -1;

struct GridArea {
  int32 topRow = kBadCoord;
  int32 leftCol = kBadCoord;
  int32 bottomRow = kBadCoord;
  int32 rightCol = kBadCoord;

  bool IsBad() const {
    return topRow == kBadCoord && leftCol == kBadCoord && bottomRow == kBadCoord && rightCol == kBadCoord;
  }
  friend bool operator==(const GridArea&, const GridArea&) = default;
};
