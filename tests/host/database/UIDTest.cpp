// The UID list and its stream form through the UID-reference transfer.
#include "host/UID.h"

#include <gtest/gtest.h>

#include "host/MemoryStream.h"

namespace {

UIDList ListOf(std::initializer_list<uint32> numbers) {
  UIDList list;
  for (uint32 n : numbers) list.Append(UID(n));
  return list;
}

TEST(UIDListTest, EditingKeepsTheOrderAndIgnoresBadIndexes) {
  // Insert before an index (append past the end), remove in range only, find by position.
  UIDList list = ListOf({1, 2, 3});
  list.Insert(UID(9), 1);
  list.Insert(UID(8), 99);
  list.Insert(UID(7), -1);
  EXPECT_EQ(list, ListOf({1, 9, 2, 3, 8, 7}));
  list.Remove(0);
  list.Remove(42);
  list.Remove(-1);
  EXPECT_EQ(list, ListOf({9, 2, 3, 8, 7}));
  EXPECT_EQ(list.Location(UID(3)), 2);
  EXPECT_EQ(list.Location(UID(5)), -1);
  EXPECT_EQ(list.At(-1), kInvalidUID);
  EXPECT_EQ(list[10], kInvalidUID);
}

TEST(UIDListTest, TheStreamFormIsACountAndTheUIDs) {
  // Written as int32 count then each UID; read back it replaces the list's contents.
  UIDList list = ListOf({5, 258});
  MemoryWriteStream w;
  list.ReadWriteXferObject(&w);
  EXPECT_EQ(w.GetBytes(), (std::vector<uint8>{2, 0, 0, 0, 5, 0, 0, 0, 2, 1, 0, 0}));
  UIDList read = ListOf({77});
  MemoryReadStream r(w.GetBytes());
  read.ReadWriteXferObject(&r);
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(read, list);
}

TEST(UIDListTest, ReadingMapsTheUIDsAndDropsTheOnesThatNameNothing) {
  // Through a map, mapped UIDs change, unmapped ones read as invalid and leave the list.
  UIDRemap remap;
  remap.map = {{UID(5), UID(50)}};
  MemoryReadStream r(std::vector<uint8>{3, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0});
  r.SetUIDRemap(&remap);
  UIDList list;
  list.ReadWriteXferObject(&r);
  EXPECT_EQ(list, ListOf({50}));
}

TEST(UIDListTest, ABadStreamLeavesTheListAsItWas) {
  // A truncated list, and a count larger than the bytes left, change nothing and say why.
  struct Case {
    std::vector<uint8> bytes;
    const char* message;
  };
  const Case cases[] = {
      {{2, 0, 0, 0, 5, 0, 0, 0, 6, 0}, "offset 4: count 2 of UIDs of a UID list needs 8 bytes, 6 left"},
      {{0xFF, 0xFF, 0xFF, 0x0F}, "offset 4: count 268435455 of UIDs of a UID list needs 1073741820 bytes, 0 left"},
      {{1, 0}, "offset 0: expected 4 bytes of int32, 2 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    UIDList list = ListOf({4});
    MemoryReadStream r(c.bytes);
    list.ReadWriteXferObject(&r);
    EXPECT_EQ(list, ListOf({4}));
    EXPECT_EQ(r.GetFailureMessage(), c.message);
  }
}

}  // namespace
