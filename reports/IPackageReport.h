// The printing-instructions writer: after a package run, writes the instructions file of the run's
// document or book into the package folder.
#pragma once

#include "host/IQRUnknown.h"
#include "reports/ReportIDs.h"

class IVeluPackage;
class IVeluPackageBook;
class QLFile;

// Made with CreateObject(kPackageReportBoss, kPackageReportIID).
class IPackageReport : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPackageReportIID;

  // Writes the instructions file of the engine's book into `folder` (the engine's package folder
  // when nil). True when the whole file was written; false when it could not be created or written,
  // or a text in it could not be converted (no file is left then). `showAlert` shows the alert
  // "VuCouldNotCreate" when the file cannot be created.
  virtual bool16 WriteBookInstructions(IVeluPackageBook* engine, const QLFile* folder, bool16 showAlert) = 0;
  // The same for the engine's document.
  virtual bool16 WriteDocumentInstructions(IVeluPackage* engine, const QLFile* folder, bool16 showAlert) = 0;

 protected:
  ~IPackageReport() = default;
};
