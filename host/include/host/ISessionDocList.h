// The session's open documents as programs see them, on the session boss: finding the open document
// of a file, the active document, and the documents a program opened on its own behalf.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"

class IDocument;

class QUILL_HOST_API ISessionDocList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3596};

  // Tells the session that a program opened `document` through an open command: answers true when it
  // is one of the session's open documents (the command put it there), false otherwise.
  virtual bool16 DocumentOpened(IDocument* document) = 0;
  // The open document of `file` (paths compared after making them absolute and normal), with a
  // reference for the caller; nil when none is open.
  virtual IDocument* QueryDocumentOfFile(const QLFile& file) const = 0;
  // The active document, with a reference for the caller; nil when no document is open.
  virtual IDocument* QueryActiveDocument() const = 0;
};
constexpr IID kSessionDocListIID = ISessionDocList::kDefaultIID;
