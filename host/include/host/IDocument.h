// The document: the root object of a document's database, with its name and its workspace.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IDocument : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3586};

  // The document's workspace (kDocWorkspaceBoss: preferences, swatches, inks), in the same database.
  virtual UIDRef GetDocWorkSpace() const = 0;
  // The name shown for the document: its file's name, or the name it was created with ("Untitled-1").
  virtual void GetName(QRString* name) const = 0;
  virtual void SetName(const QRString& name) = 0;
  // The file the document was opened from or last saved to; empty for a document never saved.
  virtual QLFile GetFile() const = 0;
  virtual IDataBase* GetDocDataBase() const = 0;
};
constexpr IID kDocumentIID = IDocument::kDefaultIID;
