// QRString: flags, translation, numbers, comparison, parameter replacement and the stream form.
#include "host/QRString.h"

#include <gtest/gtest.h>

#include "BaseTestSupport.h"
#include "host/Locale.h"
#include "host/StringTable.h"
#include "host/WideString.h"

namespace {

using TDC = QRString::TranslateDuringCall;

class QRStringTest : public ::testing::Test {
 protected:
  void SetUp() override { StringTable::Clear(); }
  void TearDown() override { StringTable::Clear(); }
};

TEST_F(QRStringTest, NullIsDistinctFromEmptyButEqualByCharacters) {
  // A null string and an empty one differ in IsNull only; appending to null makes text.
  QRString null;
  QRString empty(std::u16string{});
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(null.IsEmpty());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(null == empty);
  null.Append("x");
  EXPECT_FALSE(null.IsNull());
  EXPECT_EQ(null.GetUTF8String(), "x");
  null.clear();
  EXPECT_TRUE(null.IsNull());
}

TEST_F(QRStringTest, ConstructionSetsTheFlags) {
  // A key made without translation is translatable and untranslated; literal text is neither.
  StringTable::AddEntry("kHello", "Hello");
  QRString key("kHello", TDC::kNo);
  EXPECT_TRUE(key.IsTranslatable());
  EXPECT_FALSE(key.HasTranslated());
  EXPECT_EQ(key.GetUTF8String(), "kHello");

  QRString now("kHello", TDC::kYes);
  EXPECT_TRUE(now.IsTranslatable());
  EXPECT_TRUE(now.HasTranslated());
  EXPECT_EQ(now.GetUTF8String(), "Hello");

  QRString literal("kHello");
  EXPECT_FALSE(literal.IsTranslatable());
  literal.Translate();
  EXPECT_EQ(literal.GetUTF8String(), "kHello");
}

TEST_F(QRStringTest, TranslationKeepsTrailingBlanksAndRecordsMisses) {
  // "ID  " (two blanks) and "ID" are different keys; a key without entry stays and is logged once.
  StringTable::AddEntry("ID  ", "Identifier");
  QRString twoBlanks("ID  ", TDC::kYes);
  EXPECT_EQ(twoBlanks.GetUTF8String(), "Identifier");

  QRString bare("ID", TDC::kYes);
  EXPECT_EQ(bare.GetUTF8String(), "ID");
  EXPECT_TRUE(bare.HasTranslated());
  QRString again("ID", TDC::kYes);
  QRString oneBlank("ID ", TDC::kYes);
  EXPECT_EQ(oneBlank.GetUTF8String(), "ID ");
  EXPECT_EQ(StringTable::GetMissedKeys(), (std::vector<std::u16string>{u"ID", u"ID "}));
}

TEST_F(QRStringTest, TranslateRunsOnceAndSkipsTexts) {
  // A translated string is not looked up again, even when its text is itself a key.
  StringTable::AddEntry("kA", "kB");
  StringTable::AddEntry("kB", "final");
  QRString s("kA", TDC::kNo);
  s.Translate();
  s.Translate();
  EXPECT_EQ(s.GetUTF8String(), "kB");

  QRString key;
  key.SetKey("kB", TDC::kYes);
  EXPECT_EQ(key.GetUTF8String(), "final");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(QRStringTest, AsNumberReadsTheLeadingInteger) {
  // The leading integer, or nothing when the text does not start with one (or overflows).
  struct Case {
    const char* text;
    std::optional<int32> expected;
  };
  const Case cases[] = {
      {"12abc", 12},
      {"0", 0},
      {"-7", -7},
      {"+5x", 5},
      {"  42", 42},
      {"2147483647", 2147483647},
      {"-2147483648", int32(-2147483647 - 1)},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"-", std::nullopt},
      {"x12", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRString(c.text).AsNumber(), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(QRString().AsNumber(), std::nullopt);
}

TEST_F(QRStringTest, GetAsDoubleReadsTheWholeText) {
  // Only a text that is entirely a real reads as one.
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"12", 12.0},         {"-1.5", -1.5},         {" 2e3 ", 2000.0},   {"+0.25", 0.25},
      {"12abc", std::nullopt}, {"", std::nullopt},  {"1,5", std::nullopt},
      {"inf", std::nullopt},   {"nan", std::nullopt}, {".", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRString(c.text).GetAsDouble(), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(QRStringTest, AppendNumberWritesIntegersAndReals) {
  // Integers as decimal; reals rounded half away from zero, trailing zeros only on request.
  QRString s("n=");
  s.AppendNumber(int64(-42));
  EXPECT_EQ(s.GetUTF8String(), "n=-42");

  struct Case {
    double value;
    int32 precision;
    bool16 keepZeros;
    const char* expected;
  };
  const Case cases[] = {
      {300.0, 0, kFalse, "300"},   {101.0, 1, kTrue, "101.0"},  {101.0, 1, kFalse, "101"},
      {2.5, 0, kFalse, "3"},       {-2.5, 0, kFalse, "-3"},     {0.125, 2, kFalse, "0.13"},
      {1.005, 3, kFalse, "1.005"}, {15.0, 3, kFalse, "15"},     {45.5, 3, kFalse, "45.5"},
      {-0.0001, 2, kFalse, "0"},   {1234567.891, 2, kTrue, "1234567.89"},
      {0.1, 3, kTrue, "0.100"},    {7.0, -1, kFalse, "7"},
  };
  for (const Case& c : cases) {
    QRString r;
    r.AppendNumber(c.value, c.precision, c.keepZeros);
    EXPECT_EQ(r.GetUTF8String(), c.expected) << c.value << " precision " << c.precision;
    EXPECT_EQ(QRString::AsNumber(c.value, c.precision, c.keepZeros).GetUTF8String(), c.expected);
  }
  EXPECT_EQ(QRString::AsNumber(int64(7)).GetUTF8String(), "7");
  EXPECT_FALSE(QRString::AsNumber(int64(7)).IsTranslatable());
}

TEST_F(QRStringTest, AppendNumberUsesTheLocaleSeparatorOnRequest) {
  // Only with the local-separator flag does the locale's decimal separator replace ".".
  LocaleSettings german;
  german.languageWord = "de_DE";
  german.decimalSeparator = u',';
  ScopedLocale locale(german);
  EXPECT_EQ(QRString::AsNumber(12.5, 1, kFalse, kTrue).GetUTF8String(), "12,5");
  EXPECT_EQ(QRString::AsNumber(12.5, 1, kFalse, kFalse).GetUTF8String(), "12.5");
}

TEST_F(QRStringTest, EqualityAndOrderIgnoreFlags) {
  // Flags never take part in ==, < or the hash.
  QRString key("abc", TDC::kNo);
  QRString literal("abc");
  literal.SetTranslated(true);
  EXPECT_TRUE(key == literal);
  EXPECT_FALSE(key < literal);
  EXPECT_FALSE(literal < key);
  EXPECT_TRUE(QRString("abc") < QRString("abd"));
  EXPECT_TRUE(QRString("ab") < QRString("abc"));
  EXPECT_TRUE(QRString("B") < QRString("a"));
  EXPECT_EQ(std::hash<QRString>{}(key), std::hash<QRString>{}(literal));
}

TEST_F(QRStringTest, CompareWithAndWithoutCase) {
  // Case-insensitive comparison folds Latin, accented and Greek letters alike.
  struct Case {
    const char* a;
    const char* b;
    bool caseSensitive;
    int32 expected;
  };
  const Case cases[] = {
      {"Instructions.txt", "instructions.TXT", false, 0},
      {"Instructions.txt", "instructions.TXT", true, -1},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", false, 0},  // Ete / eTE with accents
      {"\xCE\xA9", "\xCF\x89", false, 0},                    // Greek capital and small omega
      {"abc", "abd", false, -1},
      {"abd", "ABC", false, 1},
      {"ab", "abc", true, -1},
      {"", "", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRString(c.a).Compare(c.caseSensitive, QRString(c.b)), c.expected) << c.a << " / " << c.b;
  }
  EXPECT_EQ(QRString().Compare(true, QRString("")), 0);
}

TEST_F(QRStringTest, ToLowerKeepsFlagsAndOtherUnits) {
  // ToLower changes letters only; digits, punctuation and CJK stay, and so do the flags.
  QRString s("TIFF \xC3\x84 \xD0\x96 1.TXT \xE4\xB8\xAD", TDC::kNo);
  s.ToLower();
  EXPECT_EQ(s.GetUTF8String(), "tiff \xC3\xA4 \xD0\xB6 1.txt \xE4\xB8\xAD");
  EXPECT_TRUE(s.IsTranslatable());
}

TEST_F(QRStringTest, EditingOperations) {
  // Search, cut and insert work on units and clip at the ends.
  QRString s("Instructions.doc.txt");
  EXPECT_EQ(s.IndexOf(u'.'), 12);
  EXPECT_EQ(s.IndexOf(u'.', 13), 16);
  EXPECT_EQ(s.IndexOf(u'#'), -1);
  EXPECT_EQ(s.IndexOf(QRString("doc")), 13);
  s.Remove(s.IndexOf(u'.'));
  EXPECT_EQ(s.GetUTF8String(), "Instructions");
  s.Insert(0, QRString(">"));
  s.Insert(99, QRString("<"));
  EXPECT_EQ(s.GetUTF8String(), ">Instructions<");
  EXPECT_EQ(s.Substring(1, 5).GetUTF8String(), "Instr");
  EXPECT_EQ(s.Substring(10).GetUTF8String(), "ons<");
  EXPECT_EQ(s.GetChar(0), u'>');
  EXPECT_EQ(s.GetChar(100), 0);
}

TEST_F(QRStringTest, AppendKeepsFlagsAndTakesUnits) {
  // Append, AppendW of a unit, of units and of a WideString all extend the text, flags untouched.
  QRString line("kLine", TDC::kNo);
  line.AppendW(TextChar(13));
  line.AppendW(TextChar(10));
  line.AppendW(WideString("w"));
  line.AppendW(std::u16string_view(u"\U0001F600"));
  EXPECT_EQ(line.Units(), u"kLine\r\nw\U0001F600");
  EXPECT_TRUE(line.IsTranslatable());
  EXPECT_EQ(line.CharCount(), 10);
  line.SetXString(u"xyz", 2);
  EXPECT_EQ(line.Units(), u"xy");
  EXPECT_TRUE(line.IsTranslatable());
}

TEST_F(QRStringTest, ReplaceStringParametersIsOnePass) {
  // Values are put in without being scanned again; markers without value and other carets stay.
  struct Case {
    const char* text;
    const char* p1;
    const char* p2;
    const char* expected;
  };
  const Case cases[] = {
      {"^1 by ^2", "10", "20", "10 by 20"},
      {"^1 and ^2", "^2", "B", "^2 and B"},
      {"^2^1", "^1", "^2", "^2^1"},
      {"^1 ^2 ^3", "a", "b", "a b ^3"},
      {"^^1^", "x", "y", "^x^"},
      {"^0 ^a ^", "x", "y", "^0 ^a ^"},
      {"^1^1", "ab", "", "abab"},
      {"^2", "a", "", ""},
  };
  for (const Case& c : cases) {
    QRString s(c.text, TDC::kNo);
    s.SetTranslated(true);
    StringUtils::ReplaceStringParameters(&s, QRString(c.p1), QRString(std::string_view(c.p2)));
    EXPECT_EQ(s.GetUTF8String(), c.expected) << c.text;
    EXPECT_TRUE(s.IsTranslatable());
    EXPECT_TRUE(s.HasTranslated());
  }
}

TEST_F(QRStringTest, ReplaceStringParametersUpToNine) {
  // Every marker from ^1 to ^9 takes its own parameter; a null target stays null.
  QRString s("^9^8^7^6^5^4^3^2^1");
  StringUtils::ReplaceStringParameters(&s, QRString("1"), QRString("2"), QRString("3"), QRString("4"),
                                       QRString("5"), QRString("6"), QRString("7"), QRString("8"),
                                       QRString("9"));
  EXPECT_EQ(s.GetUTF8String(), "987654321");
  QRString null;
  StringUtils::ReplaceStringParameters(&null, QRString("x"));
  EXPECT_TRUE(null.IsNull());
  StringUtils::ReplaceStringParameters(nullptr, QRString("x"));
}

TEST_F(QRStringTest, ReadWriteKeepsNullEmptyAndFlags) {
  // The stream form brings back null versus empty and both flags, for every combination.
  struct Case {
    std::optional<std::u16string> units;
    bool translatable;
    bool translated;
  };
  const Case cases[] = {
      {std::nullopt, false, false}, {std::nullopt, true, true},        {u"", false, false},
      {u"", true, false},           {u"kKey", true, false},            {u"Text \U0001F600", false, true},
      {u"ID  ", true, true},
  };
  for (const Case& c : cases) {
    QRString in;
    if (c.units) in.SetUnits(*c.units);
    in.SetTranslatable(c.translatable);
    in.SetTranslated(c.translated);
    QRString out("leftover", TDC::kNo);
    out.SetTranslated(true);
    EXPECT_EQ(basetest::RoundTrip(in, out), "");
    EXPECT_EQ(out.IsNull(), in.IsNull());
    EXPECT_EQ(out.Units(), in.Units());
    EXPECT_EQ(out.IsTranslatable(), c.translatable);
    EXPECT_EQ(out.HasTranslated(), c.translated);
  }
}

TEST_F(QRStringTest, ReadWriteLayout) {
  // Flag byte, 32-bit count, little-endian units: "A" translatable is 03 01 00 00 00 41 00.
  QRString s("A", TDC::kNo);
  EXPECT_EQ(basetest::Written([&](IQRStream* st) { s.ReadWrite(st); }),
            (std::vector<uint8>{0x03, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00}));
  QRString null;
  EXPECT_EQ(basetest::Written([&](IQRStream* st) { null.ReadWrite(st); }), (std::vector<uint8>{0x00}));
}

TEST_F(QRStringTest, ReadingBadBytesFailsAndKeepsTheString) {
  // A bad flag byte, a count beyond the data and a truncated text fail the stream, string unchanged.
  struct Case {
    const char* name;
    std::vector<uint8> bytes;
    const char* messagePart;
  };
  const Case cases[] = {
      {"bad flags", {0x09}, "QRString flags 9"},
      {"count too large", {0x01, 0x10, 0x00, 0x00, 0x00, 0x41, 0x00}, "QRString units"},
      {"negative count", {0x01, 0xFF, 0xFF, 0xFF, 0xFF}, "negative count"},
      {"empty stream", {}, ""},
  };
  for (const Case& c : cases) {
    QRString s("keep", TDC::kNo);
    MemoryReadStream in(c.bytes);
    s.ReadWrite(&in);
    EXPECT_FALSE(in.IsOk()) << c.name;
    EXPECT_NE(in.GetFailureMessage().find(c.messagePart), std::string::npos)
        << c.name << ": " << in.GetFailureMessage();
    EXPECT_EQ(s.GetUTF8String(), "keep") << c.name;
    EXPECT_TRUE(s.IsTranslatable()) << c.name;
  }
}

TEST_F(QRStringTest, Utf8Conversions) {
  // Well-formed text round-trips, surrogate pairs included; faults become U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong "/"
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");     // an encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");         // truncated
  // Runs of ASCII between other characters and bad bytes.
  EXPECT_EQ(Utf8ToUtf16("two words \xC3\xA9 three more words\xFF, the end"),
            u"two words \u00E9 three more words\uFFFD, the end");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD ok"));
  EXPECT_FALSE(IsValidUtf8("a\xFF"));
}

}  // namespace
