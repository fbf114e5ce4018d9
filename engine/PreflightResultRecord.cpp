// The result record: one problem on one object, with its value sets, and its transfer-stream form.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/IPreflightResultRecord.h"
#include "engine/PreflightXferStream.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Identifier bytes are read in slices of this size, so that a size word that lies about what
// follows never makes the reader allocate more than the stream holds.
constexpr uint32 kIdentifierReadSlice = 4096;

class PreflightResultRecord : public CQRUnknown<IPreflightResultRecord> {
 public:
  explicit PreflightResultRecord(IQRBoss* boss) : CQRUnknown(boss) {}

  void SetObjectID(const PreflightObjectID& id) override { fObject = id; }
  const PreflightObjectID& GetObjectID() const override { return fObject; }

  bool AddIntValue(uint32 value) override {
    auto at = std::lower_bound(fInts.begin(), fInts.end(), value);
    if (at != fInts.end() && *at == value) return false;
    fInts.insert(at, value);
    return true;
  }
  bool AddIntValuesOf(const IPreflightResultRecord* other) override {
    if (!other) return false;
    ZorpVector<uint32> values;
    other->GetIntValues(values);
    return AddIntValues(values);
  }
  bool AddIntValues(const ZorpVector<uint32>& values) override {
    bool any = false;
    for (uint32 v : values) any = AddIntValue(v) || any;
    return any;
  }
  void GetIntValues(ZorpVector<uint32>& out) const override {
    out.clear();
    for (uint32 v : fInts) out.push_back(v);
  }
  bool HasIntValue(uint32 value) const override { return std::binary_search(fInts.begin(), fInts.end(), value); }
  bool GetSingleIntValue(uint32* out) const override {
    const bool single = fInts.size() == 1;
    if (out) *out = single ? fInts.front() : 0;
    return single;
  }

  bool AddRealValue(double value) override;
  bool AddRealValuesOf(const IPreflightResultRecord* other) override {
    if (!other) return false;
    ZorpVector<double> values;
    other->GetRealValues(values);
    return AddRealValues(values);
  }
  bool AddRealValues(const ZorpVector<double>& values) override {
    bool any = false;
    for (double v : values) any = AddRealValue(v) || any;
    return any;
  }
  void GetRealValues(ZorpVector<double>& out) const override {
    out.clear();
    for (double v : fReals) out.push_back(v);
  }
  QRReal GetMinRealValue() const override { return fMin; }
  QRReal GetMaxRealValue() const override { return fMax; }
  bool GetSingleRealValue(double* out) const override {
    const bool single = fReals.size() == 1;
    if (out) *out = single ? fReals.front() : 0.0;
    return single;
  }

  void SetSubpart(ClassID subpart) override { fSubpart = subpart; }
  ClassID GetSubpart() const override { return fSubpart; }
  void SetDetail(const QRString& detail) override { fDetail = detail; }
  QRString GetDetail() const override { return fDetail; }
  void SetObjectNode(uint32 node) override { fObjectNode = node; }
  uint32 GetObjectNode() const override { return fObjectNode; }

  void Read(PreflightXferStream& s) override;
  void Write(PreflightXferStream& s) const override;

 private:
  PreflightObjectID fObject;
  ClassID fSubpart;
  // Both sets are sorted vectors. The real set's tolerance is no ordering a std::set could keep
  // (closeness is not transitive), so a value stays out when a neighbour is within tolerance.
  std::vector<uint32> fInts;
  std::vector<double> fReals;
  double fMin = 0;
  double fMax = 0;
  uint32 fObjectNode = 0;
  QRString fDetail;
};

bool PreflightResultRecord::AddRealValue(double value) {
  if (std::isnan(value)) return false;
  const bool first = fReals.empty();
  if (first || fMin - kRealTolerance > value) fMin = value;
  if (first || value > fMax + kRealTolerance) fMax = value;
  auto near = [value](double stored) { return stored == value || std::fabs(stored - value) <= kRealTolerance; };
  // Stored values lie more than the tolerance apart, so only the two neighbours of the insertion
  // point can be within it.
  auto at = std::lower_bound(fReals.begin(), fReals.end(), value);
  if (at != fReals.end() && near(*at)) return false;
  if (at != fReals.begin() && near(*(at - 1))) return false;
  fReals.insert(at, value);
  return true;
}

void PreflightResultRecord::Write(PreflightXferStream& s) const {
  s.WriteInt32(kStreamTag);
  s.WriteInt32(kPreflightObjectIDTag);
  const uint32 size = fObject.GetSerializedSize();
  std::vector<uint8> bytes(size);
  fObject.SerializeTo(bytes.data(), size);
  s.WriteInt32(size);
  s.WriteBytes(bytes.data(), size);
  s.WriteInt32(uint32(fInts.size()));
  for (uint32 v : fInts) s.WriteInt32(v);
  s.WriteInt32(uint32(fReals.size()));
  for (double v : fReals) s.WriteDouble(v);
  s.WriteInt32(fSubpart.Get());
  s.WriteQRString(fDetail);
  s.WriteInt32(fObjectNode);
}

void PreflightResultRecord::Read(PreflightXferStream& s) {
  s.XferInt32Value(kStreamTag);
  s.XferInt32Value(kPreflightObjectIDTag);
  uint32 size = 0;
  s.XferInt32(size);
  std::vector<uint8> bytes;
  for (uint32 done = 0; done < size && !s.HasFailed();) {
    const uint32 slice = std::min(size - done, kIdentifierReadSlice);
    bytes.resize(done + slice);
    s.XferBytes(bytes.data() + done, slice);
    done += slice;
  }
  if (!s.HasFailed()) {
    PreflightObjectID id;
    if (id.SerializeFrom(size, bytes.data()) == kSuccess) fObject = id;
  }

  uint32 count = 0;
  s.XferInt32(count);
  fInts.clear();
  for (uint32 i = 0; i < count && !s.HasFailed(); ++i) {
    uint32 v = 0;
    s.XferInt32(v);
    if (!s.HasFailed()) AddIntValue(v);
  }
  count = 0;
  s.XferInt32(count);
  // Emptied with its minimum and maximum, which are rebuilt from the values read.
  fReals.clear();
  fMin = 0;
  fMax = 0;
  for (uint32 i = 0; i < count && !s.HasFailed(); ++i) {
    double v = 0;
    s.XferDouble(v);
    if (!s.HasFailed()) AddRealValue(v);
  }
  uint32 subpart = fSubpart.Get();
  s.XferInt32(subpart);
  fSubpart = ClassID(subpart);
  s.XferQRString(fDetail);
  s.XferInt32(fObjectNode);
}

const preflight::FactoryRecord<PreflightResultRecord> gPreflightResultRecordRecord{kPreflightResultRecordImpl};

}  // namespace
