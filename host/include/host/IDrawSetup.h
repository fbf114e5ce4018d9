// The set-up of a draw helper's drawings: the document, its drawing preferences and three settings.
#pragma once

#include "host/IQRUnknown.h"

class IDocument;

class QUILL_HOST_API IDrawSetup : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31774};
  // Not counted: the document outlives the helper's drawings.
  virtual void SetDocument(IDocument* document) = 0;
  virtual IDocument* GetDocument() const = 0;
  // The document's drawing preferences (its ink list, 7941); a reference is kept.
  virtual void SetDrawPrefs(IQRUnknown* prefs) = 0;
  // `screenMode` 0 draws for output (1 previews on screen); `masters` 1 draws each page's master
  // items below its own; `placedContent` 1 draws placed graphics at their full content.
  virtual void SetSettings(int32 screenMode, int32 masters, int32 placedContent) = 0;
  virtual void GetSettings(int32* screenMode, int32* masters, int32* placedContent) const = 0;
};
constexpr IID kDrawSetupIID = IDrawSetup::kDefaultIID;
