// Text flowing through the frames of a thread: greedy lines down each column, tables split between
// rows, split paragraphs in sub-columns, spanning paragraphs in bands of wider columns with the
// band above balanced, and columns that cannot take a line passed by.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "text/compose/Composer.h"
#include "text/compose/LineSetter.h"
#include "text/compose/Paragraph.h"

namespace hosttext {

// Where composition stands: the next story index, and when a table is half set, the row it goes
// on with (its placeholder, at pos, is then already set).
struct FlowCursor {
  TextIndex pos = 0;
  int32 tableRow = 0;
  // The first story index not yet set.
  TextIndex TextPosition() const { return tableRow > 0 ? pos + 1 : pos; }
  friend bool operator==(const FlowCursor&, const FlowCursor&) = default;
};

// What FrameFlow::ComposeFrame adds for each parcel besides the parcel itself.
struct ParcelFlow {
  FlowCursor start;
  FlowCursor end;
};

class FrameFlow {
 public:
  explicit FrameFlow(const ComposeServices& services);
  ~FrameFlow();

  struct FrameOutcome {
    FlowCursor end;             // the cursor after the frame
    bool banded = false;        // the frame holds more than one band
    bool stopped = false;       // `stopAfter` ended the composition
    bool restartFrame = false;  // resuming at a column is not possible: compose the frame from its start
  };
  // Composes frame `frameIndex` from `cursor` and appends its parcels to `parcels` and `flows`.
  // `firstColumn` > 0 resumes a frame of one band of single columns at that column (the parcels
  // before it are the caller's); when the text there needs bands the outcome asks for a restart of
  // the frame and nothing is appended. After each parcel appended, `stopAfter` (when given) is
  // asked, with whether the frame is complete, and may end the composition at once; it is asked
  // before the frame's end only while the frame has one band.
  FrameOutcome ComposeFrame(const FrameSpec& frame, int32 frameIndex, int32 firstColumn, FlowCursor cursor,
                            std::vector<Parcel>& parcels, std::vector<ParcelFlow>& flows,
                            const std::function<bool(bool frameComplete)>& stopAfter);

 private:
  struct ColumnBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
  };
  enum class ColumnStop : uint8 { kTextEnd, kFull, kBandChange };
  struct ColumnResult {
    FlowCursor end;
    ColumnStop stop = ColumnStop::kTextEnd;
    double contentBottom = 0.0;  // below the last thing set; the box's top when nothing was
    bool empty = true;
  };
  struct ColumnState;

  ColumnResult FillColumn(const ColumnBox& box, FlowCursor cursor, int32 bandKey, Parcel* parcel);
  bool PlaceTable(Paragraph& paragraph, const ColumnBox& box, ColumnState& state, Parcel* parcel);
  bool PlaceSplit(Paragraph& paragraph, const ColumnBox& box, ColumnState& state, Parcel* parcel);
  Paragraph& ParagraphAt(TextIndex pos);
  int32 BandKey(const Paragraph& paragraph, int32 columnCount) const;
  int32 BandKeyAt(FlowCursor cursor, int32 columnCount);
  double Leading(const Paragraph& paragraph, const LineBreak& lineBreak) const;

  const ComposeServices& services_;
  LineSetter setter_;
  int32 frameColumns_ = 1;
  // The paragraphs met most recently, newest first; balancing a band sets them again.
  std::list<std::unique_ptr<Paragraph>> paragraphs_;
};

}  // namespace hosttext
