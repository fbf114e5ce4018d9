// Tests of the engine's transfer stream: byte layouts, hash, growth, counting and bounds of reading.
#include "engine/PreflightXferStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/QRString.h"
#include "host/WideString.h"

namespace {

using Writer = PreflightXferStream_MemoryWrite;
using Reader = PreflightXferStream_MemoryRead;

std::vector<uint8> BytesOf(const Writer& w) { return std::vector<uint8>(w.GetBuffer(), w.GetBuffer() + w.GetSize()); }

TEST(PreflightXferStreamTest, HashOfAbcIs1479666) {
  // The running hash h = h * 123 + b gives 1479666 for the three bytes "abc" and 0 for nothing.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  EXPECT_EQ(w.GetHash(), 0u);
  w.WriteBytes("abc", 3);
  EXPECT_EQ(w.GetSize(), 3u);
  EXPECT_EQ(w.GetHash(), 1479666u);
}

TEST(PreflightXferStreamTest, HashWrapsAt32Bits) {
  // Long inputs wrap in 32-bit arithmetic: eight 0xFF bytes hash to 255 x (123^7 + ... + 1) mod 2^32.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  const uint8 ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  w.WriteBytes(ff, 8);
  EXPECT_EQ(w.GetHash(), 0x94D36C50u);
}

TEST(PreflightXferStreamTest, OwnedBufferGrowsBySizePlus1024PlusCapacity) {
  // Writing 3 x 1024 bytes one at a time grows an owning stream from 1024 to 2049, then to 3074.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  EXPECT_EQ(w.GetCapacity(), 1024u);
  std::vector<uint32> capacities;
  for (int i = 0; i < 3 * 1024; ++i) {
    const uint8 b = uint8(i);
    w.WriteBytes(&b, 1);
    if (capacities.empty() || capacities.back() != w.GetCapacity()) capacities.push_back(w.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32>{1024, 2049, 3074}));
  ASSERT_EQ(w.GetSize(), 3072u);
  EXPECT_EQ(w.GetBuffer()[0], 0);
  EXPECT_EQ(w.GetBuffer()[1023], 0xFF);
  EXPECT_EQ(w.GetBuffer()[3071], 0xFF);
  EXPECT_FALSE(w.HasFailed());
}

TEST(PreflightXferStreamTest, OneLargeWriteGrowsPastIt) {
  // A write larger than a growth step still fits: the new capacity is the write + 1024 + the old one.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  std::vector<uint8> big(5000, 7);
  w.WriteBytes(big.data(), uint32(big.size()));
  EXPECT_EQ(w.GetCapacity(), 5000u + 1024u + 1024u);
  EXPECT_EQ(BytesOf(w), big);
}

TEST(PreflightXferStreamTest, ValueLayouts) {
  // u32, float-rounded double, QRString and WideString have their exact little-endian layouts.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  w.WriteInt32(0x70727274u);
  const double tenth = 0.1;
  w.WriteDouble(tenth);
  QRString key("kKey", QRString::TranslateDuringCall::kNo);
  w.WriteQRString(key);
  w.WriteWideString(WideString("ab"));
  const std::vector<uint8> expected = {
      0x74, 0x72, 0x72, 0x70,                          // 'prrt'
      0x00, 0x00, 0x00, 0xA0, 0x99, 0x99, 0xB9, 0x3F,  // 0.1 rounded to a float, as a double
      0x04, 0x00, 0x00, 0x00, 'k', 0, 'K', 0, 'e', 0, 'y', 0,
      0x01, 0x00, 0x00, 0x00,  // translatable
      0x00, 0x00, 0x00, 0x00,  // not translated
      0x02, 0x00, 0x00, 0x00, 'a', 0, 'b', 0};
  EXPECT_EQ(BytesOf(w), expected);
}

TEST(PreflightXferStreamTest, DoubleReadsBackAsNearestFloat) {
  // 0.1 is stored as its nearest float and reads back as 0.10000000149011612.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  double v = 0.1;
  w.XferDouble(v);
  Reader r(w.GetBuffer(), w.GetSize());
  double back = 0;
  r.XferDouble(back);
  EXPECT_EQ(back, 0.10000000149011612);
}

TEST(PreflightXferStreamTest, StringsRoundTripWithFlags) {
  // A QRString keeps its units and both flags; a WideString its units; a tag is skipped on reading.
  QRString translated(u"Seite");
  translated.SetTranslatable(true);
  translated.SetTranslated(true);
  QRString plain(u"x");
  WideString rule("TRVO_BleedSlug");

  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  w.XferInt32Value(0x70767268u);
  w.XferQRString(translated);
  w.XferQRString(plain);
  w.XferWideString(rule);
  w.XferInt32Value(0);

  Reader r(w.GetBuffer(), w.GetSize());
  QRString a("old", QRString::TranslateDuringCall::kNo);
  QRString b("older", QRString::TranslateDuringCall::kNo);
  b.SetTranslated(true);
  WideString c;
  r.XferInt32Value(0);
  r.XferQRString(a);
  r.XferQRString(b);
  r.XferWideString(c);
  r.XferInt32Value(0);
  EXPECT_FALSE(r.HasFailed()) << r.GetFailureMessage();
  EXPECT_EQ(r.GetPosition(), w.GetSize());
  EXPECT_EQ(a.Units(), u"Seite");
  EXPECT_TRUE(a.IsTranslatable());
  EXPECT_TRUE(a.HasTranslated());
  EXPECT_EQ(b.Units(), u"x");
  EXPECT_FALSE(b.IsTranslatable());
  EXPECT_FALSE(b.HasTranslated());
  EXPECT_EQ(c, rule);
}

TEST(PreflightXferStreamTest, CountOnlyMeasuresWithoutStoring) {
  // A counting stream advances its size by what would be written and stores nothing.
  Writer w(Writer::kCountOnly, nullptr, 0);
  w.WriteInt32(5);
  w.WriteQRString(QRString(u"abc"));
  w.WriteBytes(nullptr, 10);
  EXPECT_EQ(w.GetSize(), 4u + 4u + 6u + 8u + 10u);
  EXPECT_EQ(w.GetBuffer(), nullptr);
  EXPECT_EQ(w.GetHash(), 0u);
  EXPECT_FALSE(w.HasFailed());
}

TEST(PreflightXferStreamTest, CallerBufferStopsWhenFull) {
  // A stream over a caller's buffer never grows it: a write that does not fit writes nothing, the
  // stream fails, and later writes that would fit do nothing either.
  uint8 buffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  Writer w(0, buffer, sizeof buffer);
  w.WriteInt32(0x01020304u);
  w.WriteInt32(0x05060708u);
  EXPECT_EQ(w.GetSize(), 4u);
  EXPECT_TRUE(w.HasFailed());
  EXPECT_NE(w.GetFailureMessage().find("full"), std::string::npos);
  const uint8 one = 9;
  w.WriteBytes(&one, 1);
  EXPECT_EQ(w.GetSize(), 4u);
  EXPECT_EQ(std::vector<uint8>(buffer, buffer + 6), (std::vector<uint8>{4, 3, 2, 1, 0xEE, 0xEE}));
}

TEST(PreflightXferStreamTest, NilBytesWriteZeros) {
  // WriteBytes with no data writes that many zero bytes.
  Writer w(Writer::kOwnsBuffer, nullptr, 0);
  w.WriteBytes("\x01", 1);
  w.WriteBytes(nullptr, 3);
  EXPECT_EQ(BytesOf(w), (std::vector<uint8>{1, 0, 0, 0}));
}

TEST(PreflightXferStreamTest, ReaderLeavesShortValuesUnchanged) {
  // Fewer than four bytes leave a u32 unchanged with the position at 0; fewer than eight a double.
  const uint8 three[3] = {1, 2, 3};
  Reader r(three, 3);
  uint32 v = 77;
  r.XferInt32(v);
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(r.GetPosition(), 0u);
  EXPECT_TRUE(r.HasFailed());
  EXPECT_NE(r.GetFailureMessage().find("offset 0"), std::string::npos);
  double d = 1.5;
  r.XferDouble(d);
  EXPECT_EQ(d, 1.5);
}

TEST(PreflightXferStreamTest, ReaderStopsAfterFirstFailure) {
  // Once a read does not fit, later reads do nothing, even those that would fit.
  const uint8 data[6] = {1, 0, 0, 0, 2, 0};
  Reader r(data, 6);
  uint32 a = 0;
  double d = 9;
  uint8 two[2] = {0, 0};
  r.XferInt32(a);
  r.XferDouble(d);
  r.XferBytes(two, 2);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(d, 9.0);
  EXPECT_EQ(two[0], 0);
  EXPECT_EQ(r.GetPosition(), 4u);
}

TEST(PreflightXferStreamTest, StringEndingAtTheEndIsNotRead) {
  // A string whose units end exactly at the end of the data is not read: strings are always followed
  // by more data in the engine's formats.
  const uint8 wide[8] = {2, 0, 0, 0, 'o', 0, 'k', 0};
  Reader r(wide, 8);
  WideString w("before");
  r.XferWideString(w);
  EXPECT_EQ(w, WideString("before"));
  EXPECT_TRUE(r.HasFailed());

  const uint8 withMore[9] = {2, 0, 0, 0, 'o', 0, 'k', 0, 0};
  Reader r2(withMore, 9);
  r2.XferWideString(w);
  EXPECT_EQ(w, WideString("ok"));
  EXPECT_EQ(r2.GetPosition(), 8u);
}

TEST(PreflightXferStreamTest, QRStringNeedsItsFlags) {
  // A QRString whose flags are cut off is not read at all: no half-read string.
  const uint8 data[12] = {1, 0, 0, 0, 'z', 0, 1, 0, 0, 0, 0, 0};
  Reader r(data, sizeof data);
  QRString s(u"keep");
  r.XferQRString(s);
  EXPECT_EQ(s.Units(), u"keep");
  EXPECT_TRUE(r.HasFailed());
}

TEST(PreflightXferStreamTest, HugeCountsDoNotWrapTheBoundsCheck) {
  // Counts whose byte sizes wrap in 32 bits (2 x 0x80000000 = 0, 4 + 0xFFFFFFFE = 2) are refused
  // instead of reading far past the data.
  struct Case {
    const char* what;
    uint32 count;
  };
  const Case cases[] = {{"2 x count wraps to 0", 0x80000000u}, {"2 x count wraps to -2", 0xFFFFFFFFu},
                        {"units reach the end", 4}};
  for (const Case& c : cases) {
    uint8 data[12] = {};
    std::memcpy(data, &c.count, 4);
    data[4] = 'a';
    {
      Reader r(data, sizeof data);
      WideString w("same");
      r.XferWideString(w);
      EXPECT_EQ(w, WideString("same")) << c.what;
      EXPECT_TRUE(r.HasFailed()) << c.what;
    }
    {
      Reader r(data, sizeof data);
      QRString q(u"same");
      r.XferQRString(q);
      EXPECT_EQ(q.Units(), u"same") << c.what;
      EXPECT_TRUE(r.HasFailed()) << c.what;
    }
  }
  const uint8 eight[8] = {};
  Reader r(eight, 8);
  uint32 first = 1;
  r.XferInt32(first);
  r.XferBytes(nullptr, 0xFFFFFFFEu);
  EXPECT_TRUE(r.HasFailed());
  EXPECT_EQ(r.GetPosition(), 4u);
}

TEST(PreflightXferStreamTest, DirectionAndWriteOpsOfTheReader) {
  // The reader says it reads and ignores the write operations; the writer says it writes.
  const uint8 data[4] = {1, 2, 3, 4};
  Reader r(data, 4);
  Writer w(Writer::kCountOnly, nullptr, 0);
  EXPECT_TRUE(r.IsReading());
  EXPECT_FALSE(r.IsWriting());
  EXPECT_TRUE(w.IsWriting());
  EXPECT_FALSE(w.IsReading());
  const uint32 v = 5;
  r.WriteInt32(v);
  r.WriteBytes(data, 4);
  EXPECT_EQ(r.GetPosition(), 0u);
  uint8 out[4] = {};
  r.XferBytes(out, 4);
  EXPECT_EQ(out[3], 4);
}

}  // namespace
