// Named folders of the session (the application's and the user's script folders, folders that
// plug-ins store), on the session boss.
#pragma once

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"

class QUILL_HOST_API IFolderLocator : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{30496};

  // The folder stored under `key` (compared as text, untranslated). With `flag` 1 the folder must
  // exist. kSuccess with `out` set; kFileNotFoundError, and `out` empty, when nothing is stored
  // under the key or (flag 1) the folder does not exist.
  virtual ErrorCode GetFolder(QLFile* out, const QRString& key, int32 flag) const = 0;
  // Stores `folder` under `key`; an empty file removes the key. Relative paths are refused
  // (kInvalidParameterError).
  virtual ErrorCode SetFolder(const QRString& key, const QLFile& folder) = 0;
};
constexpr IID kFolderLocatorIID = IFolderLocator::kDefaultIID;

namespace FolderKeys {
// The folders of scripts that come with the application and of the user's own scripts.
inline constexpr const char* kApplicationScripts = "ApplicationScriptsLocation";
inline constexpr const char* kUserScripts = "EngineerScriptsLocation";
}  // namespace FolderKeys
