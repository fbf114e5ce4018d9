// The host's file-version utility, on the utilities boss: version notes, managed locations and the
// check-in of files. This host keeps no versions and manages no location: IsVersioned is false for
// every file, and every call is recorded (for tests, TakeRecordedCalls) and changes nothing.
#pragma once

#include <string>
#include <vector>

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ISaveUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{88591};
  virtual void VersionNote(const QRString& comment, const QLFile& file) = 0;
  virtual bool16 IsVersioned(const QLFile& fileOrFolder) const = 0;
  virtual void VersionFiles(const std::vector<QLFile>& files, const QRString& comment) = 0;
  virtual void VersionFile(const QLFile& file, int32 reserved, const int32* mode) = 0;
  virtual void VersionLink(const UIDRef& link) = 0;
  virtual void VersionLinkResource(const UIDRef& resource) = 0;
  // The instructions file's check-in: the file with a comment and a check-in kind.
  virtual void VersionFile(const QLFile& file, const QRString& comment, const int32* mode) = 0;
  // The package method's check-in of a package folder: the mode of what follows, a switch for the
  // folder, and the ends of the folder's and of the whole check-in.
  virtual void SetVersionMode(const int32* mode) = 0;
  virtual void SetVersionSwitch(const QLFile& folder, const int32* value) = 0;
  virtual void VersionFolderDone(const QLFile& folder) = 0;
  virtual void VersionFolderNote(const QLFile& folder, const QRString& text) = 0;
  virtual void VersionDone() = 0;
  // The calls made since the last take, one line each ("VersionNote <comment> <path>"), in order.
  virtual std::vector<std::string> TakeRecordedCalls() = 0;
};
constexpr IID kSaveUtilsIID = ISaveUtils::kDefaultIID;
