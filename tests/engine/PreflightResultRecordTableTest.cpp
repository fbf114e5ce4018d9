// Tests of the record table: its list, its stream bytes and reading cut-short or lying streams.
#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSession.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/PreflightXferStream.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace {

PreflightObjectID Item(uint32 uid) { return PreflightObjectID(ClassID(80390), 1, 4, &uid); }

class PreflightResultRecordTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(session.problem(), ""); }
  static InterfacePtr<IPreflightResultRecordTable> NewTable() {
    return InterfacePtr<IPreflightResultRecordTable>(static_cast<IPreflightResultRecordTable*>(
        CreateObject(kPreflightResultRecordTableBoss, kPreflightResultRecordTableIID)));
  }
  static InterfacePtr<IPreflightResultRecord> NewRecord(uint32 uid, uint32 value) {
    InterfacePtr<IPreflightResultRecord> r(
        static_cast<IPreflightResultRecord*>(CreateObject(kPreflightResultRecordBoss, kPreflightResultRecordIID)));
    r->SetObjectID(Item(uid));
    r->AddIntValue(value);
    return r;
  }
  static std::vector<uint8> Bytes(const IPreflightResultRecordTable* t) {
    PreflightXferStream_MemoryWrite w(PreflightXferStream_MemoryWrite::kOwnsBuffer, nullptr, 0);
    t->Write(w);
    return std::vector<uint8>(w.GetBuffer(), w.GetBuffer() + w.GetSize());
  }
  enginetest::EngineTestSession session{enginetest::ResultRecordClasses()};
};

TEST_F(PreflightResultRecordTableTest, EmptyTableIsEightBytes) {
  // A table without records is the tag 'prrt' and a 0 count.
  auto t = NewTable();
  ASSERT_TRUE(t);
  EXPECT_EQ(Bytes(t), (std::vector<uint8>{0x74, 0x72, 0x72, 0x70, 0, 0, 0, 0}));
}

TEST_F(PreflightResultRecordTableTest, KeepsOrderAndDuplicates) {
  // Records stay in insertion order, duplicates included; nil is ignored; indexes out of range give nil.
  auto t = NewTable();
  auto a = NewRecord(1, 10);
  auto b = NewRecord(2, 20);
  t->AddRecord(a);
  t->AddRecord(b);
  t->AddRecord(a);
  t->AddRecord(nullptr);
  ASSERT_EQ(t->GetCount(), 3);
  InterfacePtr<IPreflightResultRecord> third(t->QueryRecord(2));
  EXPECT_EQ(third.get(), a.get());
  EXPECT_EQ(t->QueryRecord(3), nullptr);
  EXPECT_EQ(t->QueryRecord(-1), nullptr);
  // Appending a table to itself appends each of its records once.
  t->AddRecords(t);
  EXPECT_EQ(t->GetCount(), 6);
  t->AddRecords(nullptr);
  EXPECT_EQ(t->GetCount(), 6);
}

TEST_F(PreflightResultRecordTableTest, StreamBytesAndRoundTrip) {
  // A table writes its tag, its count and each record's form; reading rebuilds equal records.
  auto t = NewTable();
  t->AddRecord(NewRecord(1, 10));
  t->AddRecord(NewRecord(2, 20));
  const std::vector<uint8> bytes = Bytes(t);
  const std::vector<uint8> head = {0x74, 0x72, 0x72, 0x70, 0x02, 0x00, 0x00, 0x00, 0x72, 0x72, 0x72, 0x70};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<uint8>(bytes.begin(), bytes.begin() + 12), head);
  // Each record: tags, size and identifier 28 bytes, one integer 8, no reals 4, subpart 4, empty
  // detail 12, node 4.
  EXPECT_EQ(bytes.size(), 8u + 2u * 60u);

  auto back = NewTable();
  back->AddRecord(NewRecord(99, 99));
  PreflightXferStream_MemoryRead r(bytes.data(), uint32(bytes.size()));
  back->Read(r);
  EXPECT_FALSE(r.HasFailed()) << r.GetFailureMessage();
  ASSERT_EQ(back->GetCount(), 2);
  InterfacePtr<IPreflightResultRecord> second(back->QueryRecord(1));
  EXPECT_EQ(second->GetObjectID(), Item(2));
  EXPECT_TRUE(second->HasIntValue(20));
  EXPECT_EQ(Bytes(back), bytes);
}

TEST_F(PreflightResultRecordTableTest, CutShortStreamKeepsWholeRecordsOnly) {
  // A stream cut in the middle of the second record reads back the first record only and is failed.
  auto t = NewTable();
  t->AddRecord(NewRecord(1, 10));
  t->AddRecord(NewRecord(2, 20));
  const std::vector<uint8> bytes = Bytes(t);
  auto back = NewTable();
  PreflightXferStream_MemoryRead r(bytes.data(), uint32(bytes.size() - 10));
  back->Read(r);
  EXPECT_TRUE(r.HasFailed());
  ASSERT_EQ(back->GetCount(), 1);
  InterfacePtr<IPreflightResultRecord> first(back->QueryRecord(0));
  EXPECT_EQ(first->GetObjectID(), Item(1));
}

TEST_F(PreflightResultRecordTableTest, HugeCountMakesNoRecords) {
  // A count of 4294967295 with nothing behind it ends at once, with no record made.
  const std::vector<uint8> bytes = {0x74, 0x72, 0x72, 0x70, 0xFF, 0xFF, 0xFF, 0xFF};
  auto back = NewTable();
  PreflightXferStream_MemoryRead r(bytes.data(), uint32(bytes.size()));
  back->Read(r);
  EXPECT_TRUE(r.HasFailed());
  EXPECT_EQ(back->GetCount(), 0);
}

}  // namespace
