// The file that an open-document command opens, on the command's boss
// (ITargetFileUtils::CreateOpenDocumentCommand makes such commands).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"

class QUILL_HOST_API IDocumentFileData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{29451};
  // `byUser` is 1 when a person opens the file (the document list announces an ordinary open) and 0
  // when a program opens it on a book's behalf (announced as opened interactively); `visible` and the
  // two reserved values are accepted for callers that pass them (1, 0, 0) and change nothing.
  virtual void Set(const QLFile& file, int32 byUser, int32 visible, int32 reserved1, int32 reserved2) = 0;
  virtual QLFile GetFile() const = 0;
  virtual int32 GetByUser() const = 0;
};
constexpr IID kDocumentFileIID = IDocumentFileData::kDefaultIID;
