// The address of one table cell: its row and column (of the cell's top left when it is merged).
#pragma once

#include "host/GridArea.h"
#include "host/Types.h"

struct GridAddress {
  int32 row = kBadCoord;
  int32 col = kBadCoord;
  bool IsValid() const { return row >= 0 && col >= 0; }
  friend bool operator==(const GridAddress&, const GridAddress&) = default;
  friend auto operator<=>(const GridAddress&, const GridAddress&) = default;
};
