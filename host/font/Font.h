// Font objects known by name (host-internal): made by the lookups, filled once, then only read.
#pragma once

#include <string>

#include "host/IQRFont.h"

namespace hostfont {

class Font final : public CQRUnknown<IQRFont> {
 public:
  explicit Font(IQRBoss* boss) : CQRUnknown(boss) {}

  Status GetStatus() const override { return fInstalled ? kFontInstalled : kFontNotAvailable; }
  QRString GetFamilyName() const override { return QRString(fFamily); }
  QRString GetStyleName() const override { return QRString(fStyle); }
  QRString GetFontName() const override;
  QRString GetFullName() const override { return GetFontName(); }
  Technology GetTechnology() const override { return kTechUnknown; }
  bool16 ForbidsCopy() const override { return kFalse; }
  void GetFontFiles(std::vector<QLFile>* out) const override;
  void GetPermissions(std::vector<int32>* out) const override;
  uint32 GetScriptValue() const override { return 0x40000000; }

  void Init(std::string family, std::string style, bool installed);

 private:
  std::string fFamily;
  std::string fStyle;
  bool fInstalled = false;
};

// A new font object (with a reference for the caller); nil when the font class is not defined.
IQRFont* MakeFont(std::string family, std::string style, bool installed);

}  // namespace hostfont
