// A story's composed text, kept beside the story (a non-persistent implementation on the story
// boss): the composer's parcels, lines and runs of each thread (the story's own through its frames,
// its footnotes below the body text of the columns that hold their references, its table cells),
// the pieces its tables are split into, and what an edit left to compose again. Edits made through
// the host's text commands are composed again from the damage on; any other change of the story
// (undo, redo) is composed anew. Host-internal.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/IQRUnknown.h"
#include "host/ParcelKey.h"
#include "host/QRRect.h"
#include "host/UID.h"
#include "text/StoryData.h"
#include "text/compose/Composer.h"

namespace hosttext {

constexpr IID kStoryCompositionIID{70278};

struct ComposedObjects;  // the composed text's own objects made from the layouts (WaxObjects.cpp)

struct ParcelInfo {
  ParcelKey key;
  UID frame;         // the text frame the parcel lies in; kInvalidUID where no frame lays it out
  UID column;        // the frame column of a story's own parcel
  QRRect bounds;     // in the frame's inner coordinates
  int32 textStart = 0, textLength = 0;
  int32 index = 0;   // in the composer's parcels
  double dx = 0, dy = 0;  // composer coordinates to the frame's inner coordinates
};

struct ThreadLayout {
  ThreadKind kind = ThreadKind::kStory;
  UID owner;
  uint32 key = 0;
  UID holder;
  int32 start = 0, span = 0;
  std::vector<ParcelInfo> parcels;
  std::optional<int32> oversetStart;  // the first story index no parcel holds
  const Composition* composition = nullptr;  // nil for a thread that was not composed
  int32 ParcelIndexOfKey(ParcelKey key) const;
  int32 ParcelIndexAt(int32 textIndex) const;
};

// The rows of a table that one parcel of the story's own thread holds.
struct TablePieceLayout {
  UID table;
  int32 piece = 0;  // the table frame (TableFields::frames) that lays it out
  int32 firstRow = 0, rowCount = 0;
  UID frame;        // the text frame
  ParcelKey parcel;
  double x = 0, top = 0, height = 0;  // in the frame's inner coordinates
  std::vector<double> rowHeights;     // of the rows it lays out, as composed
};

class IStoryComposition : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kStoryCompositionIID;
  // True when Update would compose something: the story changed, a frame changed, or nothing was
  // composed yet.
  virtual bool IsPending() = 0;
  // Brings the composition up to date; answers the number of parcels composed anew.
  virtual int32 Update() = 0;
  // Changes each time something is composed.
  virtual uint64 GetCompositionCount() const = 0;
  // The composition as it stands (Update first to have it current); valid until the next Update.
  virtual const std::vector<ThreadLayout>& Threads() const = 0;
  virtual const std::vector<TablePieceLayout>& TablePieces() const = 0;
  virtual const ThreadLayout* ThreadOfHolder(UID holder) const = 0;
  virtual const ThreadLayout* ThreadAt(int32 textIndex) const = 0;
  // Whether an edit left the parcel to compose again; asks nothing to compose.
  virtual bool IsParcelDamaged(UID holder, ParcelKey key) = 0;
  // Tells of an edit that took the story from generation `before` to `after` (in coordinates before
  // the edit), so that only what it touched is composed again.
  virtual void NoteEdit(const TextEdit& edit, uint64 before, uint64 after) = 0;
  // The text of a frame of the story's own thread as laid out: from its first parcel that holds
  // text to the end of its last; a frame nothing fitted into starts where the text of the frames
  // before it ends, with no span. False, leaving both as they were, without a laid-out thread.
  virtual bool FrameExtent(UID frame, int32* start, int32* span) = 0;
  // The objects made from the layouts as they stand, kept for later readers; dropped each time the
  // layouts are built again.
  virtual std::shared_ptr<ComposedObjects>& LayoutObjects() = 0;
};

// The composition of the story boss `story` brought up to date; nil for something that is no story.
IStoryComposition* QueryUpToDateComposition(IDataBase* db, UID story);
IStoryComposition* QueryComposition(IDataBase* db, UID story);

// The fonts the composer sets text in; tests and quill point it at a private configuration.
using CompositionFontResolver = FontResolver;
void SetCompositionFontResolver(CompositionFontResolver resolver);
const CompositionFontResolver& GetCompositionFontResolver();

}  // namespace hosttext
