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
  // The calls made since the last take, one line each ("VersionNote <comment> <path>"), in order.
  virtual std::vector<std::string> TakeRecordedCalls() = 0;
};
constexpr IID kSaveUtilsIID = ISaveUtils::kDefaultIID;
