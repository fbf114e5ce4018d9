// A font as the host knows it: names, availability, technology and files. Font objects are made by
// lookups (IDocFontUsage::QueryFont on the session, IFontFamily::QueryFace) and are not persistent.
// Until fonts are read from real font files, a font's availability is what the open documents declare
// (host/font/FontModel.h): a font is installed when a document says so.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"

constexpr ClassID kFontBoss{15877};

class QUILL_HOST_API IQRFont : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15877};

  enum Status : int32 {
    kFontNotAvailable = 0,
    kFontInstalled = 1,
  };
  // Font technologies.
  enum Technology : int8 {
    kTechType1 = 0,
    kTechTrueType = 1,
    kTechCID = 2,
    kTechComposite = 3,
    kTechOCF = 4,
    kTechOCFComposite = 5,
    kTechOpenTypeType1 = 6,
    kTechOpenTypeCID = 7,
    kTechOpenTypeTrueType = 8,
    kTechUnknown = -1,
  };

  virtual Status GetStatus() const = 0;
  virtual QRString GetFamilyName() const = 0;
  virtual QRString GetStyleName() const = 0;
  // The font's name in its native form ("Family Style", or the family alone for a regular style).
  virtual QRString GetFontName() const = 0;
  virtual QRString GetFullName() const = 0;
  // kTechUnknown while fonts are known by name only.
  virtual Technology GetTechnology() const = 0;
  // True when the font's permissions forbid copying it into a package.
  virtual bool16 ForbidsCopy() const = 0;
  // The font's files; empty while fonts are known by name only.
  virtual void GetFontFiles(std::vector<QLFile>* out) const = 0;
  // The embedding-permission values of the font (empty when unknown).
  virtual void GetPermissions(std::vector<int32>* out) const = 0;
  // The font's script value; 0x40000000 when unknown.
  virtual uint32 GetScriptValue() const = 0;
};
constexpr IID kQRFontIID = IQRFont::kDefaultIID;
