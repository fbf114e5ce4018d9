// The document packaging engine: binds an open document, takes a package folder and the session's
// package options, packages, and afterwards gives the files it put into the folder.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "package/IPackageData.h"
#include "package/PackageIDs.h"

class IDocument;

constexpr IID kVeluPackageIID{80393};
constexpr ClassID kVeluPackageBoss{80393};

// Made with CreateObject(kVeluPackageBoss, kVeluPackageIID). The options are the session's stored
// package options (IVeluPrefs): reading one reads them, setting one changes them for later runs too.
class IVeluPackage : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPackageIID;

  // Binds the document (no reference kept); its packaged-file lists are left as they are. 0.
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
  // The run's result code.
  virtual int32 Package() = 0;
  // Opens the instructions file when the view-report option is on.
  virtual void ShowReport() = 0;
  // The document's packaged-file lists (IPackageData), kinds 0, 1 and 2; they live as long as the
  // document's boss.
  virtual const PackagedFileList& GetPackagedFonts() = 0;
  virtual const PackagedFileList& GetPackagedLinks() = 0;
  virtual const PackagedFileList& GetPackagedProfiles() = 0;

 protected:
  ~IVeluPackage() = default;
};
