// Questions about the nature of page items, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IPageItemUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11320};
  // A placed graphic (image, PDF, EPS).
  virtual bool16 IsGraphic(const UIDRef& item) const = 0;
  // Media (sound, movie): an item the document gives media to play (IMediaContent).
  virtual bool16 IsMedia(const UIDRef& item) const = 0;
  virtual bool16 IsGroup(const UIDRef& item) const = 0;
  virtual bool16 IsTextFrame(const UIDRef& item) const = 0;
  // A spline item that holds a placed graphic or is empty and unpainted (a frame for one).
  virtual bool16 IsGraphicFrame(const UIDRef& item) const = 0;
  // The further frame test: a graphic frame that holds its graphic (not an empty frame).
  virtual bool16 IsFilledGraphicFrame(const UIDRef& item) const = 0;
  // Anything on a spread layer or below one (not pages, spreads or spread layers).
  virtual bool16 IsPageItem(const UIDRef& item) const = 0;
  // Interactive elements the document makes of an item: a button, a multi-state object (a button
  // and a multi-state object at once is possible), a form field.
  virtual bool16 IsButton(const UIDRef& item) const = 0;
  virtual bool16 IsMultiStateObject(const UIDRef& item) const = 0;
  virtual bool16 IsFormField(const UIDRef& item) const = 0;
  // The item shows its content only inside its own bounds (a graphic frame crops what it holds).
  virtual bool16 ClipsContent(const UIDRef& item) const = 0;
};
constexpr IID kPageItemUtilsIID = IPageItemUtils::kDefaultIID;
