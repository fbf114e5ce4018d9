// An ink: one printing plate, process or spot.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IInk : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7944};
  enum Kind : int32 { kProcess = 1, kSpot = 2 };
  virtual void GetName(QRString* name) const = 0;
  virtual Kind GetKind() const = 0;
  // The ink test: a spot ink.
  bool16 IsSpotInk() const { return GetKind() == kSpot ? kTrue : kFalse; }

  // How the ink prints, as the document's print settings say (their ink table, else the defaults of
  // its name): whether it prints on a plate of its own, its screen angle (degrees) and frequency
  // (lines per inch), its neutral density, whether it is printed as process colours instead, and its
  // trapping sequence.
  virtual bool16 IsPrinting() const = 0;
  virtual QRReal GetScreenAngle() const = 0;
  virtual QRReal GetScreenFrequency() const = 0;
  virtual QRReal GetNeutralDensity() const = 0;
  virtual bool16 IsConvertedToProcess() const = 0;
  virtual QRReal GetTrapSequence() const = 0;
};
constexpr IID kInkIID = IInk::kDefaultIID;
