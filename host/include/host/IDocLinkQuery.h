// The document's links, on the document boss (root of its database).
#pragma once

#include <vector>

#include "host/ILink.h"
#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "host/UID.h"

// Which links a query lists. The default lists every link.
struct LinkQuery {
  // Only links whose status is one of these; empty lists every status.
  std::vector<ILink::Status> statuses;
};

class QUILL_HOST_API IDocLinkQuery : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35905};

  // Flag bits of QueryLinks.
  static constexpr uint16 kInDocumentOrder = 0x0001;  // in the order the document lists them
  static constexpr uint16 kTopLevelOnly = 0x0100;     // leave out child links

  // The UIDs of the document's links that pass `query`. In document order (the order the links were
  // made) with kInDocumentOrder, else in UID order (the same here); child links follow their parent
  // unless kTopLevelOnly. Returns the count.
  virtual int32 QueryLinks(const LinkQuery& query, std::vector<UID>* out, uint16 flags) const = 0;
  // The links that name `item` (no child links), in document order.
  virtual UIDList GetItemLinks(UID item) const = 0;
  // The link object of a link UID, or of a resource UID (the first link that uses it); nil otherwise.
  virtual InterfacePtr<ILink> GetLinkObject(UID linkOrResource) const = 0;
};
constexpr IID kDocLinkQueryIID = IDocLinkQuery::kDefaultIID;
