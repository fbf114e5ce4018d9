// Tests on link resources, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class ILink;

class QUILL_HOST_API ILinkResourceUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{138496};
  // True for a link to a Quillane document (a file the host may also hold open as a document).
  virtual bool16 IsDocumentLink(const ILink* link) const = 0;
  // The same test on a link resource, or on a link (through its resource).
  virtual bool16 IsDocumentResource(const UIDRef& resourceOrLink) const = 0;
};
constexpr IID kLinkResourceUtilsIID = ILinkResourceUtils::kDefaultIID;
