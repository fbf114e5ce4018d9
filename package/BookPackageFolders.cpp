// Preparing and cleaning up the folders of a book package.
#include "package/BookPackageFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

std::set<std::string> EntriesOf(const QLFile& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.GetPath(), ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

// Removes the regular files of `folder` that `before` does not name; links and folders stay.
void RemoveNewFiles(const QLFile& folder, const std::set<std::string>& before) {
  if (!IsRealFolder(folder)) return;
  for (const std::string& name : EntriesOf(folder)) {
    if (before.count(name)) continue;
    const std::filesystem::path p = folder.GetPath() / name;
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::unlink(p.c_str());
  }
}

}  // namespace

bool BookPackageFolders::Prepare(const QLFile& packageFolder, bool withFonts) {
  fFolder = packageFolder;
  fRecord = 0;
  fLinksBefore.clear();
  fFontsBefore.clear();
  fPrepared = !packageFolder.IsEmpty();
  if (!fPrepared) return false;
  // What was there before the run, all three read first: a "Document fonts" folder that a run
  // without fonts finds is spared by the clean-up too.
  if (IsRealFolder(Fonts())) {
    fRecord |= kFontsExisted;
    fFontsBefore = EntriesOf(Fonts());
  }
  if (IsRealFolder(Links())) fLinksBefore = EntriesOf(Links());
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
  if (!(fRecord & kLinksExisted))
    (void)RemoveFolder(Links(), recursive);
  else if (failure)
    RemoveNewFiles(Links(), fLinksBefore);
  if (!(fRecord & kFontsExisted))
    (void)RemoveFolder(Fonts(), recursive);
  else if (failure)
    RemoveNewFiles(Fonts(), fFontsBefore);
  if (failure && !(fRecord & kPackageFolderExisted)) (void)RemoveFolder(fFolder, kTrue);
}

QLFile BookPackageFolders::Links() const { return Below(fFolder, kLinksFolderName); }
QLFile BookPackageFolders::Fonts() const { return Below(fFolder, kFontsFolderName); }

}  // namespace package
