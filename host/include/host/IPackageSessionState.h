// The session's document-file service: each open document's file handler, through which a program
// closes a document it opened on its own behalf.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"

class QUILL_HOST_API IDocFileHandler : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3850};

  // Closes the open document `document` names (the root of a document's database). `interaction` 0
  // closes without asking the user; this host has no dialogs, so every value closes so. `discard` and
  // `reserved` are accepted as callers pass them. Unsaved changes are never written: closing never
  // changes the document's file. kInvalidParameterError when `document` names no open document.
  virtual ErrorCode Close(const UIDRef& document, int32 interaction, bool16 discard, int32 reserved) = 0;
  // Writes a copy of the open document to `target` (through a temporary file beside it, renamed over
  // it); the document stays bound to its own file and its links, relative ones re-expressed for the
  // copy's folder, keep pointing at the same files. A target that is the document's own file, or that
  // exists and is not a regular file, is refused (kInvalidParameterError). The answer is also left in
  // the global error code. `interaction`, `reserved` and `fileType` are accepted as callers pass them.
  virtual ErrorCode SaveCopy(const UIDRef& document, const QLFile& target, int32 interaction, int32 reserved,
                             int32 fileType) = 0;
};
constexpr IID kDocFileHandlerIID = IDocFileHandler::kDefaultIID;

class QUILL_HOST_API IPackageSessionState : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{351};

  // The file handler of the open document `document` names; the session keeps it (no reference is
  // added). Nil when `document` names no open document.
  virtual IDocFileHandler* GetFileHandler(const UIDRef& document) = 0;
  // Ends the session's package state after a package run or a book inventory. This host keeps no
  // state between runs (its one handler holds none), so nothing changes; the three values are
  // accepted as callers pass them (0).
  virtual void Reset(int32 reserved1, int32 reserved2, int32 reserved3) = 0;
};
constexpr IID kPackageSessionStateIID = IPackageSessionState::kDefaultIID;
// The file type of SaveCopy that keeps the document's own.
constexpr int32 kInvalidFileTypeInfoID = 0;
