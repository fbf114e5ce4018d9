// Tests of the preflight object identifier: its fields, order, hash word, serialized and stream forms.
#include "host/PreflightObjectID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "host/MemoryStream.h"

namespace {

PreflightObjectID UIDObject(uint32 type, uint32 document, uint32 uid) {
  return PreflightObjectID(ClassID(type), document, 4, &uid);
}

std::vector<uint8> Serialized(const PreflightObjectID& id) {
  std::vector<uint8> out(id.GetSerializedSize());
  EXPECT_EQ(id.SerializeTo(out.data(), uint32(out.size())), out.size());
  return out;
}

TEST(PreflightObjectIDTest, DefaultIsNilWithNoBlock) {
  // A default identifier names nothing: no type, no document, an empty block and hash word 0.
  PreflightObjectID id;
  EXPECT_TRUE(id.IsNil());
  EXPECT_EQ(id.GetClassID(), kInvalidClass);
  EXPECT_EQ(id.GetDocumentID(), 0u);
  EXPECT_EQ(id.GetInstanceDataSize(), 0u);
  EXPECT_EQ(id.GetInstanceData(), nullptr);
  EXPECT_EQ(id.GetHashWord(), 0u);
  EXPECT_EQ(id, PreflightObjectID(kInvalidClass, 0, 0, nullptr));
}

TEST(PreflightObjectIDTest, ConstructorCopiesTheBlock) {
  // The constructor keeps its own copy of the bytes; changing the source afterwards changes nothing.
  uint8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PreflightObjectID id(ClassID(80411), 3, sizeof bytes, bytes);
  bytes[0] = 99;
  EXPECT_FALSE(id.IsNil());
  EXPECT_EQ(id.GetClassID(), ClassID(80411));
  EXPECT_EQ(id.GetDocumentID(), 3u);
  ASSERT_EQ(id.GetInstanceDataSize(), 8u);
  EXPECT_EQ(id.GetInstanceData()[0], 1);
  EXPECT_EQ(id.GetInstanceData()[7], 8);
}

TEST(PreflightObjectIDTest, SetInstanceDataReplacesBlockAndHash) {
  // A new block replaces the old one and the hash word follows it; nil bytes give zero bytes.
  PreflightObjectID a = UIDObject(80390, 1, 7);
  PreflightObjectID b = UIDObject(80390, 1, 7);
  const uint32 before = a.GetHashWord();
  ASSERT_TRUE(a.SetInstanceData(6, nullptr));
  EXPECT_EQ(a.GetInstanceDataSize(), 6u);
  EXPECT_EQ(std::memcmp(a.GetInstanceData(), "\0\0\0\0\0\0", 6), 0);
  EXPECT_NE(a, b);
  EXPECT_NE(a.GetHashWord(), before);
  uint32 uid = 7;
  ASSERT_TRUE(a.SetInstanceData(4, &uid));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.GetHashWord(), before);
}

TEST(PreflightObjectIDTest, LargeBlocksCopyMoveAndSelfAssign) {
  // Blocks beyond the inline room copy and move like small ones; a moved-from identifier is nil; a
  // block set from the identifier's own bytes survives.
  std::vector<uint8> bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8(i);
  const PreflightObjectID big(ClassID(80411), 2, 100, bytes.data());
  PreflightObjectID copy = big;
  EXPECT_EQ(copy, big);
  PreflightObjectID moved = std::move(copy);
  EXPECT_EQ(moved, big);
  EXPECT_TRUE(copy.IsNil());  // NOLINT: checking the moved-from state on purpose
  EXPECT_EQ(copy.GetInstanceDataSize(), 0u);
  PreflightObjectID small = UIDObject(80390, 1, 7);
  small = big;
  EXPECT_EQ(small, big);
  small = UIDObject(80390, 1, 7);
  EXPECT_EQ(small, UIDObject(80390, 1, 7));
  PreflightObjectID self = big;
  ASSERT_TRUE(self.SetInstanceData(60, self.GetInstanceData() + 40));
  EXPECT_EQ(self.GetInstanceData()[0], 40);
  EXPECT_EQ(self.GetInstanceData()[59], 99);
  ASSERT_TRUE(self.SetInstanceData(8, self.GetInstanceData() + 2));
  EXPECT_EQ(self.GetInstanceData()[0], 42);
  EXPECT_EQ(self.GetInstanceData()[7], 49);
}

TEST(PreflightObjectIDTest, OversizedBlockIsRefused) {
  // Blocks above the limit are refused: the constructor gives nil, the setter keeps the old block.
  std::vector<uint8> big(PreflightObjectID::kMaxInstanceDataSize + 1, 0xAB);
  EXPECT_TRUE(PreflightObjectID(ClassID(80390), 1, uint32(big.size()), big.data()).IsNil());
  PreflightObjectID id = UIDObject(80390, 1, 7);
  EXPECT_FALSE(id.SetInstanceData(uint32(big.size()), big.data()));
  EXPECT_EQ(id, UIDObject(80390, 1, 7));
}

TEST(PreflightObjectIDTest, SerializedFormIsClassDocumentSizeBlock) {
  // A UID-kind identifier serializes as class, document, block size and the UID, little-endian.
  const std::vector<uint8> expected = {0x02, 0x3A, 0x01, 0x00,  // 80386
                                       0x01, 0x00, 0x00, 0x00,  // document 1
                                       0x04, 0x00, 0x00, 0x00,  // 4 bytes of instance data
                                       0x07, 0x01, 0x00, 0x00};  // UID 263
  PreflightObjectID id = UIDObject(80386, 1, 263);
  EXPECT_EQ(id.GetSerializedSize(), 16u);
  EXPECT_EQ(Serialized(id), expected);

  PreflightObjectID back;
  ASSERT_EQ(back.SerializeFrom(uint32(expected.size()), expected.data()), kSuccess);
  EXPECT_EQ(back, id);
  EXPECT_EQ(back.GetHashWord(), id.GetHashWord());
}

TEST(PreflightObjectIDTest, SerializeToRefusesSmallBuffer) {
  // A buffer one byte short receives nothing.
  PreflightObjectID id = UIDObject(80386, 1, 263);
  std::vector<uint8> out(15, 0xEE);
  EXPECT_EQ(id.SerializeTo(out.data(), 15), 0u);
  EXPECT_EQ(out, std::vector<uint8>(15, 0xEE));
}

TEST(PreflightObjectIDTest, SerializeFromRefusesBadBlocks) {
  // Cut-short, overlong and inconsistent forms are refused and leave the identifier as it was.
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", {0x02, 0x3A, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00}},
      {"block shorter than its size", {0x02, 0x3A, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 7, 0}},
      {"bytes after the block", {0x02, 0x3A, 0x01, 0x00, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 7, 8}},
      {"size word wraps", {0x02, 0x3A, 0x01, 0x00, 0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 8}},
  };
  for (const Case& c : cases) {
    PreflightObjectID id = UIDObject(80388, 2, 9);
    EXPECT_EQ(id.SerializeFrom(uint32(c.bytes.size()), c.bytes.empty() ? nullptr : c.bytes.data()),
              kCorruptDataError)
        << c.what;
    EXPECT_EQ(id, UIDObject(80388, 2, 9)) << c.what;
  }
}

TEST(PreflightObjectIDTest, OrdersByTypeDocumentSizeThenBytes) {
  // As map keys, identifiers sort by type, then document, then block size, then block bytes.
  const uint8 low[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const uint8 high[8] = {2, 0, 0, 0, 0, 0, 0, 0};
  std::map<PreflightObjectID, int> m;
  m[PreflightObjectID(ClassID(80411), 1, 8, high)] = 6;
  m[UIDObject(80390, 2, 1)] = 3;
  m[PreflightObjectID(ClassID(80411), 1, 8, low)] = 5;
  m[UIDObject(80386, 1, 9)] = 1;
  m[UIDObject(80390, 1, 500)] = 2;
  m[PreflightObjectID(ClassID(80390), 2, 8, low)] = 4;
  m[PreflightObjectID()] = 0;
  std::vector<int> order;
  for (const auto& [id, n] : m) order.push_back(n);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_LT(UIDObject(80390, 1, 1), UIDObject(80390, 1, 2));
  EXPECT_FALSE(UIDObject(80390, 1, 2) < UIDObject(80390, 1, 2));
}

TEST(PreflightObjectIDTest, HashWordFollowsEquality) {
  // Equal identifiers have equal hash words; a change of type, document or block changes the word.
  const PreflightObjectID a = UIDObject(80390, 1, 7);
  EXPECT_EQ(a.GetHashWord(), UIDObject(80390, 1, 7).GetHashWord());
  EXPECT_NE(a.GetHashWord(), UIDObject(80391, 1, 7).GetHashWord());
  EXPECT_NE(a.GetHashWord(), UIDObject(80390, 2, 7).GetHashWord());
  EXPECT_NE(a.GetHashWord(), UIDObject(80390, 1, 8).GetHashWord());
  PreflightObjectID copy = a;
  EXPECT_EQ(copy.GetHashWord(), a.GetHashWord());
  EXPECT_EQ(std::hash<PreflightObjectID>{}(copy), a.GetHashWord());
}

TEST(PreflightObjectIDTest, StreamFormRoundTrips) {
  // The host stream form is the tag 'pobj', the serialized size and the serialized bytes.
  const uint8 block[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
  const PreflightObjectID id(ClassID(80425), 4, 8, block);
  MemoryWriteStream w;
  PreflightObjectID(id).ReadWrite(&w);
  const std::vector<uint8> expected = {0x6a, 0x62, 0x6f, 0x70,  // 'pobj'
                                       0x14, 0x00, 0x00, 0x00,  // 20 bytes follow
                                       0x29, 0x3A, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                                       0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
  ASSERT_TRUE(w.IsOk());
  EXPECT_EQ(w.GetBytes(), expected);

  MemoryReadStream r(expected);
  PreflightObjectID back;
  back.ReadWrite(&r);
  EXPECT_TRUE(r.IsOk()) << r.GetFailureMessage();
  EXPECT_EQ(back, id);
}

TEST(PreflightObjectIDTest, StreamReadRefusesBadInput) {
  // A wrong tag, an impossible size or an inconsistent block marks the stream corrupt with a message
  // and leaves the identifier unchanged.
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
  };
  const Case cases[] = {
      {"wrong tag", {0x6a, 0x62, 0x6f, 0x71, 0x10, 0, 0, 0}},
      {"size beyond the data", {0x6a, 0x62, 0x6f, 0x70, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
      {"size below the header", {0x6a, 0x62, 0x6f, 0x70, 0x04, 0, 0, 0, 1, 2, 3, 4}},
      {"block size disagrees", {0x6a, 0x62, 0x6f, 0x70, 0x0C, 0, 0, 0, 0x02, 0x3A, 0x01, 0, 1, 0, 0, 0, 4, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MemoryReadStream r(c.bytes);
    PreflightObjectID id = UIDObject(80388, 2, 9);
    id.ReadWrite(&r);
    EXPECT_EQ(r.GetState(), StreamState::kCorrupt) << c.what;
    EXPECT_NE(r.GetFailureMessage().find("preflight object identifier"), std::string::npos) << c.what;
    EXPECT_EQ(id, UIDObject(80388, 2, 9)) << c.what;
  }
}

}  // namespace
