// Font objects (host-internal): made by the look-ups from what the catalog found, then only read.
#pragma once

#include "font/FontCatalog.h"
#include "host/IQRFont.h"

namespace hostfont {

class Font final : public CQRUnknown<IQRFont> {
 public:
  explicit Font(IQRBoss* boss) : CQRUnknown(boss) {}

  Status GetStatus() const override { return Status(fLookup.status); }
  QRString GetStatusReason() const override { return QRString(fLookup.reason); }
  QRString GetFamilyName() const override { return QRString(fLookup.family); }
  QRString GetStyleName() const override { return QRString(fLookup.style); }
  QRString GetFontName(int32 form) const override;
  QRString GetFullName(int32 form) const override;
  QRString GetAltFullName() const override { return GetFullName(kFontFileName); }
  QRString GetPostScriptName() const override;
  Technology GetTechnology() const override;
  int32 GetFontType() const override;
  bool16 ForbidsCopy() const override;
  void GetFontFiles(std::vector<QLFile>* out) const override;
  bool16 HasSelfContainedFiles() const override;
  void GetPermissions(std::vector<int32>* out) const override;
  uint32 GetPermissionWord() const override;
  bool16 IsSubscriptionFont() const override { return kFalse; }
  int32 GetNumDesignAxes() const override;
  uint32 GetScriptValue() const override { return fontnum::kScriptUnknown; }

  void Init(FontLookup lookup) { fLookup = std::move(lookup); }
  const FontLookup& Lookup() const { return fLookup; }

 private:
  // The face whose facts the font answers: the installed one only (a stand-in's facts are not the
  // named font's).
  const FontFace* InstalledFace() const;

  FontLookup fLookup;
};

// A new font object (with a reference for the caller); nil when the font class is not defined.
IQRFont* MakeFont(FontLookup lookup);
// The look-up behind a font object the host made; nil for any other object.
const FontLookup* LookupOf(const IQRFont* font);

}  // namespace hostfont
