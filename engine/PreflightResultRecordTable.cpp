// The record table: the result records of one (rule, object) pair and its transfer-stream form.
#include <vector>

#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/PreflightXferStream.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightResultRecordTable : public CQRUnknown<IPreflightResultRecordTable> {
 public:
  explicit PreflightResultRecordTable(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetCount() const override { return int32(fRecords.size()); }
  IPreflightResultRecord* QueryRecord(int32 index) const override {
    if (index < 0 || index >= GetCount()) return nullptr;
    IPreflightResultRecord* r = fRecords[size_t(index)].get();
    r->AddRef();
    return r;
  }
  void AddRecord(IPreflightResultRecord* record) override {
    if (record) fRecords.push_back(InterfacePtr<IPreflightResultRecord>::Share(record));
  }
  void AddRecords(const IPreflightResultRecordTable* other) override {
    if (!other) return;
    // Counted first: adding a table to itself appends each record once.
    const int32 n = other->GetCount();
    for (int32 i = 0; i < n; ++i) {
      InterfacePtr<IPreflightResultRecord> r(other->QueryRecord(i));
      AddRecord(r);
    }
  }

  void Read(PreflightXferStream& s) override {
    s.XferInt32Value(kStreamTag);
    uint32 count = 0;
    s.XferInt32(count);
    fRecords.clear();
    // Every record takes bytes of the stream, so a count that claims more records than the stream
    // holds ends at the first one that runs out instead of making that many objects.
    for (uint32 i = 0; i < count && !s.HasFailed(); ++i) {
      InterfacePtr<IPreflightResultRecord> r(
          static_cast<IPreflightResultRecord*>(CreateObject(kPreflightResultRecordBoss, kPreflightResultRecordIID)));
      if (!r) return;
      r->Read(s);
      if (s.HasFailed()) return;
      fRecords.push_back(std::move(r));
    }
  }

  void Write(PreflightXferStream& s) const override {
    s.WriteInt32(kStreamTag);
    s.WriteInt32(uint32(fRecords.size()));
    for (const auto& r : fRecords) r->Write(s);
  }

 private:
  std::vector<InterfacePtr<IPreflightResultRecord>> fRecords;
};

const preflight::FactoryRecord<PreflightResultRecordTable> gPreflightResultRecordTableRecord{
    kPreflightResultRecordTableImpl};

}  // namespace
