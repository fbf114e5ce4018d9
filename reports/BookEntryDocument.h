// The document of the entry a book names (its style and print-settings source), for the book's
// print-settings sections: the open document, or the entry's file opened for the section and
// closed again when it ends.
#pragma once

#include "host/InterfacePtr.h"

class IBookContent;
class IDocument;

namespace reports {

class BookEntryDocument {
 public:
  // Nil book, no named entry, or a file that does not open: no document. A failed open leaves the
  // host's global error code as it was before (a cancel stays a cancel).
  explicit BookEntryDocument(IBookContent* book);
  ~BookEntryDocument();
  BookEntryDocument(const BookEntryDocument&) = delete;
  BookEntryDocument& operator=(const BookEntryDocument&) = delete;

  IDocument* Get() const { return fDocument.get(); }
  bool OpenedHere() const { return fOpenedHere; }

 private:
  InterfacePtr<IDocument> fDocument;
  bool fOpenedHere = false;
};

}  // namespace reports
