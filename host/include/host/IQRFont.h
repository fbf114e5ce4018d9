// A font as the host knows it: the face a document or a placed file names, whether it is installed,
// and the facts of its file (read with FreeType): names, technology, permissions, design axes and
// files. Font objects are made by look-ups (IDocFontUsage::QueryFont on the session or a document,
// IFontFamily::QueryFace) and are not persistent. The numbers are those of host/FontNumbers.h.
#pragma once

#include <vector>

#include "host/FontNumbers.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"

constexpr ClassID kFontBoss{15877};

class QUILL_HOST_API IQRFont : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15877};

  // Status words (fontnum::kFontStatus...): 1 installed, 17 style-substituted, 2 missing.
  enum Status : int32 {
    kFontNotAvailable = fontnum::kFontStatusMissing,
    kFontInstalled = fontnum::kFontStatusInstalled,
    kFontStyleSubstituted = fontnum::kFontStatusStyleSubstituted,
  };
  // Host technology codes (fontnum::HostTechnology).
  enum Technology : int8 {
    kTechType1 = 0,
    kTechTrueType = 1,
    kTechCID = 2,
    kTechComposite = 3,
    kTechOCF = 4,
    kTechOCFComposite = 5,
    kTechOpenTypeType1 = 6,  // OpenType CFF
    kTechOpenTypeCID = 7,
    kTechOpenTypeTrueType = 8,
    kTechUnknown = -1,
  };
  // Name forms for GetFontName and GetFullName.
  enum NameForm : int32 {
    kNativeName = 0,    // as the host writes it ("Family Style")
    kFontFileName = 1,  // as the font file writes it
  };

  virtual Status GetStatus() const = 0;
  // Why the font is not installed as asked ("no installed font of the family ...", "...: the font
  // file is truncated"); empty for an installed font.
  virtual QRString GetStatusReason() const = 0;
  // The family and style asked for (the document's names).
  virtual QRString GetFamilyName() const = 0;
  virtual QRString GetStyleName() const = 0;
  // kNativeName: "Family Style", or the family alone for a regular style. kFontFileName: the
  // installed face's own full name (the native name when none is installed).
  virtual QRString GetFontName(int32 form = kNativeName) const = 0;
  // kFontFileName: the full name the font file gives (the native name when the font is not
  // installed); kNativeName: the native name.
  virtual QRString GetFullName(int32 form = kFontFileName) const = 0;
  // The full name in the font's own script; the same as the full name for every font here.
  virtual QRString GetAltFullName() const = 0;
  // The installed face's PostScript name (its identifying name); empty when none is installed.
  virtual QRString GetPostScriptName() const = 0;
  // The technology of the installed face; kTechUnknown when none is installed or the format has no
  // host technology (bitmap and other formats).
  virtual Technology GetTechnology() const = 0;
  // The font engine's type of the installed face (fontnum::EngineType, 0 to 9); also the font's
  // format value. -1 when none is installed.
  virtual int32 GetFontType() const = 0;
  // True when the font's permissions forbid copying it into a package (restricted licence or
  // bitmap-only embedding).
  virtual bool16 ForbidsCopy() const = 0;
  // The installed face's files: the font file, then its metrics companions; empty when missing.
  virtual void GetFontFiles(std::vector<QLFile>* out) const = 0;
  // True unless the font needs a companion file it does not have the form of (FontFace.h).
  virtual bool16 HasSelfContainedFiles() const = 0;
  // The permission list (fontnum::PermissionEntry), empty when the format carries none or the font
  // is missing.
  virtual void GetPermissions(std::vector<int32>* out) const = 0;
  // The engine's permission word (fontnum::kPermit...); kAllPermissions when unknown.
  virtual uint32 GetPermissionWord() const = 0;
  // Always false: no font of this host comes from a subscription service.
  virtual bool16 IsSubscriptionFont() const = 0;
  // The number of multiple-master or variable design axes of the installed face.
  virtual int32 GetNumDesignAxes() const = 0;
  // The font's script value; fontnum::kScriptUnknown (0x40000000) for every font here.
  virtual uint32 GetScriptValue() const = 0;
};
constexpr IID kQRFontIID = IQRFont::kDefaultIID;
