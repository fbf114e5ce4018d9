// The composite fonts a document defines (fonts the host composes of other fonts, each component a
// family and style for a range of characters), on the document's workspace. The host's font engine
// never reads a composite font from a file, so only a document that defines them has any; this host's
// documents define none, and no host object answers these interfaces yet.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ICompositeFontList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{51972};
  // The list's default composite font (the one new text starts with), which names no components of
  // its own; kInvalidUID when there is none.
  virtual UID GetDefaultCompositeFontUID() const = 0;
  virtual int32 GetCompositeFontCount() const = 0;
  // The entry (ICompositeFont) at `index`; kInvalidUID past the end.
  virtual UID GetNthCompositeFontUID(int32 index) const = 0;
};
constexpr IID kCompositeFontListIID = ICompositeFontList::kDefaultIID;

class QUILL_HOST_API ICompositeFont : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{51969};
  // The composite font's name, as its font records name it.
  virtual QRString GetName() const = 0;
  virtual int32 GetComponentCount() const = 0;
  // The component's family (kFontFamilyBoss in the document's database) and style.
  virtual UID GetComponentFamilyUID(int32 index) const = 0;
  virtual QRString GetComponentStyle(int32 index) const = 0;
};
constexpr IID kCompositeFontIID = ICompositeFont::kDefaultIID;
