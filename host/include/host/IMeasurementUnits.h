// Converting and writing lengths in the units of IUnitPrefs, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/IUnitPrefs.h"
#include "host/QRString.h"

class QUILL_HOST_API IMeasurementUnits : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{4611};
  // Points in one unit: 1, 12, 72, 72 / 25.4, 72 / 2.54.
  virtual QRReal PointsPerUnit(IUnitPrefs::Unit unit) const = 0;
  virtual QRReal PointsToUnits(QRReal points, IUnitPrefs::Unit unit) const = 0;
  virtual QRReal UnitsToPoints(QRReal value, IUnitPrefs::Unit unit) const = 0;
  // Up to `decimals` decimals: kUnitPrecision asks for the unit's own (what it shows a length
  // with: 3 for points, picas and millimetres, 4 for inches and centimetres).
  static constexpr int32 kUnitPrecision = -1;
  // "12.5 mm", "3 in", "1p6" for picas (picas and points), "36 pt"; up to `decimals` decimals,
  // trailing zeros dropped.
  virtual void FormatLength(QRReal points, IUnitPrefs::Unit unit, int32 decimals, QRString* out) const = 0;
};
constexpr IID kMeasurementUnitsIID = IMeasurementUnits::kDefaultIID;
