// Turning addresses into files and back, and resolving a file against another; on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/URI.h"

class QUILL_HOST_API IURIUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{90628};
  // The file of a file URI (escapes decoded, nothing expanded); false for other URIs.
  virtual bool16 URIToFile(const URI& uri, QLFile* out) const = 0;
  // The file URI of an absolute path; false for an empty or relative path.
  virtual bool16 FileToURI(const QLFile& file, URI* out) const = 0;
};
constexpr IID kURIUtilsIID = IURIUtils::kDefaultIID;

class QUILL_HOST_API IRelativeFileUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{90629};
  // Where a linked file is when the document lives in `base`'s folder: the file itself when it is
  // there; else a file of the same name in `base`'s folder, or in its "Links" subfolder, when one
  // is there (a package moved as a whole). False, `out` untouched, when none of them is a regular
  // file. Only regular files count: nothing else is opened or waited on.
  virtual bool16 ResolveRelativeFile(const QLFile& base, const QLFile& linked, QLFile* out) const = 0;
};
constexpr IID kRelativeFileUtilsIID = IRelativeFileUtils::kDefaultIID;
