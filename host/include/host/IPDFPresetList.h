// The PDF export presets, on the session workspace. Each preset is an object of the session
// workspace's database; the built-in ones ("[High Quality Print]", "[Press Quality]", "[Smallest
// File Size]") are made when the list is first asked.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IPDFPresetList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9491};
  virtual int32 GetPresetCount() const = 0;
  // The index of the preset of exactly that name; -1 for none.
  virtual int32 FindPreset(const QRString& name) const = 0;
  // kInvalidUIDRef past the end.
  virtual UIDRef GetPresetRef(int32 index) const = 0;
  virtual QRString GetPresetName(int32 index) const = 0;
};
constexpr IID kPDFPresetListIID = IPDFPresetList::kDefaultIID;
