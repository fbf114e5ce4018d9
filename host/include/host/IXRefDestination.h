// The destination of a cross-reference or hyperlink (kXRefDestinationBoss): a text anchor of this
// document, one of another document, or a URL.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IXRefDestination : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{79106};
  enum Kind : int32 { kTextAnchor = 0, kOtherDocument = 1, kURL = 2 };
  enum State : int32 {
    kResolved = 0,
    kTextGone = 1,      // unresolved: the anchor's text was deleted
    kDocumentGone = 2,  // unresolved: the other document cannot be found
  };
  virtual int32 GetKind() const = 0;
  // The destination's name, translatable (an anchor's name, the other document's anchor, the URL).
  virtual void GetName(QRString* out) const = 0;
  virtual int32 GetState() const = 0;
  // True when a source's shown text differs from what the destination would show now.
  virtual bool16 IsOutOfDate(const IQRUnknown* source) const = 0;
  // What a source would show now: the paragraph that holds the anchor (cut at its end), or the URL.
  virtual void GetCurrentText(QRString* out) const = 0;
  // A text anchor's story and index (kInvalidUID and -1 for the other kinds and for an anchor whose
  // text is gone).
  virtual UIDRef GetStoryRef() const = 0;
  virtual int32 GetTextIndex() const = 0;
};
constexpr IID kXRefDestinationIID = IXRefDestination::kDefaultIID;
