// Opening a file with the default application through the host's one opener of files.
#include <sys/stat.h>

#include "host/OpenFileUtils.h"
#include "script/ScriptFiles.h"

ErrorCode OpenFileWithDefaultApplication(const QLFile& file) {
  struct stat st {};
  if (file.IsEmpty() || ::lstat(file.GetPath().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return kFileNotFoundError;
  std::string why;
  return hostscript::OpenWithDefaultApplication(file.GetPath(), &why);
}
