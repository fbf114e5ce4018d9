// The package report: a text account of a publication's package-time inventory, written into the
// file the caller names. A book report while the session's preflight source data holds a non-zero
// value, a document report otherwise.
#pragma once

#include "host/IQRUnknown.h"
#include "reports/ReportIDs.h"

class IBookContent;
class IDocument;
class QLFile;

// On kPackageReportBoss. Reads the inventory through the inventory facades; never takes it.
class IPreflightReport : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPreflightReportIID;

  // The report of the open document of the entry the book names (IBookContent::GetStyleSourceUID);
  // false, nothing written, when that document is not open or the book is nil.
  virtual bool16 WriteReportFor(const QLFile* file, IBookContent* book, bool16 showAlert) = 0;
  // True when the report was written whole; false when there was nothing to report on (no
  // inventory, no facade, a book that cannot be bound), or the file could not be created or
  // written, or a text in it could not be converted (no file is left then).
  virtual bool16 WriteReport(const QLFile* file, IDocument* document, bool16 showAlert) = 0;

 protected:
  ~IPreflightReport() = default;
};
