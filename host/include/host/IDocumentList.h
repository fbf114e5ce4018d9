// The application's open documents, in the order they were opened, and the active one.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"

class IDocument;

class QUILL_HOST_API IDocumentList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3584};
  virtual int32 GetDocCount() const = 0;
  // With a reference added; nil past the end.
  virtual IDocument* QueryNthDoc(int32 index) const = 0;
  // The active document (the last one opened or created that is still open), nil when none.
  virtual IDocument* QueryActiveDoc() const = 0;
  virtual void SetActiveDoc(IDocument* doc) = 0;
  // The open document of `file` however its path is spelled, with a reference added; nil when none.
  virtual IDocument* FindOpenDocument(const QLFile& file) const = 0;
};
constexpr IID kDocumentListIID = IDocumentList::kDefaultIID;
