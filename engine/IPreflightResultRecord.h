// One problem that a rule found on one object: the object, the subpart at fault, sets of integer and
// real values that describe the problem, a detail text and the object's node in the process database.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/ZorpVector.h"

class PreflightXferStream;

constexpr ClassID kPreflightResultRecordBoss{80475};

// Records are made in no database (CreateObject of kPreflightResultRecordBoss) and stream through the
// transfer stream as: 'prrr', 'pobj', identifier size and bytes, integer count and values ascending,
// real count and values ascending (float-rounded doubles), subpart, detail, object node.
class IPreflightResultRecord : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80472};
  static constexpr uint32 kStreamTag = FourCC("prrr");
  // Two real values this close or closer are the same value.
  static constexpr double kRealTolerance = 1e-8;

  virtual void SetObjectID(const PreflightObjectID& id) = 0;
  virtual const PreflightObjectID& GetObjectID() const = 0;

  // True when the value was not yet in the set.
  virtual bool AddIntValue(uint32 value) = 0;
  // Adds the other record's integer values; false for nil or when none was new.
  virtual bool AddIntValuesOf(const IPreflightResultRecord* other) = 0;
  // True when any value was new.
  virtual bool AddIntValues(const ZorpVector<uint32>& values) = 0;
  // Cleared, then filled in ascending order.
  virtual void GetIntValues(ZorpVector<uint32>& out) const = 0;
  virtual bool HasIntValue(uint32 value) const = 0;
  // True and the value (when `out` is given) when the set holds exactly one value; else false and 0.
  virtual bool GetSingleIntValue(uint32* out) const = 0;

  // True when no stored value lies within kRealTolerance of `value`; a NaN is never stored. The
  // minimum and maximum follow every value added since the set was last empty.
  virtual bool AddRealValue(double value) = 0;
  virtual bool AddRealValuesOf(const IPreflightResultRecord* other) = 0;
  virtual bool AddRealValues(const ZorpVector<double>& values) = 0;
  virtual void GetRealValues(ZorpVector<double>& out) const = 0;
  virtual QRReal GetMinRealValue() const = 0;
  virtual QRReal GetMaxRealValue() const = 0;
  virtual bool GetSingleRealValue(double* out) const = 0;

  virtual void SetSubpart(ClassID subpart) = 0;
  virtual ClassID GetSubpart() const = 0;
  virtual void SetDetail(const QRString& detail) = 0;
  virtual QRString GetDetail() const = 0;
  virtual void SetObjectNode(uint32 node) = 0;
  virtual uint32 GetObjectNode() const = 0;

  // Reading replaces every field with what the stream holds. A stream that runs out leaves the
  // fields it could not read as they were and is left failed; an identifier whose bytes are not all
  // there is not rebuilt.
  virtual void Read(PreflightXferStream& s) = 0;
  virtual void Write(PreflightXferStream& s) const = 0;

 protected:
  ~IPreflightResultRecord() = default;
};
constexpr IID kPreflightResultRecordIID = IPreflightResultRecord::kDefaultIID;
