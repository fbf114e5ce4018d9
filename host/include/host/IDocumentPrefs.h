// The document's page set-up, on its workspace: page size, orientation, facing pages, bleed and slug.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRPageSize.h"

// Distances outside the trim on each side, in points. On facing pages inside and outside follow
// the binding; on single pages inside is the left side and outside the right.
struct DocumentMargins {
  QRReal top = 0, bottom = 0, inside = 0, outside = 0;
  friend bool operator==(const DocumentMargins&, const DocumentMargins&) = default;
};

class QUILL_HOST_API IDocumentPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1301};
  enum Orientation : int32 { kPortrait = 0, kLandscape = 1 };

  // The document's page size (pages may override it). Scale factors are 1.
  virtual QRPageSize GetPageSize() const = 0;
  virtual void SetPageSize(const QRPageSize& size) = 0;
  virtual Orientation GetOrientation() const = 0;
  virtual void SetOrientation(Orientation orientation) = 0;
  virtual bool16 IsFacingPages() const = 0;
  virtual DocumentMargins GetBleed() const = 0;
  virtual void SetBleed(const DocumentMargins& bleed) = 0;
  virtual DocumentMargins GetSlug() const = 0;
  virtual void SetSlug(const DocumentMargins& slug) = 0;
  // 0 section naming (pages named by their section's numbering), 1 absolute naming ("1" to "N").
  virtual int32 GetPageNaming() const = 0;
};
constexpr IID kDocumentPrefsIID = IDocumentPrefs::kDefaultIID;
