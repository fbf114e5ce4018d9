// Spelling and text-position utilities, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class ITextModel;

class QUILL_HOST_API ISpellingUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{42108};
  // Non-zero when the text at [position, position + length) is shown on no page: overset, hidden by
  // a condition, deleted in a tracked change, or a note's text. Spelling excuses what nobody sees,
  // and an item anchored there is not on a page. 0 for text that is shown and outside the model.
  // `flags` is 0.
  virtual int32 TestTextPosition(const ITextModel* model, int32 position, int32 flags, int32 length) const = 0;
  // The object that owns the text at the position: the text frame that shows it, the footnote, the
  // note or the table whose text it is; kInvalidUID when nothing shows it (overset text).
  virtual UID GetTextOwnerUID(const ITextModel* model, int32 position) const = 0;
  // The session's words that spelling accepts as they are (case counts).
  virtual void IgnoreWord(const QRString& word) = 0;
  virtual bool16 IsIgnoredWord(const QRString& word) const = 0;
};
constexpr IID kSpellingUtilsIID = ISpellingUtils::kDefaultIID;
