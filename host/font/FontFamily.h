// The font family boss of a document (host-internal): its name and the styles the document uses,
// each with whether the document marks it missing.
#pragma once

#include <string>
#include <vector>

#include "host/IFontFamily.h"

class IQRStream;

namespace hostfont {

class FontFamily final : public CQRUnknown<IFontFamily> {
 public:
  explicit FontFamily(IQRBoss* boss) : CQRUnknown(boss) {}

  QRString GetFamilyName() const override { return QRString(fFamily); }
  int32 GetNumFaces() const override { return int32(fStyles.size()); }
  QRString GetNthStyleName(int32 index) const override;
  int32 GetStyleIndex(const QRString& style) const override;
  QRString GetFaceName(const QRString& style) const override;
  void GetFontName(const QRString& style, QRString* out) const override;
  IQRFont* QueryFace(const QRString& style, const QRString* secondStyle, const QRReal* fuzz) const override;

  struct Style {
    std::string name;
    bool forcedMissing = false;
  };
  const std::string& Family() const { return fFamily; }
  const std::vector<Style>& Styles() const { return fStyles; }
  void Set(std::string family, std::vector<Style> styles);

  void ReadWrite(IQRStream* s, ImplementationID impl);

 private:
  std::string fFamily;
  std::vector<Style> fStyles;
};

}  // namespace hostfont
