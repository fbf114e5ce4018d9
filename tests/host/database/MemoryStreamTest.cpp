// The memory streams: the byte layout of every value kind, reading past the end, counts, UID maps.
#include "host/MemoryStream.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/InterfacePtr.h"

namespace {

// One value kind: how it is written and read, and the exact bytes it takes.
struct ValueCase {
  const char* kind;  // as failure messages name it
  std::vector<uint8> bytes;
  std::function<void(IQRStream&)> write;
  // Reads into a target that starts as a sentinel; answers whether it now holds the written value,
  // and through `untouched` whether it still holds the sentinel.
  std::function<bool(IQRStream&, bool& untouched)> read;
};

template <class T, class Xfer>
ValueCase Make(const char* kind, T value, T sentinel, Xfer xfer, std::vector<uint8> bytes) {
  return {kind, std::move(bytes), [=](IQRStream& s) { T v = value; xfer(s, v); },
          [=](IQRStream& s, bool& untouched) {
            T v = sentinel;
            xfer(s, v);
            untouched = v == sentinel;
            return v == value;
          }};
}

std::vector<ValueCase> Cases() {
  return {
      Make<uint8>("byte", 0xAB, 0x11, [](IQRStream& s, uint8& v) { s.XferByte(v); }, {0xAB}),
      Make<bool>("bool", true, false, [](IQRStream& s, bool& v) { s.XferBool(v); }, {0x01}),
      Make<bool16>("bool16", kTrue, 7, [](IQRStream& s, bool16& v) { s.XferBool16(v); }, {0x01, 0x00}),
      Make<int16>("int16", -2, 99, [](IQRStream& s, int16& v) { s.XferInt16(v); }, {0xFE, 0xFF}),
      Make<int32>("int32", 0x12345678, -9, [](IQRStream& s, int32& v) { s.XferInt32(v); },
                  {0x78, 0x56, 0x34, 0x12}),
      Make<uint32>("uint32", 0xFFFFFFFEu, 5u, [](IQRStream& s, uint32& v) { s.XferInt32(v); },
                   {0xFE, 0xFF, 0xFF, 0xFF}),
      Make<int64>("int64", 0x0102030405060708, -1, [](IQRStream& s, int64& v) { s.XferInt64(v); },
                  {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
      Make<double>("real", 1.0, -3.25, [](IQRStream& s, double& v) { s.XferReal(v); },
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}),
      Make<UID>("UID", UID(7), UID(99), [](IQRStream& s, UID& v) { s.XferReference(v); }, {0x07, 0x00, 0x00, 0x00}),
      Make<std::array<char, 3>>("raw data", {'a', 'b', 'c'}, {'x', 'x', 'x'},
                                [](IQRStream& s, std::array<char, 3>& v) { s.XferBytes(v.data(), v.size()); },
                                {0x61, 0x62, 0x63}),
  };
}

TEST(MemoryStreamTest, EveryValueKindHasItsLittleEndianLayoutAndReadsBack) {
  // Each kind writes exactly its bytes, and reading them gives the value back with nothing left.
  for (const ValueCase& c : Cases()) {
    SCOPED_TRACE(c.kind);
    MemoryWriteStream w;
    EXPECT_TRUE(w.IsWriting());
    c.write(w);
    EXPECT_EQ(w.GetBytes(), c.bytes);
    EXPECT_EQ(w.GetPosition(), c.bytes.size());

    MemoryReadStream r(c.bytes);
    EXPECT_TRUE(r.IsReading());
    bool untouched = false;
    EXPECT_TRUE(c.read(r, untouched));
    EXPECT_TRUE(r.IsOk()) << r.GetFailureMessage();
    EXPECT_EQ(r.GetRemaining(), 0u);
    EXPECT_EQ(r.GetFailureMessage(), "");
  }
}

TEST(MemoryStreamTest, ReadingPastTheEndNamesTheOffsetAndLeavesTheValue) {
  // Cut after a one-byte prefix at every length short of the value: the read fails at offset 1 with
  // what was expected and what was left, and the target keeps its old value.
  for (const ValueCase& c : Cases()) {
    for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(c.kind) + " cut at " + std::to_string(cut));
      std::vector<uint8> bytes{0x55};
      bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.begin() + long(cut));
      MemoryReadStream r(bytes);
      uint8 prefix = 0;
      r.XferByte(prefix);
      EXPECT_EQ(prefix, 0x55);
      bool untouched = false;
      EXPECT_FALSE(c.read(r, untouched));
      EXPECT_TRUE(untouched);
      EXPECT_EQ(r.GetState(), StreamState::kEndOfStream);
      const size_t n = c.bytes.size();
      EXPECT_EQ(r.GetFailureMessage(), "offset 1: expected " + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                                           " of " + c.kind + ", " + std::to_string(cut) + " left");
      EXPECT_EQ(r.GetPosition(), 1u);
    }
  }
}

TEST(MemoryStreamTest, TransfersAfterAFailureDoNothingAndTheFirstMessageStays) {
  // After an end-of-stream, even values that would fit are not read, and a write stream stops too.
  const std::vector<uint8> bytes{0x01, 0x02, 0x03};
  MemoryReadStream r(bytes);
  int32 big = 5;
  r.XferInt32(big);
  uint8 small = 9;
  r.XferByte(small);
  EXPECT_EQ(big, 5);
  EXPECT_EQ(small, 9);
  EXPECT_EQ(r.GetFailureMessage(), "offset 0: expected 4 bytes of int32, 3 left");
  r.SetFailure(StreamState::kCorrupt, "something else");
  EXPECT_EQ(r.GetState(), StreamState::kEndOfStream);
  EXPECT_EQ(r.GetFailureMessage(), "offset 0: expected 4 bytes of int32, 3 left");

  MemoryWriteStream w;
  int32 v = 1;
  w.XferInt32(v);
  w.SetFailure(StreamState::kCorrupt, "bad value");
  w.XferInt32(v);
  EXPECT_EQ(w.GetBytes().size(), 4u);
  EXPECT_EQ(w.GetFailureMessage(), "offset 4: bad value");
}

TEST(MemoryStreamTest, CountsAreCheckedAgainstWhatIsLeft) {
  // A count that is negative or larger than the bytes left is refused before anyone allocates for it.
  struct Case {
    std::vector<uint8> bytes;
    size_t elementSize;
    bool accepted;
    const char* message;
  };
  const Case cases[] = {
      {{0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 4, false,
       "offset 4: count 2 of items needs 8 bytes, 4 left"},
      {{0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 2, true, ""},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 1, false, "offset 4: negative count -1 of items"},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 1 << 20, false, "offset 4: count 2147483647 of items needs 2251799812636672 bytes, 0 left"},
      {{0x00, 0x00}, 1, false, "offset 0: expected 4 bytes of int32, 2 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    MemoryReadStream r(c.bytes);
    int32 count = -7;
    EXPECT_EQ(r.XferCount(count, c.elementSize, "items"), c.accepted);
    EXPECT_EQ(count, c.accepted ? 2 : -7);
    EXPECT_EQ(r.GetFailureMessage(), c.message);
  }
}

TEST(MemoryStreamTest, NilBytesSkipOnReadingAndWriteZeros) {
  // XferBytes with no buffer skips on reading and writes zero bytes on writing.
  MemoryWriteStream w;
  w.XferBytes(nullptr, 3);
  EXPECT_EQ(w.GetBytes(), (std::vector<uint8>{0, 0, 0}));
  MemoryReadStream r(std::vector<uint8>{1, 2, 3, 4});
  r.XferBytes(nullptr, 3);
  uint8 last = 0;
  r.XferByte(last);
  EXPECT_EQ(last, 4);
}

TEST(MemoryStreamTest, ReferencesReadThroughTheUIDMap) {
  // A mapped UID reads as its new number; an unmapped one keeps its number or reads as invalid, as
  // the map says; 0 stays 0; writing never maps.
  UIDRemap remap;
  remap.map = {{UID(5), UID(50)}};
  const std::vector<uint8> bytes{5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    UIDRemap::Unmapped unmapped;
    std::vector<UID> expected;
  };
  for (const Case& c : {Case{UIDRemap::Unmapped::kKeep, {UID(50), UID(6), kInvalidUID}},
                        Case{UIDRemap::Unmapped::kInvalid, {UID(50), kInvalidUID, kInvalidUID}}}) {
    remap.unmapped = c.unmapped;
    MemoryReadStream r(bytes);
    r.SetUIDRemap(&remap);
    std::vector<UID> read(3, UID(1));
    for (UID& u : read) r.XferReference(u);
    EXPECT_EQ(read, c.expected);
  }
  MemoryWriteStream w;
  w.SetUIDRemap(&remap);
  UID five(5);
  w.XferReference(five);
  EXPECT_EQ(w.GetBytes(), (std::vector<uint8>{5, 0, 0, 0}));
}

TEST(MemoryStreamTest, FailureOffsetsCanCountFromAFileOffset) {
  // A stream over part of a file names offsets in the file.
  MemoryReadStream r(std::vector<uint8>{1});
  r.SetMessageOffsetBase(100);
  int16 v = 0;
  r.XferInt16(v);
  EXPECT_EQ(r.GetFailureMessage(), "offset 100: expected 2 bytes of int16, 1 left");
}

TEST(MemoryStreamTest, AStreamIsReferenceCountedAndAnswersItsInterface) {
  // A heap stream goes with its last reference; QueryInterface answers the stream interface only.
  // Adopted as an IQRStream*: InterfacePtr given a pointer of another type queries it instead.
  InterfacePtr<IQRStream> s(static_cast<IQRStream*>(new MemoryWriteStream));
  InterfacePtr<IQRStream> again(static_cast<IQRStream*>(s->QueryInterface(kQRStreamIID)));
  EXPECT_EQ(again.get(), s.get());
  EXPECT_EQ(s->QueryInterface(IID{12345}), nullptr);
  EXPECT_EQ(s->Flush(), kSuccess);
  EXPECT_EQ(s->Close(), kSuccess);
}

}  // namespace
