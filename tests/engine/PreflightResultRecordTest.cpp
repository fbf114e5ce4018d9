// Tests of the result record: value sets with their tolerance, minimum and maximum, stream bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineTestSession.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/PreflightXferStream.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace {

PreflightObjectID Item(uint32 uid) { return PreflightObjectID(ClassID(80390), 1, 4, &uid); }

class PreflightResultRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(session.problem(), ""); }
  static InterfacePtr<IPreflightResultRecord> NewRecord() {
    return InterfacePtr<IPreflightResultRecord>(
        static_cast<IPreflightResultRecord*>(CreateObject(kPreflightResultRecordBoss, kPreflightResultRecordIID)));
  }
  static std::vector<double> Reals(const IPreflightResultRecord* r) {
    ZorpVector<double> v;
    r->GetRealValues(v);
    return std::vector<double>(v.begin(), v.end());
  }
  enginetest::EngineTestSession session{enginetest::ResultRecordClasses()};
};

TEST_F(PreflightResultRecordTest, FreshRecordIsEmpty) {
  // A new record has a nil object, subpart 0, no values, minimum and maximum 0, node 0, empty detail.
  auto r = NewRecord();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->GetObjectID().IsNil());
  EXPECT_EQ(r->GetSubpart(), kInvalidClass);
  EXPECT_TRUE(Reals(r).empty());
  EXPECT_EQ(r->GetMinRealValue(), 0.0);
  EXPECT_EQ(r->GetMaxRealValue(), 0.0);
  EXPECT_EQ(r->GetObjectNode(), 0u);
  EXPECT_TRUE(r->GetDetail().IsEmpty());
  uint32 single = 5;
  EXPECT_FALSE(r->GetSingleIntValue(&single));
  EXPECT_EQ(single, 0u);
}

TEST_F(PreflightResultRecordTest, IntegerSetHasNoDuplicatesAndIsAscending) {
  // Integers are kept once each and come out in ascending order.
  auto r = NewRecord();
  EXPECT_TRUE(r->AddIntValue(30));
  EXPECT_TRUE(r->AddIntValue(10));
  EXPECT_FALSE(r->AddIntValue(30));
  EXPECT_TRUE(r->AddIntValues(ZorpVector<uint32>{20, 10}));
  EXPECT_FALSE(r->AddIntValues(ZorpVector<uint32>{20}));
  ZorpVector<uint32> out{99};
  r->GetIntValues(out);
  EXPECT_EQ(std::vector<uint32>(out.begin(), out.end()), (std::vector<uint32>{10, 20, 30}));
  EXPECT_TRUE(r->HasIntValue(20));
  EXPECT_FALSE(r->HasIntValue(21));
  EXPECT_FALSE(r->AddIntValuesOf(nullptr));
  auto other = NewRecord();
  other->AddIntValue(40);
  EXPECT_TRUE(r->AddIntValuesOf(other));
  EXPECT_TRUE(r->HasIntValue(40));
}

TEST_F(PreflightResultRecordTest, SingleIntegerWithOrWithoutOutValue) {
  // One value: true with the value, and true also when no out value is given.
  auto r = NewRecord();
  r->AddIntValue(72);
  uint32 v = 0;
  EXPECT_TRUE(r->GetSingleIntValue(&v));
  EXPECT_EQ(v, 72u);
  EXPECT_TRUE(r->GetSingleIntValue(nullptr));
  r->AddIntValue(73);
  EXPECT_FALSE(r->GetSingleIntValue(&v));
  EXPECT_EQ(v, 0u);
}

TEST_F(PreflightResultRecordTest, RealValuesWithinToleranceAreOneValue) {
  // A value within 1e-8 of a stored value, below or above it, is not stored again.
  struct Case {
    const char* what;
    std::vector<double> added;
    std::vector<bool> results;
    std::vector<double> kept;
  };
  const Case cases[] = {
      {"within 5e-9", {1.0, 1.000000005}, {true, false}, {1.0}},
      {"2e-8 apart", {1.0, 1.00000002}, {true, true}, {1.0, 1.00000002}},
      {"exactly equal", {3.0, 3.0}, {true, false}, {3.0}},
      {"near the upper neighbour only", {0.0, 3e-8, 2.5e-8}, {true, true, false}, {0.0, 3e-8}},
      {"near the lower neighbour only", {0.0, 3e-8, 0.5e-8}, {true, true, false}, {0.0, 3e-8}},
      {"between two, near neither", {0.0, 4e-8, 2e-8}, {true, true, true}, {0.0, 2e-8, 4e-8}},
      {"infinity once", {INFINITY, INFINITY, 1.0}, {true, false, true}, {1.0, INFINITY}},
  };
  for (const Case& c : cases) {
    auto r = NewRecord();
    for (size_t i = 0; i < c.added.size(); ++i) EXPECT_EQ(r->AddRealValue(c.added[i]), c.results[i]) << c.what << " #" << i;
    EXPECT_EQ(Reals(r), c.kept) << c.what;
  }
}

TEST_F(PreflightResultRecordTest, NaNIsNeverStored) {
  // A NaN is refused, so the set stays ordered and the minimum and maximum stay numbers.
  auto r = NewRecord();
  EXPECT_FALSE(r->AddRealValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(r->AddRealValue(2.0));
  EXPECT_FALSE(r->AddRealValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(r->AddRealValue(1.0));
  EXPECT_EQ(Reals(r), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(r->GetMinRealValue(), 1.0);
  EXPECT_EQ(r->GetMaxRealValue(), 2.0);
}

TEST_F(PreflightResultRecordTest, MinimumAndMaximumFollowTheValues) {
  // After 5, 2 and 9 the minimum is 2 and the maximum 9, and there is no single value.
  auto r = NewRecord();
  r->AddRealValues(ZorpVector<double>{5, 2, 9});
  EXPECT_EQ(r->GetMinRealValue(), 2.0);
  EXPECT_EQ(r->GetMaxRealValue(), 9.0);
  double v = 1;
  EXPECT_FALSE(r->GetSingleRealValue(&v));
  EXPECT_EQ(v, 0.0);
  auto one = NewRecord();
  EXPECT_TRUE(one->AddRealValuesOf(r));
  EXPECT_EQ(Reals(one), (std::vector<double>{2, 5, 9}));
  EXPECT_FALSE(one->AddRealValuesOf(nullptr));
}

TEST_F(PreflightResultRecordTest, StreamBytesOfARecord) {
  // A record writes 'prrr', 'pobj', the identifier, its integers and reals ascending, subpart,
  // detail and object node.
  auto r = NewRecord();
  r->SetObjectID(Item(42));
  r->AddIntValue(3);
  r->AddIntValue(1);
  r->AddRealValue(0.5);
  r->SetSubpart(ClassID(80392));
  r->SetDetail(QRString(u"ab"));
  r->SetObjectNode(7);
  PreflightXferStream_MemoryWrite w(PreflightXferStream_MemoryWrite::kOwnsBuffer, nullptr, 0);
  r->Write(w);
  const std::vector<uint8> expected = {
      0x72, 0x72, 0x72, 0x70,                          // 'prrr'
      0x6a, 0x62, 0x6f, 0x70,                          // 'pobj'
      0x10, 0x00, 0x00, 0x00,                          // 16 identifier bytes
      0x06, 0x3A, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,  // OTPageItem, document 1
      0x04, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00,  // 4 bytes: UID 42
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // integers 1, 3
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,  // real 0.5
      0x08, 0x3A, 0x01, 0x00,                                                  // subpart 80392
      0x02, 0x00, 0x00, 0x00, 'a', 0x00, 'b', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x07, 0x00, 0x00, 0x00};  // object node
  EXPECT_EQ(std::vector<uint8>(w.GetBuffer(), w.GetBuffer() + w.GetSize()), expected);
}

TEST_F(PreflightResultRecordTest, RoundTripRoundsRealsToFloats) {
  // Reading back gives the same identifier, integers, subpart, detail and node; reals come back as
  // the nearest floats, with minimum and maximum rebuilt from them.
  auto r = NewRecord();
  r->SetObjectID(Item(9));
  r->AddIntValues(ZorpVector<uint32>{300, 150});
  r->AddRealValues(ZorpVector<double>{0.1, 72.25});
  r->SetSubpart(ClassID(80400));
  QRString detail("kDetailKey", QRString::TranslateDuringCall::kNo);
  r->SetDetail(detail);
  r->SetObjectNode(12);
  PreflightXferStream_MemoryWrite w(PreflightXferStream_MemoryWrite::kOwnsBuffer, nullptr, 0);
  r->Write(w);

  auto back = NewRecord();
  back->AddIntValue(1);
  back->AddRealValue(-500);
  PreflightXferStream_MemoryRead rd(w.GetBuffer(), w.GetSize());
  back->Read(rd);
  EXPECT_FALSE(rd.HasFailed()) << rd.GetFailureMessage();
  EXPECT_EQ(back->GetObjectID(), Item(9));
  ZorpVector<uint32> ints;
  back->GetIntValues(ints);
  EXPECT_EQ(std::vector<uint32>(ints.begin(), ints.end()), (std::vector<uint32>{150, 300}));
  EXPECT_EQ(Reals(back), (std::vector<double>{0.10000000149011612, 72.25}));
  EXPECT_EQ(back->GetMinRealValue(), 0.10000000149011612);
  EXPECT_EQ(back->GetMaxRealValue(), 72.25);
  EXPECT_EQ(back->GetSubpart(), ClassID(80400));
  EXPECT_EQ(back->GetDetail(), detail);
  EXPECT_TRUE(back->GetDetail().IsTranslatable());
  EXPECT_EQ(back->GetObjectNode(), 12u);
}

TEST_F(PreflightResultRecordTest, LyingIdentifierSizeIsNotRebuilt) {
  // An identifier size far beyond the data is read in slices until the data runs out: the
  // identifier stays as it was and the stream is failed.
  const std::vector<uint8> bytes = {0x72, 0x72, 0x72, 0x70, 0x6a, 0x62, 0x6f, 0x70,
                                    0xFF, 0xFF, 0xFF, 0x7F, 0x06, 0x3A, 0x01, 0x00};
  auto r = NewRecord();
  r->SetObjectID(Item(5));
  PreflightXferStream_MemoryRead rd(bytes.data(), uint32(bytes.size()));
  r->Read(rd);
  EXPECT_TRUE(rd.HasFailed());
  EXPECT_EQ(r->GetObjectID(), Item(5));
}

}  // namespace
