// The files a package run put into the package folder, by kind: on the document's boss for a
// document run, on the book's boss for a book run. In memory only; a run empties its lists first.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/ZorpVector.h"
#include "package/PackageIDs.h"

constexpr IID kPackageDataIID{80395};
constexpr IID kPackageBookDataIID{80400};

// Kinds of AddItem.
enum PackagedFileKind : int32 {
  kPackagedFont = 0,     // copied into "Document fonts"
  kPackagedLink = 1,     // link files
  kPackagedProfile = 2,  // colour-profile files
  // Document runs: the copy of the publication and the exports, under the names written (after
  // unique naming). Book runs: every publication file (document copies and exports), in the order
  // written.
  kPackagedPublication = 3,
  kPackagedQLML = 4,  // document runs only
  kPackagedPDF = 5,   // document runs only
};

using PackagedFileList = ZorpVector<QLFile>;

// The lists keep the order of adding; a file added twice is listed twice.
class IPackageData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPackageDataIID;

  // Appends a copy of `file` to the list of `kind`; a kind this data has no list for is ignored.
  void AddItem(const QLFile& file, int32 kind) {
    if (PackagedFileList* list = ListOf(kind)) list->push_back(file);
  }
  void ClearAll() {
    for (PackagedFileList* l : {&fFonts, &fLinks, &fProfiles, &fPublications, &fQLML, &fPDF}) l->clear();
  }
  const PackagedFileList& GetFonts() const { return fFonts; }
  const PackagedFileList& GetLinks() const { return fLinks; }
  const PackagedFileList& GetProfiles() const { return fProfiles; }
  const PackagedFileList& GetPublications() const { return fPublications; }
  const PackagedFileList& GetQLMLFiles() const { return fQLML; }
  const PackagedFileList& GetPDFFiles() const { return fPDF; }

 protected:
  ~IPackageData() = default;

 private:
  PackagedFileList* ListOf(int32 kind) {
    switch (kind) {
      case kPackagedFont:
        return &fFonts;
      case kPackagedLink:
        return &fLinks;
      case kPackagedProfile:
        return &fProfiles;
      case kPackagedPublication:
        return &fPublications;
      case kPackagedQLML:
        return &fQLML;
      case kPackagedPDF:
        return &fPDF;
      default:
        return nullptr;
    }
  }
  PackagedFileList fFonts, fLinks, fProfiles, fPublications, fQLML, fPDF;
};

class IPackageBookData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPackageBookDataIID;

  // Kinds 0 to 3; any other is ignored.
  void AddItem(const QLFile& file, int32 kind) {
    if (PackagedFileList* list = ListOf(kind)) list->push_back(file);
  }
  void ClearAll() {
    for (PackagedFileList* l : {&fFonts, &fLinks, &fProfiles, &fPublications}) l->clear();
  }
  const PackagedFileList& GetFonts() const { return fFonts; }
  const PackagedFileList& GetLinks() const { return fLinks; }
  const PackagedFileList& GetProfiles() const { return fProfiles; }
  const PackagedFileList& GetPublicationFiles() const { return fPublications; }

 protected:
  ~IPackageBookData() = default;

 private:
  PackagedFileList* ListOf(int32 kind) {
    switch (kind) {
      case kPackagedFont:
        return &fFonts;
      case kPackagedLink:
        return &fLinks;
      case kPackagedProfile:
        return &fProfiles;
      case kPackagedPublication:
        return &fPublications;
      default:
        return nullptr;
    }
  }
  PackagedFileList fFonts, fLinks, fProfiles, fPublications;
};
