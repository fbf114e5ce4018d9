// StringTable: loading folders of string files, language overlays, faults in files, misses.
#include "host/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/Locale.h"
#include "host/QRString.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(QUILL_TEST_DIR) / "fixtures" / "strings";

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override { StringTable::Clear(); }
  void TearDown() override { StringTable::Clear(); }

  static std::string Text(std::u16string_view key) {
    auto text = StringTable::Lookup(key);
    return text ? Utf16ToUtf8(*text) : "<none>";
  }
};

TEST_F(StringTableTest, LoadsEveryFileOfTheLanguage) {
  // All files of "en" are merged; keys keep their blanks; JSON escapes decode to UTF-16.
  std::string error;
  ASSERT_EQ(StringTable::LoadFolder(kFixtures / "good", &error, "en_US"), kSuccess) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(StringTable::GetEntryCount(), 5);
  EXPECT_EQ(Text(u"ID  "), "Identifier");
  EXPECT_EQ(Text(u"ID"), "<none>");
  EXPECT_EQ(Text(u"kPlugIn ^1"), "Plug-in ^1");
  EXPECT_EQ(StringTable::Lookup(u"kEscapes"), std::u16string(u"Tab\there \u00e9 \U0001F600"));
}

TEST_F(StringTableTest, LanguagesOverlayEnglish) {
  // "de_AT" reads en, then de, then de_AT: the most specific text wins, English fills the gaps.
  struct Case {
    const char* language;
    const char* two;
    const char* plugIn;
  };
  const Case cases[] = {
      {"en_US", "Two", "Plug-in ^1"},
      {"de_DE", "Zwei", "Zusatzmodul ^1"},
      {"de_AT", "Zwoa", "Zusatzmodul ^1"},
      {"fr_FR", "Two", "Plug-in ^1"},
  };
  for (const Case& c : cases) {
    StringTable::Clear();
    std::string error;
    ASSERT_EQ(StringTable::LoadFolder(kFixtures / "good", &error, c.language), kSuccess) << error;
    EXPECT_EQ(Text(u"kTwo"), c.two) << c.language;
    EXPECT_EQ(Text(u"kPlugIn ^1"), c.plugIn) << c.language;
    EXPECT_EQ(Text(u"kOnlyEnglish"), "English only") << c.language;
  }
}

TEST_F(StringTableTest, DefaultLanguageIsTheLocales) {
  // Without a language argument the current locale's language word is used.
  LocaleSettings german;
  german.languageWord = "de_DE";
  ScopedLocale locale(german);
  std::string error;
  ASSERT_EQ(StringTable::LoadFolder(kFixtures / "good", &error), kSuccess) << error;
  EXPECT_EQ(Text(u"kTwo"), "Zwei");
}

TEST_F(StringTableTest, FaultyFilesAreRefusedWithTheirPlace) {
  // Each broken file is refused with a message naming the file and the place; nothing is added.
  struct Case {
    const char* folder;
    ErrorCode code;
    std::vector<std::string> messageParts;
  };
  const Case cases[] = {
      {"syntax", kCorruptDataError, {"syntax/en/a.json: line 3, column 10: ", "expected ':'"}},
      {"wrongvalue", kCorruptDataError, {"wrongvalue/en/a.json: key \"kCount\": the value is a number, expected a text"}},
      {"duplicate", kCorruptDataError, {"duplicate/en/a.json: key \"kA\" appears twice"}},
      {"conflict", kCorruptDataError, {"conflict/en/b.json: key \"kA\" has another text in ", "conflict/en/a.json"}},
      {"notobject", kCorruptDataError, {"notobject/en/a.json: the file must be one object of texts, found an array"}},
      {"nested", kCorruptDataError, {"nested/en/a.json: key \"kA\": the value is an object, expected a text"}},
      {"badutf8", kCorruptDataError, {"badutf8/en/a.json: line 1, column", "UTF-8"}},
      {"missing", kFileNotFoundError, {"missing: no such folder of string files"}},
  };
  for (const Case& c : cases) {
    StringTable::Clear();
    StringTable::AddEntry("kKept", "kept");
    std::string error;
    EXPECT_EQ(StringTable::LoadFolder(kFixtures / c.folder, &error, "en"), c.code) << c.folder;
    for (const std::string& part : c.messageParts) {
      EXPECT_NE(error.find(part), std::string::npos) << c.folder << ": " << error;
    }
    EXPECT_EQ(StringTable::GetEntryCount(), 1) << c.folder;
    EXPECT_EQ(Text(u"kKept"), "kept");
  }
}

TEST_F(StringTableTest, MissesAreListedOnceInOrder) {
  // Translate records each key without an entry once; Lookup records nothing; Clear empties.
  StringTable::AddEntry("kFound", "found");
  EXPECT_EQ(StringTable::Translate(u"kFound"), std::u16string(u"found"));
  EXPECT_EQ(StringTable::Translate(u"kB"), std::nullopt);
  EXPECT_EQ(StringTable::Translate(u"kA"), std::nullopt);
  EXPECT_EQ(StringTable::Translate(u"kB"), std::nullopt);
  EXPECT_EQ(StringTable::Lookup(u"kC"), std::nullopt);
  EXPECT_EQ(StringTable::GetMissedKeys(), (std::vector<std::u16string>{u"kB", u"kA"}));
  StringTable::ClearMissedKeys();
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
  EXPECT_EQ(StringTable::GetEntryCount(), 1);
}

TEST_F(StringTableTest, ALaterLoadReplacesEqualKeys) {
  // Tables loaded one after another merge; the later text of a key wins.
  StringTable::AddEntry("kTwo", "old");
  StringTable::AddEntry("kOwn", "own");
  std::string error;
  ASSERT_EQ(StringTable::LoadFolder(kFixtures / "good", &error, "en"), kSuccess) << error;
  EXPECT_EQ(Text(u"kTwo"), "Two");
  EXPECT_EQ(Text(u"kOwn"), "own");
}

TEST_F(StringTableTest, TheProjectsResourcesLoadCleanly) {
  // The shipped string files under QUILL_RESOURCES load without a fault.
  ASSERT_NE(std::getenv("QUILL_RESOURCES"), nullptr);
  std::string error;
  EXPECT_EQ(StringTable::LoadFromEnvironment(&error), kSuccess) << error;
}

}  // namespace
