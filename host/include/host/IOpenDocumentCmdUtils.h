// The host utility that makes the command which opens a document file, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"

class ICommand;

class QUILL_HOST_API IOpenDocumentCmdUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{90889};

  // A new command (with a reference for the caller) that opens `file` when processed. The caller sets
  // what is opened through the command's document-file data (kDocumentFileIID, IDocumentFileData),
  // with (file, 1, 1, 0, 0) for a document a person opens. Processed, it answers kSuccess with its
  // item list naming the document's root, a failure code when the file cannot be opened, or kCancel
  // (2) when the user cancelled the opening (this host never asks, so never answers kCancel).
  // `reserved1` and `reserved2` are accepted for callers that pass 0. Nil when no open command exists.
  virtual ICommand* CreateOpenDocumentCommand(const QLFile& file, int32 reserved1 = 0,
                                              int32 reserved2 = 0) = 0;
};
constexpr IID kOpenDocumentCmdUtilsIID = IOpenDocumentCmdUtils::kDefaultIID;
