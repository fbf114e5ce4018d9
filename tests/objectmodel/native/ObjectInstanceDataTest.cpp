// Tests of the instance-data layouts: the bytes of each kind, readers that refuse other sizes, and
// the round trip through the identifier's stream form.
#include "objectmodel/native/ObjectInstanceData.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/MemoryStream.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using namespace objectinstance;

std::vector<uint8> Block(const PreflightObjectID& id) {
  return std::vector<uint8>(id.GetInstanceData(), id.GetInstanceData() + id.GetInstanceDataSize());
}

PreflightObjectID ThroughStream(const PreflightObjectID& id) {
  MemoryWriteStream w;
  PreflightObjectID(id).ReadWrite(&w);
  MemoryReadStream r(w.GetBytes());
  PreflightObjectID back;
  back.ReadWrite(&r);
  EXPECT_TRUE(r.IsOk()) << r.GetFailureMessage();
  return back;
}

const TextRangeBlock kRange{UID(0x11), UID(0x22), 3, UID(0x44), 0x55, 6, 7};

TEST(ObjectInstanceDataTest, UIDKindForDocumentSpreadAndPageItem) {
  // Documents, spreads and page items carry their UID as one 4-byte word.
  struct Case {
    ClassID type;
    uint32 uid;
  };
  for (const Case& c : {Case{kOTDocument, 1}, Case{kOTSpread, 0x102}, Case{kOTPageItem, 0x01020304}}) {
    const PreflightObjectID id = MakeUIDObjectID(c.type, 2, UID(c.uid));
    EXPECT_EQ(id.GetClassID(), c.type);
    EXPECT_EQ(id.GetDocumentID(), 2u);
    EXPECT_EQ(Block(id), (std::vector<uint8>{uint8(c.uid), uint8(c.uid >> 8), uint8(c.uid >> 16), uint8(c.uid >> 24)}));
    EXPECT_EQ(ReadUID(id), UID(c.uid));
    EXPECT_EQ(ThroughStream(id), id);
  }
}

TEST(ObjectInstanceDataTest, UIDReaderWantsExactlyFourBytes) {
  // A block of any other size reads as kInvalidUID.
  const uint8 eight[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(ReadUID(PreflightObjectID(kOTPageItem, 1, 8, eight)), kInvalidUID);
  EXPECT_EQ(ReadUID(PreflightObjectID(kOTPageItem, 1, 3, eight)), kInvalidUID);
  EXPECT_EQ(ReadUID(PreflightObjectID()), kInvalidUID);
}

TEST(ObjectInstanceDataTest, TextRangeIsSevenWords) {
  // Story, thread owner, thread key, parcel-list holder, parcel key, offset and length, in order.
  const PreflightObjectID id = MakeTextRangeObjectID(kOTTextRange, 1, kRange);
  EXPECT_EQ(Block(id), (std::vector<uint8>{0x11, 0, 0, 0, 0x22, 0, 0, 0, 3, 0, 0, 0, 0x44, 0, 0, 0,
                                           0x55, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0}));
  EXPECT_EQ(ReadTextRange(id), kRange);
  EXPECT_EQ(ThroughStream(id), id);
  EXPECT_FALSE(ReadTextRange(MakeUIDObjectID(kOTTextRange, 1, UID(5))).has_value());
  // A fresh block holds invalid UIDs and zeros.
  EXPECT_EQ(Block(MakeTextRangeObjectID(kOTTextRange, 1, TextRangeBlock{})), std::vector<uint8>(28, 0));
}

TEST(ObjectInstanceDataTest, WaxRunAndAdornmentDifferInWordEightAndType) {
  // A composed run adds its interface-590 value and the adornment class: 36 bytes. The run and its
  // adornment differ only in word 8 and in the type.
  const PreflightObjectID run = MakeWaxRunObjectID(1, WaxRunBlock{kRange, 0x99, kInvalidClass});
  const PreflightObjectID adornment = MakeWaxRunObjectID(1, WaxRunBlock{kRange, 0x99, ClassID(0x13A20)});
  EXPECT_EQ(run.GetClassID(), kOTWaxRun);
  EXPECT_EQ(adornment.GetClassID(), kOTWaxRunAdornment);
  const std::vector<uint8> a = Block(run);
  const std::vector<uint8> b = Block(adornment);
  ASSERT_EQ(a.size(), 36u);
  ASSERT_EQ(b.size(), 36u);
  EXPECT_EQ(std::vector<uint8>(a.begin(), a.begin() + 32), std::vector<uint8>(b.begin(), b.begin() + 32));
  EXPECT_EQ(std::vector<uint8>(a.begin() + 28, a.begin() + 32), (std::vector<uint8>{0x99, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8>(a.begin() + 32, a.end()), (std::vector<uint8>{0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8>(b.begin() + 32, b.end()), (std::vector<uint8>{0x20, 0x3A, 0x01, 0x00}));
  EXPECT_EQ(ReadWaxRun(adornment)->adornment, ClassID(0x13A20));
  EXPECT_EQ(ReadWaxRun(run)->range, kRange);
  EXPECT_EQ(ThroughStream(adornment), adornment);
  EXPECT_FALSE(ReadWaxRun(MakeTextRangeObjectID(kOTTextRange, 1, kRange)).has_value());
}

TEST(ObjectInstanceDataTest, TableAreaIsSixWords) {
  // Frame UID, table UID and the grid area (first row, first column, end row, end column); without a
  // frame the type is OTTableArea, with one OTTableFrameArea; negative coordinates keep their bits.
  const TableAreaBlock whole{kInvalidUID, UID(0x30), 1, 2, 3, 4};
  const TableAreaBlock framed{UID(0x31), UID(0x30), 0, 0, 1, 1};
  const PreflightObjectID a = MakeTableAreaObjectID(1, whole);
  const PreflightObjectID b = MakeTableAreaObjectID(1, framed);
  EXPECT_EQ(a.GetClassID(), kOTTableArea);
  EXPECT_EQ(b.GetClassID(), kOTTableFrameArea);
  EXPECT_EQ(Block(a), (std::vector<uint8>{0, 0, 0, 0, 0x30, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(ReadTableArea(b), framed);
  const TableAreaBlock unset{UID(0x31), UID(0x30), -1, -2147483647 - 1, 5, 6};
  const PreflightObjectID cell = MakeTableAreaObjectID(kOTTableFrameCell, 3, unset);
  EXPECT_EQ(cell.GetClassID(), kOTTableFrameCell);
  EXPECT_EQ(ReadTableArea(ThroughStream(cell)), unset);
}

TEST(ObjectInstanceDataTest, ArtworkIsTreeAndNode) {
  // Artwork identifiers carry the tree index and the node index.
  const PreflightObjectID id = MakeArtworkObjectID(kOTArtworkGroup, 2, ArtworkBlock{4, 260});
  EXPECT_EQ(Block(id), (std::vector<uint8>{4, 0, 0, 0, 4, 1, 0, 0}));
  EXPECT_EQ(ReadArtwork(id), (ArtworkBlock{4, 260}));
  EXPECT_FALSE(ReadArtwork(MakeUIDObjectID(kOTArtworkGroup, 2, UID(1))).has_value());
}

}  // namespace
