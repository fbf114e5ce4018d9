// The rules that tie a book's preflight options to the live processes of its documents: whether a
// document's options follow the book, how a book document's options are made, which book records a
// live process feeds, when a record goes out of date, and how a whole book is run. On the utilities
// boss; it keeps nothing between calls.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "host/UID.h"

class BaseProgressBar;
class IBookContent;
class IDataBase;
class IPreflightBookData;
class IPreflightBookOptions;
class IPreflightOptions;

// To reset a book document's record is to unlink it from its process (process ID 0), remove that
// process when it is paused and no open book uses it any more, and mark the record out of date
// unless it was never preflighted. A live process of an open document is never removed.
class IPreflightBookUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80460};

  // The book's preflight data (the root object's book reference), with a reference; nil when none.
  virtual IPreflightBookData* QueryBookDataForDataBase(IDataBase* bookDB) = 0;
  virtual IPreflightBookData* QueryBookDataForObject(IQRUnknown* book) = 0;
  // The options on that data, with a reference; nil when there are no data.
  virtual IPreflightBookOptions* QueryBookOptionsForDataBase(IDataBase* bookDB) = 0;
  virtual IPreflightBookOptions* QueryBookOptionsForObject(IQRUnknown* book) = 0;
  // Whether a document checked with `documentOptions` is checked as the book asks: all pages, the
  // book's layers, pasteboard and non-printing choices, and the profile the book chooses. `documentDB`
  // (may be nil) tells whether the document has embedded profiles.
  virtual bool16 DocumentOptionsMatchBook(const IPreflightBookOptions* bookOptions,
                                          const IPreflightOptions* documentOptions,
                                          IDataBase* documentDB) = 0;
  // A new free copy of the document's options, changed to what the book asks; the caller's.
  virtual IPreflightOptions* CreateDocumentOptionsForBook(const IPreflightBookOptions* bookOptions,
                                                          IDataBase* documentDB) = 0;
  // Offers the document's live process to every open book and tells the process whether one took it
  // (IPreflightProcess::SetOptionA).
  virtual void AttachDocumentProcessToBooks(IDataBase* documentDB) = 0;
  // Brings every record of the book up to date with its document: a closed document's process that is
  // gone or no longer follows the book unlinks the record; an open document's live process is
  // adopted.
  virtual void UpdateBookContentStates(IBookContent* book) = 0;
  // The book's content whose file is the document's; kInvalidUID when none.
  virtual void FindBookContentForDocument(UID* out, IBookContent* book, IDataBase* documentDB) = 0;
  // ResetChangedBookContents for every open book, in the book list's order.
  virtual void ResetChangedContentsOfOpenBooks() = 0;
  // Resets every record with a process whose document's file is missing or changed on disk.
  virtual void ResetChangedBookContents(IBookContent* book) = 0;
  // Resets the record of the content (the book's database and the content's UID); nothing without one.
  virtual void ResetBookContent(const UIDRef& content) = 0;
  // Replaces `out` with every open book whose data have a record of the process.
  virtual void FindBooksUsingProcess(uint32 processID, std::vector<InterfacePtr<IBookContent>>* out) = 0;
  // Copies the options into the book's own and brings its records up to date. Answers true on
  // failure (the book has no preflight data or options), false on success.
  virtual bool16 SetReferencedBookOptions(IDataBase* bookDB, const IPreflightBookOptions* options) = 0;
  // Preflights the listed contents of the book with the options in this call, reporting on `progress`
  // (may be nil; its cancel stops the run). Answers the book's data with a reference; nil when the book
  // can have none.
  virtual IPreflightBookData* RunBookPreflight(IBookContent* book, const UIDList& contents,
                                               const IPreflightBookOptions* options,
                                               BaseProgressBar* progress) = 0;
};
constexpr IID kPreflightBookUtilsIID = IPreflightBookUtils::kDefaultIID;
