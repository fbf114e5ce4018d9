// A composed run (a wax run): text of one set of attributes within one line, set in one font, with
// its glyphs and the adornments drawn beside them. Run bosses are made by the wax line that answers
// them and keep what they describe; they carry IWaxRunValue (590) and ITextRunAttributes (591).
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/ParcelKey.h"
#include "host/UID.h"

class IStoryThread;
class ITextModel;

struct WaxGlyph {
  uint32 glyphId = 0;
  int32 textIndex = 0;  // the story index of the first character the glyph stands for
  double x = 0;         // frame coordinates of the glyph's origin
  double y = 0;
  double advance = 0;
};

class QUILL_HOST_API IWaxRun : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70232};

  virtual int32 GetFirstIndex() const = 0;
  virtual int32 GetLength() const = 0;
  virtual ParcelKey GetParcelKey() const = 0;
  // With a reference.
  virtual IStoryThread* QueryStoryThread() const = 0;
  virtual ITextModel* QueryTextModel() const = 0;
  virtual UID GetFrameUID() const = 0;

  // The classes of the run's adornments (kKentenAdornmentBoss, kRubyAdornmentBoss,
  // kBulletAdornmentBoss), in drawing order; answers their count.
  virtual int32 GetAdornments(std::vector<ClassID>* classes) const = 0;
  // The run's adornment of `cls` (IWaxRunAdornment 722; bullets also ITextRunAttributes 591) into
  // `*adornment` with a reference, and its position in the run's list into `*index`; false (and
  // nil) when the run has none of that class.
  virtual bool16 QueryAdornment(ClassID cls, IQRUnknown** adornment, int32* index) const = 0;

  // Where and how the run is set: frame coordinates of its origin and its baseline, its width, its
  // glyphs in order.
  virtual double GetX() const = 0;
  virtual double GetBaseline() const = 0;
  virtual double GetWidth() const = 0;
  virtual void GetGlyphs(std::vector<WaxGlyph>* out) const = 0;
};
constexpr IID kWaxRunIID = IWaxRun::kDefaultIID;
