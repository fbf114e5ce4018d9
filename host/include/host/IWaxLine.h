// One composed line: its text range, its runs in order, and where it lies (parcel, thread, frame).
#pragma once

#include "host/ParcelKey.h"
#include "host/Types.h"
#include "host/UID.h"

class IQRUnknown;
class IStoryThread;
class ITextModel;

class QUILL_HOST_API IWaxLine {
 public:
  virtual ~IWaxLine() = default;
  virtual int32 GetFirstIndex() const = 0;
  // The line's span, with the spaces and the break that end it.
  virtual int32 GetSpan() const = 0;
  virtual int32 GetRunCount() const = 0;
  // The run at `index` in the line (IWaxRun and the run interfaces 590, 591), with a reference;
  // nil past the end.
  virtual IQRUnknown* QueryRun(int32 index) const = 0;
  virtual int32 GetRunFirstIndex(int32 index) const = 0;
  // The run that holds the position (from the line's first index), with a reference; nil outside.
  virtual IQRUnknown* QueryRunAt(int32 positionInLine) const = 0;
  // True when the line's parcel is out of date: composition stops here until it is composed again.
  virtual bool16 IsStopped() const = 0;
  virtual ParcelKey GetParcelKey() const = 0;
  // With a reference.
  virtual IStoryThread* QueryStoryThread() const = 0;
  virtual ITextModel* QueryTextModel() const = 0;
  // The text frame the line lies in (kInvalidUID in footnotes and cells of no frame) and its place:
  // frame coordinates of the first run's origin, the baseline and the set width.
  virtual UID GetFrameUID() const = 0;
  virtual double GetX() const = 0;
  virtual double GetBaseline() const = 0;
  virtual double GetWidth() const = 0;
};
