// The host's file-version utility, on the utilities boss: checks files and folders into the managed
// location they lie in, with notes. This host keeps no versions: every call is recorded (tests read
// the record) and changes nothing on disk.
#pragma once

#include <string>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"

class QUILL_HOST_API ISaveUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{88591};

  // Checks one file in with a comment; `value` (may be nil) is the caller's check-in kind.
  // kSuccess (nothing is managed here).
  virtual ErrorCode VersionFile(const QLFile& file, const QRString& comment, const int32* value) = 0;
  // The mode of the check-ins that follow (nil leaves it).
  virtual void SetVersionMode(const int32* mode) = 0;
  // The comment of the check-ins of `folder`.
  virtual void VersionNote(const QRString& comment, const QLFile& folder) = 0;
  // A switch of the check-ins of `folder` (nil leaves it).
  virtual void SetVersionSwitch(const QLFile& folder, const int32* value) = 0;
  // The check-ins of `folder` are complete; a note for the folder.
  virtual void VersionFolderDone(const QLFile& folder) = 0;
  virtual void VersionFolderNote(const QLFile& folder, const QRString& text) = 0;
  // The whole check-in is complete.
  virtual void VersionDone() = 0;
};
constexpr IID kSaveUtilsIID = ISaveUtils::kDefaultIID;

namespace SaveUtilsRecorder {
// One text per call, in call order: the operation's name and its arguments ("VersionFile
// /p/Instructions.txt \"Package version.\" 2"; nil pointers as "-").
QUILL_HOST_API std::vector<std::string> GetRecords();
QUILL_HOST_API void Clear();
}  // namespace SaveUtilsRecorder
