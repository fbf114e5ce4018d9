// The data of the command that exports a whole book as one PDF (kExportBookPDFCmdBoss): the book's
// file and the entries to export, the target file, the PDF preset and two further values callers pass.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"

class QUILL_HOST_API IExportBookPDFCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65554};
  // The open book of `bookFile` and the entries (in its database) whose documents are exported, in
  // this order. `reserved` is accepted as callers pass it (0).
  virtual void SetBook(const QLFile& bookFile, const UIDList& entries, int32 reserved) = 0;
  virtual void SetTarget(const QLFile& target) = 0;
  // The preset (kInvalidUIDRef for the session's); `usePreset` is accepted as callers pass it.
  virtual void SetPreset(const UIDRef& preset, bool16 usePreset) = 0;
  virtual void SetValueA(int32 value) = 0;
  virtual void SetValueB(int32 value) = 0;

  virtual QLFile GetBookFile() const = 0;
  virtual const UIDList& GetEntries() const = 0;
  virtual QLFile GetTarget() const = 0;
  virtual UIDRef GetPreset() const = 0;
};
constexpr IID kExportBookPDFCmdDataIID = IExportBookPDFCmdData::kDefaultIID;
// Exports the pages of the listed book documents (opened for it and closed again when they were not
// open) into one PDF, written beside the target and renamed over it when whole. Fails (the global
// error code says why, nothing left at the target) when the book is not open, a document cannot be
// opened, or the file cannot be written; a target that exists and is not a regular file is refused.
constexpr ClassID kExportBookPDFCmdBoss{65563};
