// Where a table area of a preflight object lies: its table, its frame and its cells.
#pragma once

#include "host/GridArea.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class IPreflightTableCellInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80444};

  virtual UIDRef GetTableRef() const = 0;
  // Four kBadCoord before the identifier was decoded.
  virtual GridArea GetCellArea() const = 0;
  // UID 0 for an area of the table as a whole.
  virtual UIDRef GetFrameRef() const = 0;
  virtual void InitFromObjectID() = 0;
};
constexpr IID kPreflightTableCellInfoIID = IPreflightTableCellInfo::kDefaultIID;
