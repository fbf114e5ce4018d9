// Saving an open document in place, on the document boss, with the two tests a program asks before
// it saves a document it did not open itself.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API IOpenDocumentSave : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70574};
  // True when the document has changes that are not saved.
  virtual bool16 TestA() const = 0;
  // True when the document can be saved in place: it has a file, and that file (or, when it is gone,
  // its folder) may be written.
  virtual bool16 TestB() const = 0;
  // Saves the document to its file (the host's save, with its signals); the error code of the save.
  virtual ErrorCode Save() = 0;
};
constexpr IID kOpenDocumentSaveIID = IOpenDocumentSave::kDefaultIID;
