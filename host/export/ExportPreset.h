// One PDF export preset, an object of the session workspace's database: its name and the PDF version
// it writes. Host-internal.
#pragma once

#include "export/ExportIDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

namespace hostexport {

class IPDFExportPreset : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPDFExportPresetIID;
  // 14 for PDF 1.4, 15 for PDF 1.5.
  static constexpr int32 kPDF14 = 14, kPDF15 = 15;
  virtual QRString GetName() const = 0;
  virtual void Set(const QRString& name, int32 version) = 0;
  virtual int32 GetVersion() const = 0;
};

// The built-in presets, in list order.
struct BuiltInPreset {
  const char* name;
  int32 version;
};
inline constexpr BuiltInPreset kBuiltInPresets[] = {
    {"[High Quality Print]", IPDFExportPreset::kPDF14},
    {"[Press Quality]", IPDFExportPreset::kPDF14},
    {"[Smallest File Size]", IPDFExportPreset::kPDF15},
};
inline constexpr const char* kDefaultPresetName = "[Press Quality]";

}  // namespace hostexport
