// The folders of a book package: the package folder, "Links" and (when fonts are copied) "Document
// fonts", made when missing, and removed again by the run's clean-up unless they existed before.
#pragma once

#include <set>
#include <string>

#include "host/QLFile.h"
#include "host/Types.h"

namespace package {

inline constexpr const char16_t* kLinksFolderName = u"Links";
inline constexpr const char16_t* kFontsFolderName = u"Document fonts";

class BookPackageFolders {
 public:
  // Which folders existed before the run.
  enum Existed : uint8 { kPackageFolderExisted = 1, kLinksExisted = 2, kFontsExisted = 4 };

  // Makes the package folder and "Links" (and "Document fonts" with `withFonts`) where they are
  // missing, and records which existed. True when each is a folder (not a link to one) that can be
  // written. Anything else under one of the names (a file, a symbolic link, a device) fails the
  // preparation and is left as it is: nothing at the package path is ever deleted.
  bool Prepare(const QLFile& packageFolder, bool withFonts);
  // Removes the folders the run made: "Links" and "Document fonts" with their content on failure,
  // else only when empty; on failure also the package folder. Folders that existed before the run
  // are never removed ("Document fonts" that was there is spared also by a run that copies no
  // fonts); on failure the regular files that appeared in such a "Links" or "Document fonts" during
  // the run (the run's link and font copies) are removed from it, and what was there before stays.
  // Removal never follows a symbolic link (PackageFileUtils' RemoveFolder).
  void CleanUp(bool failure) const;

  uint8 Record() const { return fRecord; }
  QLFile Links() const;
  QLFile Fonts() const;

 private:
  QLFile fFolder;
  uint8 fRecord = 0;
  bool fPrepared = false;
  // The entries of "Links" and "Document fonts" as the run found them, when they existed.
  std::set<std::string> fLinksBefore, fFontsBefore;
};

}  // namespace package
