// Reads the font and the overprint of a composed run's adornment (kenten, ruby, bullets and
// numbering) for the visited preflight object of that adornment. A rule makes one on its stack for
// the object it visits and drops it at the end of the visit.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"

class IWaxRun;

class WaxRunAdornmentReader {
 public:
  // Holds the object (nil is allowed) and takes it as valid when it names an adornment of a class
  // the reader knows.
  explicit WaxRunAdornmentReader(IQRUnknown* object);
  WaxRunAdornmentReader(const WaxRunAdornmentReader&) = delete;
  WaxRunAdornmentReader& operator=(const WaxRunAdornmentReader&) = delete;

  bool IsValid() const { return fValid; }

  // Whether the adornment's fill and stroke overprint could be read; the outputs (either may be
  // nil) are false unless it could.
  bool GetAdornmentOverprint(bool* fill, bool* stroke) const;
  // Whether the adornment's font could be read: its name (not translatable) and whether the document
  // lists it among its missing fonts. Kenten and ruby are compared by their font family alone, so a
  // missing style of an installed family that the document lists counts too. The outputs (either
  // may be nil) are empty and false unless it could.
  bool GetAdornmentFontName(QRString* name, bool* missing) const;

  // The run's adornment of `cls`, with a reference; nil when the run has none of that class.
  static InterfacePtr<IQRUnknown> FindRunAdornment(const IWaxRun* run, ClassID cls);

 private:
  bool fValid = false;
  InterfacePtr<IQRUnknown> fObject;
};
