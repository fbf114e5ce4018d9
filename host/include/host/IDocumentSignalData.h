// The data of a document signal, on the signal manager's boss: the document and, for a save as or a
// copy, the file written.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"

class IDocument;

class QUILL_HOST_API IDocumentSignalData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3614};
  // The document (its root), in its database.
  virtual UIDRef GetDocument() const = 0;
  virtual IDocument* QueryDocument() const = 0;
  virtual QLFile GetFile() const = 0;
};
constexpr IID kDocSignalDataIID = IDocumentSignalData::kDefaultIID;
