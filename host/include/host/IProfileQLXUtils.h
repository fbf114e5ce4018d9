// The host's interchange utility, on the utilities boss: whether the current request belongs to the
// reading or writing of an interchange (QLX) file, during which keys travel as they are stored.
#pragma once

#include <utility>
#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/WideString.h"

class QUILL_HOST_API IProfileQLXUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{111625};
  // True while an interchange file is read or written on this thread.
  virtual bool16 IsInterchangeActive() const = 0;
  // The key="value" pairs of a processing instruction's data, in order (blanks between pairs; a
  // value without quotes runs to the next blank). Text that is no pair is skipped.
  virtual void SplitKeyValuePairs(const WideString& data,
                                  std::vector<std::pair<WideString, WideString>>* out) const = 0;
};
constexpr IID kProfileQLXUtilsIID = IProfileQLXUtils::kDefaultIID;

// Marks an interchange read or write on this thread for its lifetime (the interchange reader and
// writer; tests). Scopes nest.
class QUILL_HOST_API InterchangeScope {
 public:
  InterchangeScope();
  ~InterchangeScope();
  InterchangeScope(const InterchangeScope&) = delete;
  InterchangeScope& operator=(const InterchangeScope&) = delete;
};
