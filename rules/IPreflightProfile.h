// A preflight profile's name and description. The profile boss also carries its rule list
// (IPreflightProfileRules) and a subject on which the profile commands broadcast.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class IQRStream;

class IPreflightProfile : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80408};

  virtual QRString GetName() const = 0;
  // Marks the profile changed and stores the name only when it differs from the stored one.
  virtual void SetName(const QRString& name) = 0;
  virtual QRString GetDescription() const = 0;
  virtual void SetDescription(const QRString& description) = 0;
  // Takes the source's name and description through the setters; rules are not copied. Nil does nothing.
  virtual void CopyFrom(const IPreflightProfile* source) = 0;
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;
};
constexpr IID kPreflightProfileIID = IPreflightProfile::kDefaultIID;
// The protocol of changes to a profile and to a profile list.
constexpr IID kPreflightProfileProtocol = kPreflightProfileIID;
