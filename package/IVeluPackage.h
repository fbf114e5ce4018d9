// The document packaging engine: binds an open document, takes a package folder and runs one
// package (fonts into "Document fonts", links into "Links", a saved copy of the document, PDF and
// QLML exports) with a result code; afterwards the packaged-file lists tell what it wrote.
// Its eight options are the session's package options (IVeluPrefs): reading one reads them,
// setting one changes them persistently and undoably.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "package/IPackageData.h"
#include "package/PackageIDs.h"

class IDocument;

// Result codes of Package.
namespace package {
enum PackageResult : int32 {
  kPackageSuccess = 0,
  kPackageCancelled = 1,
  kPackageFolderFailed = 3,
  kPackageFontsFailed = 4,
  kPackageLinksFailed = 6,
  kPackageSaveFailed = 7,
  kPackageNoDocPrefs = 10,
  kPackageDocumentRefused = 11,
  kPackageSignalRefused = 12,
  kPackageQLMLError = 13,
  kPackageBothExportErrors = 14,
  kPackageQLMLErrorPDFWarnings = 15,
  kPackagePDFWarnings = 16,
  kPackagePDFError = 17,
};
}  // namespace package

class IVeluPackage : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPackageIID;

  // Binds the document (no reference kept); its packaged-file lists stay as they are. Always 0.
  virtual ErrorCode SetDocument(IDocument* document) = 0;
  virtual IDocument* GetDocument() = 0;

  virtual bool16 GetCopyFonts() = 0;
  virtual void SetCopyFonts(bool16 on) = 0;
  virtual bool16 GetCopyLinkedGraphics() = 0;
  virtual void SetCopyLinkedGraphics(bool16 on) = 0;
  virtual bool16 GetUpdateGraphicLinks() = 0;
  virtual void SetUpdateGraphicLinks(bool16 on) = 0;
  virtual bool16 GetIncludeHiddenContent() = 0;
  virtual void SetIncludeHiddenContent(bool16 on) = 0;
  virtual bool16 GetViewReport() = 0;
  virtual void SetViewReport(bool16 on) = 0;
  virtual bool16 GetIncludeQLML() = 0;
  virtual void SetIncludeQLML(bool16 on) = 0;
  virtual bool16 GetIncludePDF() = 0;
  virtual void SetIncludePDF(bool16 on) = 0;
  virtual bool16 GetOverrideHostPreference() = 0;
  virtual void SetOverrideHostPreference(bool16 on) = 0;

  virtual const QLFile& GetPackageFolder() = 0;
  virtual void SetPackageFolder(const QLFile& folder) = 0;

  // One run; a result code of package::PackageResult. Blocks until the exports have ended.
  virtual int32 Package() = 0;
  // Opens the instructions file the writer put into the package folder, when the view-report
  // option is on.
  virtual void ShowReport() = 0;

  // The bound document's packaged-file lists (kinds 0, 1 and 2); they live as long as the document.
  // An empty list without a document.
  virtual const IPackageData::FileList& GetPackagedFonts() = 0;
  virtual const IPackageData::FileList& GetPackagedLinks() = 0;
  virtual const IPackageData::FileList& GetPackagedProfiles() = 0;

 protected:
  ~IVeluPackage() = default;
};
