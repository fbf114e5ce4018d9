// The twenty yes-or-no options of packaging and of the package-time inventory views: one set per
// session workspace, persistent with it and undoable.
#pragma once

#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "package/PackageIDs.h"

class IQRStream;

// Every setter opens an undo sequence on the options' database for the length of the call and marks
// the options changed, also when the value stays the same; then it stores the value.
class IVeluPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPrefsIID;

  // 1. Copy the document's fonts into "Document fonts".
  virtual bool16 GetCopyFonts() const = 0;
  virtual void SetCopyFonts(bool16 on) = 0;
  // 2. Copy linked graphics into "Links".
  virtual bool16 GetCopyLinkedGraphics() const = 0;
  virtual void SetCopyLinkedGraphics(bool16 on) = 0;
  // 3. Relink the copied graphics in the package copy.
  virtual bool16 GetUpdateGraphicLinks() const = 0;
  virtual void SetUpdateGraphicLinks(bool16 on) = 0;
  // 4. Include hidden content in the inventory used for the package.
  virtual bool16 GetIncludeHiddenContent() const = 0;
  virtual void SetIncludeHiddenContent(bool16 on) = 0;
  // 5. Open the instructions file after packaging.
  virtual bool16 GetViewReport() const = 0;
  virtual void SetViewReport(bool16 on) = 0;
  // 6. Export QLML copies.
  virtual bool16 GetIncludeQLML() const = 0;
  virtual void SetIncludeQLML(bool16 on) = 0;
  // 7. Export a PDF.
  virtual bool16 GetIncludePDF() const = 0;
  virtual void SetIncludePDF(bool16 on) = 0;
  // 8. Force the host document preference while packaging.
  virtual bool16 GetOverrideHostPreference() const = 0;
  virtual void SetOverrideHostPreference(bool16 on) = 0;
  // 9. to 14. The book engine's twins of 1, 2, 3, 4, 5 and 8.
  virtual bool16 GetBookCopyFonts() const = 0;
  virtual void SetBookCopyFonts(bool16 on) = 0;
  virtual bool16 GetBookCopyLinkedGraphics() const = 0;
  virtual void SetBookCopyLinkedGraphics(bool16 on) = 0;
  virtual bool16 GetBookUpdateGraphicLinks() const = 0;
  virtual void SetBookUpdateGraphicLinks(bool16 on) = 0;
  virtual bool16 GetBookIncludeHiddenContent() const = 0;
  virtual void SetBookIncludeHiddenContent(bool16 on) = 0;
  virtual bool16 GetBookViewReport() const = 0;
  virtual void SetBookViewReport(bool16 on) = 0;
  virtual bool16 GetBookOverrideHostPreference() const = 0;
  virtual void SetBookOverrideHostPreference(bool16 on) = 0;
  // 15. to 17. The document inventory view: include hidden content, list only links with problems,
  // list only fonts with problems.
  virtual bool16 GetPreflightIncludeHidden() const = 0;
  virtual void SetPreflightIncludeHidden(bool16 on) = 0;
  virtual bool16 GetPreflightLinksProblemsOnly() const = 0;
  virtual void SetPreflightLinksProblemsOnly(bool16 on) = 0;
  virtual bool16 GetPreflightFontsProblemsOnly() const = 0;
  virtual void SetPreflightFontsProblemsOnly(bool16 on) = 0;
  // 18. to 20. The same for the book inventory view.
  virtual bool16 GetBookPreflightIncludeHidden() const = 0;
  virtual void SetBookPreflightIncludeHidden(bool16 on) = 0;
  virtual bool16 GetBookPreflightLinksProblemsOnly() const = 0;
  virtual void SetBookPreflightLinksProblemsOnly(bool16 on) = 0;
  virtual bool16 GetBookPreflightFontsProblemsOnly() const = 0;
  virtual void SetBookPreflightFontsProblemsOnly(bool16 on) = 0;

  // The twenty options as 16-bit values, in the order 1-8, 17, 16, 15, 9-14, 20, 19, 18; no tag,
  // count or version.
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;

 protected:
  ~IVeluPrefs() = default;
};
