// The layouts of the instance data that a PreflightObjectID carries for each kind of object, and the
// builders and readers of those blocks. All words are 32-bit in the host's byte order, packed.
#pragma once

#include <optional>

#include "host/IDs.h"
#include "host/PreflightObjectID.h"
#include "host/Types.h"
#include "host/UID.h"

namespace objectinstance {

constexpr uint32 kUIDSize = 4;
constexpr uint32 kTextRangeSize = 28;
constexpr uint32 kWaxRunSize = 36;
constexpr uint32 kTableAreaSize = 24;
constexpr uint32 kArtworkSize = 8;

// A text range, located by the parcel that holds its start rather than by an absolute index.
struct TextRangeBlock {
  UID story;                         // the object that carries the story's text model
  UID threadOwner;                   // what the story thread holding the start reports as its owner
  uint32 threadKey = 0;              // that thread's key within its owner
  UID parcelListHolder;              // the object holding the thread's parcel list; kInvalidUID for none
  uint32 parcelKey = 0;              // the 4-byte value of the parcel's ParcelKey (0: the default key)
  uint32 offsetInParcel = 0;         // start minus the parcel's first text index
  uint32 length = 0;                 // in text indexes
  friend bool operator==(const TextRangeBlock&, const TextRangeBlock&) = default;
};

// The class word of a plain composed run (no adornment). Parcel expansion writes it as 0, the
// object-model utilities as kInvalidClass and the drawing markers compare against it: all three must
// be the same word, or one run would get two identifiers.
constexpr ClassID kPlainWaxRunClass = kInvalidClass;
static_assert(kPlainWaxRunClass.Get() == 0, "a plain composed run carries class 0");

// A composed run: the text range it covers, the value its host interface 590 reports, and the
// adornment's class (kPlainWaxRunClass for the run itself).
struct WaxRunBlock {
  TextRangeBlock range;
  uint32 runValue = 0;
  ClassID adornment;
  friend bool operator==(const WaxRunBlock&, const WaxRunBlock&) = default;
};

// An area of table cells: first row, first column, end row and end column (ends one past the last).
struct TableAreaBlock {
  UID frame;  // kInvalidUID (0) for an area of the table as a whole
  UID table;
  int32 firstRow = 0;
  int32 firstColumn = 0;
  int32 endRow = 0;
  int32 endColumn = 0;
  friend bool operator==(const TableAreaBlock&, const TableAreaBlock&) = default;
};

struct ArtworkBlock {
  uint32 tree = 0;
  uint32 node = 0;
  friend bool operator==(const ArtworkBlock&, const ArtworkBlock&) = default;
};

PreflightObjectID MakeUIDObjectID(ClassID type, uint32 document, UID uid);
// The UID of a UID-kind identifier; kInvalidUID unless the block is exactly 4 bytes.
UID ReadUID(const PreflightObjectID& id);

PreflightObjectID MakeTextRangeObjectID(ClassID type, uint32 document, const TextRangeBlock& block);
// Nothing unless the block is exactly 28 bytes.
std::optional<TextRangeBlock> ReadTextRange(const PreflightObjectID& id);

// Type OTWaxRun for the run itself, OTWaxRunAdornment when the block names an adornment class.
PreflightObjectID MakeWaxRunObjectID(uint32 document, const WaxRunBlock& block);
std::optional<WaxRunBlock> ReadWaxRun(const PreflightObjectID& id);

// Type OTTableFrameArea when the block names a frame, OTTableArea when it does not.
PreflightObjectID MakeTableAreaObjectID(uint32 document, const TableAreaBlock& block);
// The same block under a type of the caller's choice (the cell types OTTableCell, OTTableFrameCell).
PreflightObjectID MakeTableAreaObjectID(ClassID type, uint32 document, const TableAreaBlock& block);
std::optional<TableAreaBlock> ReadTableArea(const PreflightObjectID& id);

PreflightObjectID MakeArtworkObjectID(ClassID type, uint32 document, const ArtworkBlock& block);
std::optional<ArtworkBlock> ReadArtwork(const PreflightObjectID& id);

}  // namespace objectinstance
