// The value of any text attribute boss, by type. Getters of another type answer neutral values.
#pragma once

#include <string>
#include <vector>

#include "host/IQRUnknown.h"

class QUILL_HOST_API ITextAttributeValue : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70233};
  enum class Type : int32 { kBool, kReal, kEnum, kText, kTextList, kFont, kKenten, kRuby, kBullet, kColumnSpan, kInsets };
  virtual Type GetType() const = 0;
  virtual bool GetBool() const = 0;
  virtual double GetReal() const = 0;
  virtual int32 GetEnum() const = 0;
  // Texts (swatch names, languages, enumerations by name), UTF-8; font values answer the family.
  virtual std::string GetText() const = 0;
  virtual std::vector<std::string> GetTextList() const = 0;
  // The style of a font value; empty for other types.
  virtual std::string GetFontStyle() const = 0;
  // True when `other` is an attribute of the same class with an equal value.
  virtual bool IsEqualTo(const IQRUnknown* other) const = 0;
};
constexpr IID kTextAttributeValueIID = ITextAttributeValue::kDefaultIID;
