// The book packaging engine: binds a book, takes a package folder and runs one package (the book's
// fonts into "Document fonts", each document's links into "Links", a copy of the book file pointing
// at a copy of every document, QLML copies of the documents and a PDF of the book) with a result
// code; afterwards the book's packaged-file lists and the file sizes tell what it wrote. Its options
// are the session's package options (IVeluPrefs): reading one reads them, setting one changes them
// persistently and undoably.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/ZorpVector.h"
#include "package/IPackageBookData.h"
#include "package/PackageIDs.h"

class IDocument;

namespace package {
// Result codes of IVeluPackageBook::Package.
enum PackageBookResult : int32 {
  kBookPackageSuccess = 0,
  kBookPackageCancelled = 1,
  kBookPackageFolderFailed = 3,
  kBookPackageFontsFailed = 4,
  kBookPackageDocumentsFailed = 7,
  kBookPackageSignalRefused = 11,
  kBookPackageQLMLFailed = 12,
  kBookPackagePDFFailed = 16,
};
}  // namespace package

class IVeluPackageBook : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPackageBookIID;
  using FileSizes = ZorpVector<uint32, 8>;

  // Binds the book (no reference kept) and clears the current document. Always 0.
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

  // One run; a result code of package::PackageBookResult. Reads the book inventory as it stands (the
  // caller runs it first). Blocks until the exports have ended; the caller's global error code is
  // left as it was. A document whose copy cannot be saved gives kBookPackageDocumentsFailed while the
  // package keeps everything else (its entry in the publication files names the copy that is not
  // there); every other failure removes what the run made.
  virtual int32 Package() = 0;
  // Opens the instructions file the writer put into the package folder, when the view-report option
  // is on.
  virtual void ShowReport() = 0;

  // The bound book's packaged-file lists; nil without a book.
  virtual const IPackageBookData::FileList* GetPackagedFonts() = 0;
  virtual const IPackageBookData::FileList* GetPackagedLinks() = 0;
  virtual const IPackageBookData::FileList* GetPackagedProfiles() = 0;
  virtual const IPackageBookData::FileList* GetPackagedDocuments() = 0;
  // One size per publication file the run wrote whole (document copies, QLML files, the PDF).
  virtual const FileSizes& GetPackagedFileSizes() = 0;

  virtual bool16 GetOwnContentListMode() = 0;
  virtual void SetOwnContentListMode(bool16 on) = 0;
  // The document whose copy is being saved: non-nil only between the signals before and after it.
  virtual IDocument* GetCurrentDocument() = 0;

 protected:
  ~IVeluPackageBook() = default;
};
