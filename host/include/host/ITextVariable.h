// One text variable of a document (kTextVariableBoss). A caption variable
// (kCaptionMetadataVariableType) shows a fact of the graphic its text frame belongs to, which a
// caption data provider (service kCaptionDataProviderService) reads from the graphic's link.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ITextVariable : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70235};
  virtual void GetName(QRString* out) const = 0;
  virtual ClassID GetVariableType() const = 0;
  // The provider (the class of a kCaptionDataProviderService provider) that gives the data.
  virtual ClassID GetProviderID() const = 0;
  // The fact the variable shows ("name", "path", "ppi", "colorSpace", "size", "dimensions").
  virtual void GetField(QRString* out) const = 0;
  // Resolves an instance (kVariableInstanceBoss) of the variable: `text` receives what it shows
  // and the answer is empty; when it cannot be resolved, `text` is emptied and the answer is the
  // translated reason ("#failedToFindLinkForVariable", "#foundMultipleGroupedLinksForVariable",
  // "#foundMultipleOverlappingLinksForVariable", "#failedToGetDataForVariable",
  // "#textOversetForVariable", "#metadataVarNoOwnedItem", "#failedToFindLinkInfoProviderForVariable").
  virtual QRString ResolveInstance(const UIDRef& instance, QRString* text) const = 0;
};
constexpr IID kTextVariableIID = ITextVariable::kDefaultIID;
