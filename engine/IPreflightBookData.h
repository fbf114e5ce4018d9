// A book's preflight data: one record per document of the book, by the document's book-content UID,
// and the book's aggregated results built from them. On kPreflightBookDataBoss, beside the book's
// options, its controller and its observer.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IBookContent;
class IDataBase;
class IPreflightAggregatedResults;
class IPreflightBookContentData;
class IPreflightBookOptions;

class IPreflightBookData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80457};

  // Remembers the object's database (the book's).
  virtual void SetDataBase(IQRUnknown* object) = 0;
  // The root of the book's database; no reference is added (the database holds it). Nil without a
  // database.
  virtual IBookContent* GetBook() const = 0;
  // The options on the same boss, with a reference for the caller.
  virtual IPreflightBookOptions* QueryBookOptions() const = 0;
  // Forgets every record, then announces the change.
  virtual void Clear() = 0;
  // Nil erases the content's record; otherwise the record's owner becomes this data and it replaces
  // any previous one. Announced in every case.
  virtual void SetProcessData(UID content, IPreflightBookContentData* record) = 0;
  // With a reference for the caller; nil for a content without a record.
  virtual IPreflightBookContentData* GetProcessData(UID content) const = 0;
  // A new record, stored for the content and handed out with a reference; nil when none can be made.
  virtual IPreflightBookContentData* CreateProcessData(UID content) = 0;
  // The first content in UID order whose record names the process; kInvalidUID when none.
  virtual void FindContentByProcessID(UID* out, uint32 processID) const = 0;
  // Every content with a record, in UID order, in a list of the book's database (empty without one).
  virtual void GetContentUIDs(UIDList* out) const = 0;
  // A new tree (the caller's): one node per listed content (nil: every content) that has a record and
  // is a content of the book, with the content's results below it.
  virtual IPreflightAggregatedResults* BuildResultNodes(const UIDList* contents) = 0;
};
constexpr IID kPreflightBookDataIID = IPreflightBookData::kDefaultIID;
