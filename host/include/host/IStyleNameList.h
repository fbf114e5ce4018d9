// One of the document's style lists as plain names, until styles carry their attributes. The
// document boss has one per kind, under the IIDs below.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IStyleNameList : public IQRUnknown {
 public:
  virtual int32 GetStyleCount() const = 0;
  virtual void GetNthStyleName(int32 index, QRString* name) const = 0;
};
constexpr IID kParaStyleListIID{7946};
constexpr IID kCharStyleListIID{7947};
constexpr IID kObjectStyleListIID{7948};
constexpr IID kTableStyleListIID{7949};
constexpr IID kCellStyleListIID{7950};
