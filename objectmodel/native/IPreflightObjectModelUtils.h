// Builds the preflight identity (PreflightObjectID) of a host object in hand: a document, a spread, a
// page item, a text range or character, a composed run, a table area, a document's spelling and
// tracked changes. On the host's utilities boss.
#pragma once

#include <memory>
#include <vector>

#include "host/Geometry.h"
#include "host/GridArea.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/IWaxIterator.h"
#include "host/PreflightObjectID.h"
#include "host/UID.h"
#include "objectmodel/native/ObjectInstanceData.h"

class IDataBase;
class IPreflightOptions;
class ISpread;

// Each builder fills `out` and returns it. The document number is the preflight manager's number of
// the object's database (made on first sight); 0 when there is no manager. An object that cannot be
// located gives the nil identifier.
class IPreflightObjectModelUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80476};

  // The document, spread or page item as any interface of its boss (its UID and database).
  virtual PreflightObjectID& MakeDocumentObjectID(PreflightObjectID& out, const IQRUnknown* document) = 0;
  virtual PreflightObjectID& MakeSpreadObjectID(PreflightObjectID& out, const IQRUnknown* spread) = 0;
  virtual PreflightObjectID& MakePageItemObjectID(PreflightObjectID& out, const IQRUnknown* pageItem) = 0;
  // `length` text indexes from `start` of the story.
  virtual PreflightObjectID& MakeTextRangeObjectID(PreflightObjectID& out, const UIDRef& story, int32 start,
                                                   int32 length) = 0;
  // The composed run that holds the index; nil when the story has none there.
  virtual PreflightObjectID& MakeWaxRunObjectID(PreflightObjectID& out, const UIDRef& story, int32 index) = 0;
  // The same for one adornment class of the run (kInvalidClass: the run itself).
  virtual PreflightObjectID& MakeWaxRunAdornmentObjectID(PreflightObjectID& out, const UIDRef& story,
                                                         int32 index, ClassID adornment) = 0;
  // The text range of one character.
  virtual PreflightObjectID& MakeTextCharacterObjectID(PreflightObjectID& out, const UIDRef& story,
                                                       int32 index) = 0;
  // An area of a table (in a frame when `frame` is valid); an all-kBadCoord area names the frame, or
  // the table when there is no frame. Nil when neither reference is valid.
  virtual PreflightObjectID& MakeTableCellObjectID(PreflightObjectID& out, const UIDRef& table,
                                                   const UIDRef& frame, const GridArea& area) = 0;
  // The document's spelling and tracked changes, under the document's UID.
  virtual PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown* document) = 0;
  virtual PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out,
                                                       const IQRUnknown* document) = 0;
};
constexpr IID kPreflightObjectModelUtilsIID = IPreflightObjectModelUtils::kDefaultIID;

// The reference-counted base of the group records the drawing pass attaches to drawing groups (shape,
// text-run and table group infos). A record starts with one use; the drawing's retain and release
// functions are GraphicsRefCountedObjectAddRef and GraphicsRefCountedObjectRelease. Main thread only:
// the count is a plain integer.
class GraphicsRefCountedObject {
 public:
  GraphicsRefCountedObject() = default;
  GraphicsRefCountedObject(const GraphicsRefCountedObject&) = delete;
  GraphicsRefCountedObject& operator=(const GraphicsRefCountedObject&) = delete;
  virtual ~GraphicsRefCountedObject() = default;

  uint32 GetUseCount() const { return fUseCount; }

 private:
  friend void GraphicsRefCountedObjectAddRef(GraphicsRefCountedObject* object);
  friend void GraphicsRefCountedObjectRelease(GraphicsRefCountedObject** holder);
  uint32 fUseCount = 1;
};

// One more use; nil is ignored. Inline, so that whoever stores a group info (the utilities hub as well
// as the artwork model) needs no object model linked in.
inline void GraphicsRefCountedObjectAddRef(GraphicsRefCountedObject* object) {
  if (object) ++object->fUseCount;
}
// One use less for the object the holder points to; at the last use the object is destroyed and the
// holder cleared. A nil holder or object is ignored.
inline void GraphicsRefCountedObjectRelease(GraphicsRefCountedObject** holder) {
  if (!holder || !*holder) return;
  GraphicsRefCountedObject* object = *holder;
  if (object->fUseCount > 1) {
    --object->fUseCount;
    return;
  }
  *holder = nullptr;
  delete object;
}

namespace preflight::objectmodel {

// Where QueryWaxRunAt looks: the story (its database and UID) and the index whose run is wanted. The
// wax iterator is made on first use and kept for later look-ups of the same story; it goes with the
// context.
struct WaxRunLookup {
  WaxRunLookup() = default;
  WaxRunLookup(const WaxRunLookup&) = delete;
  WaxRunLookup& operator=(const WaxRunLookup&) = delete;

  std::unique_ptr<IWaxIterator> iterator;
  IDataBase* database = nullptr;
  UID story;
  int32 index = 0;
};
// The composed run (IWaxRun) that holds the lookup's index, with a reference for the caller; nil
// when no composed line holds it (overset or hidden text) or the story has no composed text.
IQRUnknown* QueryWaxRunAt(WaxRunLookup& lookup);

// The wax-run block of a composed run (any interface of a run boss, IWaxRun 70232) for the
// adornment class (kPlainWaxRunClass for the run itself): the run's text block from its own thread
// and parcel, and its value from IWaxRunValue (0 without it). The object-model utilities build
// their identifiers from it, and so must whatever names the runs a drawing reports, so that one
// run has one identifier. A fresh block with only the class for anything that is no run.
objectinstance::WaxRunBlock MakeWaxRunBlock(const IQRUnknown* run, ClassID adornment);

// The text block of `length` indexes from `start` of the story: the thread and parcel that hold the
// start and the start's offset from the parcel (from the thread's start when no parcel holds it). A
// negative length is taken as 0; fields the story cannot give keep their fresh values.
objectinstance::TextRangeBlock MakeTextBlock(const UIDRef& story, int32 start, int32 length);

// A UID-kind identifier of `type` for the object at `ref`; the document number from its database.
PreflightObjectID& MakeObjectIDFromRef(PreflightObjectID& out, ClassID type, const UIDRef& ref);
// The same from any interface of the object's boss.
PreflightObjectID& MakeObjectIDFromObject(PreflightObjectID& out, ClassID type, const IQRUnknown* object);

// What a process's options (IPreflightOptions::GetTransientID and GetTransientText) put in scope. With
// a page range selected, a range the document cannot parse puts no page in scope; nil options mean
// every page.
// The document's pages: the range's pages in range order, or every page in document order.
UIDList GetPagesInScope(const IPreflightOptions* options, IDataBase* db);
// The spreads of those pages, each once at its first page; or every spread in order.
UIDList GetSpreadsInScope(const IPreflightOptions* options, IDataBase* db);
// Every page of the spread in its own order.
UIDList GetSpreadPages(const ISpread* spread);
// The spread's pages that are in scope, in the spread's order.
UIDList GetSpreadPagesInScope(const IPreflightOptions* options, const ISpread* spread);
// The bounds of each page of the spread in scope (grown by the document's bleed when asked) with the
// page's transform, entry i of both lists for the same page. Both lists stay empty when every page is
// in scope and the pasteboard counts: the spread is then drawn whole.
void GetPageAreasOfSpread(const IPreflightOptions* options, const ISpread* spread, bool growByBleed,
                          std::vector<QRRect>* areas, std::vector<QRMatrix>* matrices);
}  // namespace preflight::objectmodel
