// Whether page items use transparency: an opacity below 100 percent, a blend mode other than normal,
// or placed content that holds transparency itself. The utility (on the utilities boss) hands out
// the checker of a database; the checker lives on the document boss.
#pragma once

#include "host/IQRUnknown.h"

class IDataBase;
class IPageItem;

class QUILL_HOST_API ITransparencyChecker : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3800};
  // Non-zero when the item uses transparency. `a` and `b` are 0.
  virtual int32 TestItem(const IPageItem* item, int32 a, int32 b) const = 0;
};
constexpr IID kTransparencyCheckerIID = ITransparencyChecker::kDefaultIID;

class QUILL_HOST_API ITransparencyCheckerUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{67607};
  // The checker of the database's document, with a reference; nil for a database without one.
  virtual ITransparencyChecker* QueryChecker(IDataBase* db) const = 0;
};
constexpr IID kTransparencyCheckerUtilsIID = ITransparencyCheckerUtils::kDefaultIID;
