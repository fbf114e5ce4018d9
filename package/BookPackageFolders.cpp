// Preparing and cleaning up the folders of a book package.
#include "package/BookPackageFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "package/PackageFileUtils.h"

namespace package {
namespace {

bool IsRealFolder(const QLFile& folder) {
  struct stat st {};
  return !folder.IsEmpty() && ::lstat(folder.GetPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes `folder` when nothing bears its name; `*existed` says whether a folder was there already.
bool EnsureFolder(const QLFile& folder, bool* existed) {
  *existed = IsRealFolder(folder);
  if (*existed) return IsWritableFolder(folder);
  if (FileExists(folder)) return false;  // a file, a link or a device: never replaced
  std::error_code ec;
  std::filesystem::create_directory(folder.GetPath(), ec);
  return !ec && IsWritableFolder(folder);
}

QLFile Below(const QLFile& folder, const char16_t* name) {
  QLFile f = folder;
  f.AppendName(name);
  return f;
}

}  // namespace

bool IsWritableFolder(const QLFile& folder) {
  return IsRealFolder(folder) && ::access(folder.GetPath().c_str(), W_OK | X_OK) == 0;
}

bool BookPackageFolders::Prepare(const QLFile& packageFolder, bool withFonts) {
  fFolder = packageFolder;
  fRecord = 0;
  fPrepared = !packageFolder.IsEmpty();
  if (!fPrepared) return false;
  // What was there before the run, all three read first: a "Document fonts" folder that a run
  // without fonts finds is spared by the clean-up too.
  if (IsRealFolder(Fonts())) fRecord |= kFontsExisted;
  bool existed = false;
  const bool folderOk = EnsureFolder(fFolder, &existed);
  if (existed) fRecord |= kPackageFolderExisted;
  if (!folderOk) return false;
  if (!EnsureFolder(Links(), &existed)) return false;
  if (existed) fRecord |= kLinksExisted;
  if (!withFonts) return true;
  return EnsureFolder(Fonts(), &existed);
}

void BookPackageFolders::CleanUp(bool failure) const {
  if (!fPrepared) return;
  const bool16 recursive = failure ? kTrue : kFalse;
  if (!(fRecord & kLinksExisted)) (void)RemoveFolder(Links(), recursive);
  if (!(fRecord & kFontsExisted)) (void)RemoveFolder(Fonts(), recursive);
  if (failure && !(fRecord & kPackageFolderExisted)) (void)RemoveFolder(fFolder, kTrue);
}

QLFile BookPackageFolders::Links() const { return Below(fFolder, kLinksFolderName); }
QLFile BookPackageFolders::Fonts() const { return Below(fFolder, kFontsFolderName); }

}  // namespace package
