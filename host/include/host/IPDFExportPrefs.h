// The session's PDF export preferences (QuerySessionPreferences): the name of the preset an export
// uses. Persistent with the session workspace.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IPDFExportPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9493};
  // "[Press Quality]" until set.
  virtual QRString GetPresetName() const = 0;
  virtual void SetPresetName(const QRString& name) = 0;
};
constexpr IID kPDFExportPrefsIID = IPDFExportPrefs::kDefaultIID;
