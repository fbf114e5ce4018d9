// Walks the composed lines of a story in text order (the story's own thread, then its footnotes and
// table cells). Made by IWaxStrand::NewWaxIterator; the caller deletes it. A line it answers stays
// valid until the iterator moves on or is deleted.
#pragma once

#include "host/Types.h"

class IWaxLine;

class QUILL_HOST_API IWaxIterator {
 public:
  virtual ~IWaxIterator() = default;
  // The line that holds `index` (nil when no composed line does: overset or hidden text); the
  // following lines come from GetNextWaxLine.
  virtual IWaxLine* GetFirstWaxLine(int32 index) = 0;
  // The line after the last one answered; nil at the end.
  virtual IWaxLine* GetNextWaxLine() = 0;
  // The line that holds `index`, with the index's position from the line's first index.
  virtual IWaxLine* GetWaxLineAt(int32 index, int32* positionInLine) = 0;
};
