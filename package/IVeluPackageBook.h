// The book packaging engine: binds a book, takes a package folder and the session's book package
// options, packages every document of the book, and afterwards gives the files it wrote.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/ZorpVector.h"
#include "package/IPackageBookData.h"
#include "package/PackageIDs.h"

class IDocument;

constexpr ClassID kVeluPackageBookBoss{80400};
constexpr IID kVeluPackageBookIID{80401};

// Made with CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID). The options are the session's
// stored package options (IVeluPrefs), the book variants where there are any.
class IVeluPackageBook : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPackageBookIID;

  // Stores the book (no reference kept) and clears the current document. 0.
  virtual ErrorCode SetBook(IQRUnknown* book) = 0;
  virtual IQRUnknown* GetBook() = 0;
  virtual bool16 GetBookCopyFonts() = 0;
  virtual void SetBookCopyFonts(bool16 on) = 0;
  virtual bool16 GetBookCopyLinkedGraphics() = 0;
  virtual void SetBookCopyLinkedGraphics(bool16 on) = 0;
  virtual bool16 GetBookUpdateGraphicLinks() = 0;
  virtual void SetBookUpdateGraphicLinks(bool16 on) = 0;
  virtual bool16 GetBookIncludeHiddenContent() = 0;
  virtual void SetBookIncludeHiddenContent(bool16 on) = 0;
  virtual bool16 GetBookViewReport() = 0;
  virtual void SetBookViewReport(bool16 on) = 0;
  virtual bool16 GetIncludeQLML() = 0;
  virtual void SetIncludeQLML(bool16 on) = 0;
  virtual bool16 GetIncludePDF() = 0;
  virtual void SetIncludePDF(bool16 on) = 0;
  virtual bool16 GetBookOverrideHostPreference() = 0;
  virtual void SetBookOverrideHostPreference(bool16 on) = 0;
  virtual const QLFile& GetPackageFolder() = 0;
  virtual void SetPackageFolder(const QLFile& folder) = 0;
  // The run's result code.
  virtual int32 Package() = 0;
  virtual void ShowReport() = 0;
  // The book's packaged-file lists (IPackageBookData), kinds 0 to 3.
  virtual const IPackageBookData::FileList& GetPackagedFonts() = 0;
  virtual const IPackageBookData::FileList& GetPackagedLinks() = 0;
  virtual const IPackageBookData::FileList& GetPackagedProfiles() = 0;
  virtual const IPackageBookData::FileList& GetPackagedDocuments() = 0;
  // One size in bytes per file of GetPackagedDocuments, in the same order.
  virtual const ZorpVector<uint32>& GetPackagedFileSizes() = 0;
  virtual bool16 GetOwnContentListMode() = 0;
  virtual void SetOwnContentListMode(bool16 on) = 0;
  // The book document whose copy is being saved; nil outside that step.
  virtual IDocument* GetCurrentDocument() = 0;

 protected:
  ~IVeluPackageBook() = default;
};
