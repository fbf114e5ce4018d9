// The files a book package run put into the package folder, by kind, on the book's boss: 0 fonts,
// 1 link files, 2 colour-profile files, 3 the publication files (copies of the book's documents, the
// QLML and PDF files). In memory only; the next book run empties them first.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/ZorpVector.h"
#include "package/PackageIDs.h"

class IPackageBookData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPackageBookDataIID;
  using FileList = ZorpVector<QLFile>;

  enum Kind : int32 { kFonts = 0, kLinks = 1, kProfiles = 2, kPublicationFiles = 3 };

  // Appends a copy of `file` to the list of `kind`, duplicates kept in order; another kind is ignored.
  void AddItem(const QLFile& file, int32 kind) {
    if (FileList* list = ListOf(kind)) list->push_back(file);
  }
  void ClearAll() {
    fFonts.clear();
    fLinks.clear();
    fProfiles.clear();
    fPublicationFiles.clear();
  }
  const FileList& GetFonts() const { return fFonts; }
  const FileList& GetLinks() const { return fLinks; }
  const FileList& GetProfiles() const { return fProfiles; }
  const FileList& GetPublicationFiles() const { return fPublicationFiles; }

 protected:
  ~IPackageBookData() = default;

 private:
  FileList* ListOf(int32 kind) {
    switch (kind) {
      case kFonts:
        return &fFonts;
      case kLinks:
        return &fLinks;
      case kProfiles:
        return &fProfiles;
      case kPublicationFiles:
        return &fPublicationFiles;
      default:
        return nullptr;
    }
  }
  FileList fFonts, fLinks, fProfiles, fPublicationFiles;
};
