// What a drawn item reports its inks to. The caller owns the object (it may live on the stack) and
// answers the reference operations as it likes. The operations stand in this order. The host's own
// collecting object is kInkResourceDataBoss (it lists every ink reported, in report order).
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

constexpr ClassID kInkResourceDataBoss{7965};

class QUILL_HOST_API IInkResourceData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7960};

  // An item begins and ends reporting.
  virtual void BeginItem(UID item) = 0;
  virtual void EndItem(UID item) = 0;
  // The five ink reports: an ink of the document's ink list (kInkBoss), a swatch whose inks the
  // item uses, an ink known only by name (inks of a placed file), the four process inks of a
  // process colour, and a spot ink by its ink UID.
  virtual void AddInk(UID ink) = 0;
  virtual void AddSwatch(UID swatch) = 0;
  virtual void AddInkByName(const QRString& name) = 0;
  virtual void AddProcessInks() = 0;
  virtual void AddSpotInk(UID ink) = 0;
  // Whether anything was reported.
  virtual bool16 IsUsed() const = 0;
  // The drawing preferences the resource was made for, with a reference added; nil when none.
  virtual IQRUnknown* QueryDrawingPrefs() const = 0;
  virtual int32 GetFlags() const = 0;
  // The inks reported so far (kInkBoss UIDs, each once, in report order).
  virtual int32 GetInkCount() const = 0;
  virtual UID GetNthInk(int32 index) const = 0;
  // Forgets what was reported.
  virtual void Reset() = 0;
  virtual bool16 WantsSeparations() const = 0;
  virtual void SetSeparations(bool16 on) = 0;
  virtual bool16 WantsOverprintPreview() const = 0;
  virtual void SetOverprintPreview(bool16 on) = 0;
};
constexpr IID kInkResourceDataIID = IInkResourceData::kDefaultIID;
