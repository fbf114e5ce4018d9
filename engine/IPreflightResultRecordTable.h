// The result records of one (rule, object) pair, in the order they were added.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"

class IPreflightResultRecord;
class PreflightXferStream;

constexpr ClassID kPreflightResultRecordTableBoss{80476};

// Made in no database (CreateObject of kPreflightResultRecordTableBoss); streams through the transfer
// stream as 'prrt', the record count, then each record's own form.
class IPreflightResultRecordTable : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80473};
  static constexpr uint32 kStreamTag = FourCC("prrt");

  virtual int32 GetCount() const = 0;
  // A new reference to the record at `index`; nil for an index outside 0 .. GetCount() - 1.
  virtual IPreflightResultRecord* QueryRecord(int32 index) const = 0;
  // Appends a reference (duplicates allowed); nil is ignored.
  virtual void AddRecord(IPreflightResultRecord* record) = 0;
  // Appends every record of the other table, in its order; nil is ignored.
  virtual void AddRecords(const IPreflightResultRecordTable* other) = 0;

  // Reading replaces the list with the records the stream holds. A stream that runs out ends the
  // list after the last whole record and is left failed.
  virtual void Read(PreflightXferStream& s) = 0;
  virtual void Write(PreflightXferStream& s) const = 0;

 protected:
  ~IPreflightResultRecordTable() = default;
};
constexpr IID kPreflightResultRecordTableIID = IPreflightResultRecordTable::kDefaultIID;
