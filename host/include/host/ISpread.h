// A spread: its pages in order and its spread layers, one per document layer. Masters have it too.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ISpread : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1282};

  virtual int32 GetNumPages() const = 0;
  // kInvalidUID past the end.
  virtual UID GetNthPageUID(int32 index) const = 0;
  // -1 when the page is not on this spread.
  virtual int32 GetPageIndex(UID page) const = 0;
  virtual UIDList GetPages() const = 0;
  // The spread layer that holds this spread's items of `documentLayer` (any interface of the
  // document layer's boss), as its IQRUnknown with a reference added; nil when there is none. The two
  // further arguments are accepted for callers that pass them and must be nil.
  virtual IQRUnknown* QueryLayer(const IQRUnknown* documentLayer, const void* reserved1 = nullptr,
                                 const void* reserved2 = nullptr) const = 0;
  // The spread layers in document-layer order.
  virtual UIDList GetSpreadLayers() const = 0;
  // The index of the first page right of the binding (1 on facing spreads that start with a left
  // page, 0 on single-page spreads).
  virtual int32 GetBinding() const = 0;
};
constexpr IID kSpreadIID = ISpread::kDefaultIID;
