// The files a document package run put into the package folder, by kind, on the document's boss:
// 0 the font files copied into "Document fonts", 1 link files, 2 colour-profile files; and, for the
// instructions file's list, 3 the copy of the publication, 4 the QLML and 5 the PDF exports under the
// names they were written as (after unique naming). In memory
// only; the next run on the document empties them first, a failed run keeps what it recorded.
// The operations are plain members that the engines and the report writers call on the object.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/ZorpVector.h"
#include "package/PackageIDs.h"

class IPackageData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPackageDataIID;
  using FileList = ZorpVector<QLFile>;

  enum Kind : int32 { kFonts = 0, kLinks = 1, kProfiles = 2, kPublication = 3, kQLML = 4, kPDF = 5 };

  // Appends a copy of `file` to the list of `kind`, duplicates kept in order; another kind is ignored.
  void AddItem(const QLFile& file, int32 kind) {
    if (FileList* list = ListOf(kind)) list->push_back(file);
  }
  void ClearAll() {
    fFonts.clear();
    fLinks.clear();
    fProfiles.clear();
    fPublication.clear();
    fQLML.clear();
    fPDF.clear();
  }
  const FileList& GetFonts() const { return fFonts; }
  const FileList& GetLinks() const { return fLinks; }
  const FileList& GetProfiles() const { return fProfiles; }
  const FileList& GetPublication() const { return fPublication; }
  const FileList& GetQLMLFiles() const { return fQLML; }
  const FileList& GetPDFFiles() const { return fPDF; }

 protected:
  ~IPackageData() = default;

 private:
  FileList* ListOf(int32 kind) {
    switch (kind) {
      case kFonts:
        return &fFonts;
      case kLinks:
        return &fLinks;
      case kProfiles:
        return &fProfiles;
      case kPublication:
        return &fPublication;
      case kQLML:
        return &fQLML;
      case kPDF:
        return &fPDF;
      default:
        return nullptr;
    }
  }
  FileList fFonts, fLinks, fProfiles, fPublication, fQLML, fPDF;
};
