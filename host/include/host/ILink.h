// A link: one placed file (or URL) of a document, as the document knows it. The link lives in the
// document's database beside its resource (ILinkResource, the file or URL it points at); a placed file
// that itself places files has child links. Host areas create links through host/link/LinkModel.h.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

// Classes of the link area (host numbers).
constexpr ClassID kLinkBoss{35840};
constexpr ClassID kLinkResourceBoss{35841};

class QUILL_HOST_API ILink : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35900};

  // The link's own state, read afresh at every call (a deleted or touched file shows at once).
  enum Status : int32 {
    // The file is there but its modification time or size differs from what the document recorded.
    kLinkOutOfDate = 0,
    kLinkNormal = 1,
    // The content is kept inside the document; there is no file to follow.
    kLinkEmbedded = 2,
    // The resource cannot be found (see ILinkResource::GetState).
    kLinkMissing = 3,
  };

  // What the link is. A child link is one that a placed file carries inside it.
  enum Type : int32 {
    kPlacedFileLink = 0,
    kURLLink = 1,
    kEmbeddedLink = 2,
    kChildLink = 3,
  };

  // The UID of the link's resource (kLinkResourceBoss) in the same database; kInvalidUID for none.
  virtual UID GetResourceUID() const = 0;
  // The page item that shows the link; kInvalidUID for a child link (its parent names the item).
  virtual UID GetObject() const = 0;
  // The link this one is a child of; kInvalidUID for a link of the document itself.
  virtual UID GetParentLink() const = 0;
  // The child links, in the order the placed file lists them (an empty list in the link's database
  // when there are none).
  virtual UIDList GetChildLinks() const = 0;
  virtual Type GetType() const = 0;
  // The link's state (above). Status 0 is the "modified" answer that link checks look for.
  virtual Status GetStatus() const = 0;

  // What the document recorded of the file when it was placed or last updated: its modification time
  // in seconds since 1 January 1970 UTC and its size in bytes; -1 when nothing was recorded, in which
  // case that fact never makes the link out of date.
  virtual int64 GetRecordedTime() const = 0;
  virtual int64 GetRecordedSize() const = 0;
  // The time the link was last updated: the recorded time, or 0 when none was recorded.
  virtual int64 GetUpdateTime() const = 0;
};
constexpr IID kLinkIID = ILink::kDefaultIID;
