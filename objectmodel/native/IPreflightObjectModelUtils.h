// Builds the preflight identity (PreflightObjectID) of a host object in hand: a document, a spread, a
// page item, a text range or character, a composed run, a table area, a document's spelling and
// tracked changes. On the host's utilities boss.
#pragma once

#include "host/GridArea.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/UID.h"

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
  virtual PreflightObjectID& MakeWaxRunAdornmentObjectID(PreflightObjectID& out, const UIDRef& story, int32 index,
                                                         ClassID adornment) = 0;
  // The text range of one character.
  virtual PreflightObjectID& MakeTextCharacterObjectID(PreflightObjectID& out, const UIDRef& story, int32 index) = 0;
  // An area of a table (in a frame when `frame` is valid); an all-kBadCoord area names the frame, or
  // the table when there is no frame. Nil when neither reference is valid.
  virtual PreflightObjectID& MakeTableCellObjectID(PreflightObjectID& out, const UIDRef& table, const UIDRef& frame,
                                                   const GridArea& area) = 0;
  // The document's spelling and tracked changes, under the document's UID.
  virtual PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown* document) = 0;
  virtual PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out, const IQRUnknown* document) = 0;
};
constexpr IID kPreflightObjectModelUtilsIID = IPreflightObjectModelUtils::kDefaultIID;

namespace preflight::objectmodel {
// A UID-kind identifier of `type` for the object at `ref`; the document number from its database.
PreflightObjectID& MakeObjectIDFromRef(PreflightObjectID& out, ClassID type, const UIDRef& ref);
// The same from any interface of the object's boss.
PreflightObjectID& MakeObjectIDFromObject(PreflightObjectID& out, ClassID type, const IQRUnknown* object);
}  // namespace preflight::objectmodel
