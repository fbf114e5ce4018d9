// WideString: conversions, order and the stream form.
#include "host/WideString.h"

#include <gtest/gtest.h>

#include "BaseTestSupport.h"

namespace {

TEST(WideStringTest, ConvertsAndOrdersByUnits) {
  // UTF-8 in and out; == and <=> compare the units.
  WideString w("TRVO_BleedSlug \xC3\xA9");
  EXPECT_EQ(w.Units(), u"TRVO_BleedSlug \u00E9");
  EXPECT_EQ(w.GetUTF8String(), "TRVO_BleedSlug \xC3\xA9");
  EXPECT_EQ(w.CharCount(), 16);
  EXPECT_TRUE(WideString("OTPage") == WideString(u"OTPage"));
  EXPECT_TRUE(WideString("OTBook") < WideString("OTPage"));
  EXPECT_TRUE(WideString("OT") < WideString("OTPage"));
}

TEST(WideStringTest, ReadWriteIsCountThenUnits) {
  // Count (32 bits) then the units little-endian; texts of every kind round-trip.
  WideString ab("AB");
  EXPECT_EQ(basetest::Written([&](IQRStream* s) { ab.ReadWrite(s); }),
            (std::vector<uint8>{0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00}));
  for (const std::u16string& text : {std::u16string(), std::u16string(u"x"), std::u16string(u"\U0001F600 \uFFFF")}) {
    WideString in(text);
    WideString out("old");
    EXPECT_EQ(basetest::RoundTrip(in, out), "");
    EXPECT_EQ(out.Units(), text);
  }
}

TEST(WideStringTest, ShortReadKeepsTheOldText) {
  // A count larger than the bytes left fails the stream and leaves the string as it was.
  MemoryReadStream in(std::vector<uint8>{0x05, 0x00, 0x00, 0x00, 0x41, 0x00});
  WideString w("old");
  w.ReadWrite(&in);
  EXPECT_FALSE(in.IsOk());
  EXPECT_NE(in.GetFailureMessage().find("WideString units"), std::string::npos) << in.GetFailureMessage();
  EXPECT_EQ(w.GetUTF8String(), "old");
}

}  // namespace
