// Where a text range of a preflight object (a text range, a character, a composed run) lies: its
// story, the thread and parcel that hold its start, its absolute start and its length.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "host/UID.h"

class IPreflightTextRangeInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80475};

  // The story's text model, with a reference for the caller; nil when it cannot be found.
  virtual IQRUnknown* QueryTextModel() const = 0;
  virtual UIDRef GetStoryRef() const = 0;
  virtual UID GetThreadOwnerUID() const = 0;
  virtual uint32 GetThreadKey() const = 0;
  // The 4-byte value of the parcel's key (0: the default key).
  virtual uint32 GetParcelKey() const = 0;
  virtual uint32 GetParcelOffset() const = 0;
  // The first text index of the range in its story; 0 when its parcel list cannot be found.
  virtual int32 GetStartIndex() const = 0;
  virtual uint32 GetLength() const = 0;
  // Decodes the boss's identifier (text ranges, characters, runs and adornments only).
  virtual void InitFromObjectID() = 0;
};
constexpr IID kPreflightTextRangeInfoIID = IPreflightTextRangeInfo::kDefaultIID;
