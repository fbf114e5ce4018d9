// Link questions about page items and addresses, on the utilities boss (UtilsBoss::QueryUtils).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"
#include "host/URI.h"

class ILink;

class QUILL_HOST_API ILinkUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35917};

  // The link of a page item: the first link of the item's database that names the item; a ref with
  // kInvalidUID (and the item's database) when the item has none. Nil database for a null item.
  virtual UIDRef FindLink(const UIDRef& item) const = 0;
  // True when the item shows embedded content (its link's resource is embedded).
  virtual bool16 IsEmbedded(const UIDRef& item) const = 0;
  // The resolved file of the item's link (it need not exist); false for an item without a file link.
  virtual bool16 GetLinkedFile(const UIDRef& item, QLFile* out) const = 0;
  // The file of a file URI; false for other URIs. The path is only decoded, never expanded.
  virtual bool16 FileOfURI(const URI& uri, QLFile* out) const = 0;
  // The resolved file of a link object; false for URL and embedded links and unresolvable paths.
  virtual bool16 FileOfLink(const ILink* link, QLFile* out) const = 0;
  // True when the link's resource is reached by URL rather than as a file.
  virtual bool16 IsURLLink(const UIDRef& link) const = 0;
};
constexpr IID kLinkUtilsIID = ILinkUtils::kDefaultIID;
