// Book entries and their documents, on the utilities boss: finding an entry's open document, making
// the command that opens it, and the test that keeps a document out of book and package runs.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"

class IDataBase;
class IDocument;
class ICommand;

class QUILL_HOST_API ITargetFileUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65558};

  // Resolves a book entry: writes its file to `outFile` (when given) and answers its open document
  // (kDocumentIID, with a reference for the caller), or nil when it is not open. `outSkip` (when
  // given) is set when the entry cannot be worked on: its file is missing and no document is open for
  // it, or its open document fails TestDocument. Nil with `outSkip` set for an unknown entry.
  // `reserved` is accepted for callers that pass 0.
  virtual IDocument* QueryOpenDocument(IDataBase* bookDB, UID entry, QLFile* outFile, bool16* outSkip,
                                       int32 reserved) const = 0;
  // A new command (with a reference) that opens a document; the caller sets its file through the
  // command's document-file data (kDocumentFileIID) and processes it. Nil when the document area
  // offers no open command.
  virtual ICommand* CreateOpenDocumentCommand(const QLFile& file) const = 0;
  // True for a document that book and package runs refuse: one without a file on disk (never saved,
  // or its file gone).
  virtual bool16 TestDocument(const IDocument* document) const = 0;
  // The same test, under the name the book packaging uses for open documents.
  virtual bool16 SkipOpenDocument(const IDocument* document) const = 0;
  // The status of an entry (IBookContentEntry::Status); kEntryMissing for an unknown entry.
  virtual int32 GetEntryStatus(IDataBase* bookDB, UID entry) const = 0;
};
constexpr IID kTargetFileUtilsIID = ITargetFileUtils::kDefaultIID;
