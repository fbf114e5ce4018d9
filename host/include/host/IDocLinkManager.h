// Changing a document's links: copying their files, updating and relinking them. On the document boss.
// Changes go through PreDirty, so they are undone with the command or undo sequence that makes them.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"
#include "host/URI.h"

class QUILL_HOST_API IDocLinkManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35907};

  // Copies the files of the listed links into `folder` (which must exist). A name already taken in the
  // folder by a different file gets " 1", " 2", ... before its extension; an identical file already
  // there is reused. Copies keep the modification times of their originals, so with `relink` the
  // links are pointed at the copies and keep their states (an out-of-date link stays out of date,
  // also after it is relinked back). `mode` is kept for
  // callers that pass one; it changes nothing here. Links that are not available files fail the
  // call: kFileNotFoundError, with nothing relinked; a failed copy gives kFileWriteError. Files copied
  // before a failure stay.
  virtual ErrorCode CopyLinksToFolder(const UIDList& links, const QLFile& folder, bool16 relink,
                                      int32 mode) = 0;
  // Records the current time and size of each listed link's file, so that out-of-date links become
  // normal. Missing links are left alone. `force` is accepted for callers; the answer is kSuccess
  // unless a UID is not a link (kInvalidParameterError; the others are still updated).
  virtual ErrorCode UpdateLinkList(const UIDList& links, bool16 force) = 0;
  // The same update with the longer argument list some callers use (the extra values change nothing).
  virtual ErrorCode UpdateLinkUIDs(const UIDList& links, int32 a, int32 b, int32 c, int32 d) = 0;
  // Points a resource at another address (file URI, stored as its absolute path, or an http, https,
  // ftp or ftps URL, whose state becomes unknown). What the links recorded of the file is kept: to make
  // a relinked link normal, update it afterwards (UpdateLinkList). kInvalidParameterError for an
  // unknown resource or an unusable URI.
  virtual ErrorCode RelinkResource(UID resource, const URI& uri) = 0;
  // Checks the resource again and answers its state (ILinkResource::State). File states are always
  // read afresh; URL states are not fetched, so an unknown URL stays unknown. `force` is accepted.
  virtual int32 CheckResource(UID resource, bool16 force) = 0;
  // The same check, under the name the inventory uses.
  virtual void UpdateResource(UID resource, bool16 force) = 0;
};
constexpr IID kDocLinkMgrIID = IDocLinkManager::kDefaultIID;
