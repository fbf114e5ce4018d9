// A snapshot of one colour profile that a document's (or the session's) colour settings name: its
// name, what kind of profile it is and, for a profile kept in a file, that file.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "package/PackageIDs.h"

class IDocument;

// Made with CreateObject(kICCProfileDescBoss, kICCProfileDescIID), filled once, then only read.
class IICCProfileDesc : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kICCProfileDescIID;

  // Kinds (GetKind).
  enum Kind : uint32 { kNone = 0, kHostProfile = 1, kFileMissing = 2, kFileFound = 3 };

  // Fills the descriptor from a profile object; false when the ref names none.
  virtual bool16 InitFromProfile(const UIDRef& profile) = 0;
  // The profile at `index` of the colour settings (0 RGB, 1 CMYK) of the document's workspace, or
  // of the session's without a document; false when the settings name none there.
  virtual bool16 Init(uint32 index, IDocument* document) = 0;
  virtual void GetName(QRString* out) const = 0;
  // The profile's file, set only when it exists.
  virtual void GetFile(QLFile* out) const = 0;
  virtual uint32 GetKind() const = 0;
  virtual bool16 IsFileFound() const = 0;

 protected:
  ~IICCProfileDesc() = default;
};
