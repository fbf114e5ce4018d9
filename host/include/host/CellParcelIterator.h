// Walks the grid positions of a table frame row by row, from its first position to its end
// position. Frame is any type with GetFirstPosition, GetEndPosition and GetColumnCount (ITableFrame).
#pragma once

#include "host/GridAddress.h"

template <class Frame>
class CellParcelIterator {
 public:
  explicit CellParcelIterator(const Frame* frame)
      : fColumns(frame ? frame->GetColumnCount() : 0),
        fAt(frame ? frame->GetFirstPosition() : GridAddress{}),
        fEnd(frame ? frame->GetEndPosition() : GridAddress{}) {
    if (fColumns <= 0) fAt = fEnd;
  }
  bool IsDone() const { return !(fAt < fEnd); }
  const GridAddress& Position() const { return fAt; }
  void Next() {
    if (IsDone()) return;
    if (++fAt.col >= fColumns) {
      fAt.col = 0;
      ++fAt.row;
    }
  }

 private:
  int32 fColumns;
  GridAddress fAt, fEnd;
};
