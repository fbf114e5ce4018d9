// The session's page-naming preference, on the session workspace: whether pages are shown by their
// absolute position instead of their section names.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IPageNamePrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{19462};
  // False by default (section names).
  virtual bool16 IsAbsoluteNumbering() const = 0;
  virtual void SetAbsoluteNumbering(bool16 absolute) = 0;
};
constexpr IID kPageNamePrefsIID = IPageNamePrefs::kDefaultIID;
