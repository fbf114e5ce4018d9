// The text variables of a document, on its workspace.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ITextVariableTable : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{707};
  virtual int32 GetVariableCount() const = 0;
  virtual UID GetNthVariableUID(int32 index) const = 0;
  // The variable of that name (ITextVariable), with a reference; nil when there is none.
  virtual IQRUnknown* QueryVariableByName(const QRString& name) const = 0;
};
constexpr IID kTextVariableTableIID = ITextVariableTable::kDefaultIID;
