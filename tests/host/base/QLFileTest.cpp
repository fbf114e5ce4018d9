// QLFile: UTF-16 path text, appending names, existence and the stream form.
#include "host/QLFile.h"

#include <gtest/gtest.h>

#include "BaseTestSupport.h"
#include "host/WideString.h"

namespace {

TEST(QLFileTest, TStringRoundTripsUnicodePaths) {
  // SetTString and GetTString carry any UTF-16 path, non-Latin names included.
  QLFile f;
  f.SetTString(u"/tmp/D\u00E9p\u00F4t/\u6587\u4EF6.qdoc");
  EXPECT_EQ(f.GetPathString(), "/tmp/D\xC3\xA9p\xC3\xB4t/\xE6\x96\x87\xE4\xBB\xB6.qdoc");
  EXPECT_EQ(f.GetTString(), u"/tmp/D\u00E9p\u00F4t/\u6587\u4EF6.qdoc");
  EXPECT_EQ(f.GetFileName(), "\xE6\x96\x87\xE4\xBB\xB6.qdoc");
  EXPECT_EQ(f.GetParent().GetPathString(), "/tmp/D\xC3\xA9p\xC3\xB4t");
}

TEST(QLFileTest, AppendNameStaysBelowThePath) {
  // A name is added as a component; a leading "/" does not replace the folder.
  struct Case {
    std::u16string name;
    const char* expected;
  };
  const Case cases[] = {
      {u"Links", "/pkg/Links"},
      {u"Document fonts/a.otf", "/pkg/Document fonts/a.otf"},
      {u"/etc/passwd", "/pkg/etc/passwd"},
      {u"", "/pkg"},
  };
  for (const Case& c : cases) {
    QLFile f(std::filesystem::path("/pkg"));
    f.AppendName(c.name);
    EXPECT_EQ(f.GetPathString(), c.expected);
  }
}

TEST(QLFileTest, SetFileNameReplacesTheLastName) {
  // The last name is replaced; an empty path, an empty name or a name with "/" changes nothing.
  QLFile f(std::filesystem::path("/scripts/Preflight Rules"));
  EXPECT_TRUE(f.SetFileName(u"Preflight Rules.lnk"));
  EXPECT_EQ(f.GetPathString(), "/scripts/Preflight Rules.lnk");
  EXPECT_EQ(f.GetFileNameT(), u"Preflight Rules.lnk");
  EXPECT_FALSE(f.SetFileName(u"../x"));
  EXPECT_FALSE(f.SetFileName(u""));
  EXPECT_EQ(f.GetPathString(), "/scripts/Preflight Rules.lnk");
  QLFile empty;
  EXPECT_FALSE(empty.SetFileName(u"a"));
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(QLFileTest, ExistsLooksAtTheFileSystem) {
  // A real file exists; a missing one and the empty path do not.
  EXPECT_TRUE(QLFile(std::filesystem::path(QUILL_TEST_DIR) / "QLFileTest.cpp").Exists());
  EXPECT_FALSE(QLFile(std::filesystem::path(QUILL_TEST_DIR) / "no-such-file").Exists());
  EXPECT_FALSE(QLFile().Exists());
}

TEST(QLFileTest, ReadWriteStoresTheUtf16Text) {
  // The stream form is the path's WideString form; it reads back into an equal file.
  QLFile f;
  f.SetTString(u"/a/\u00E9");
  WideString expectedForm(u"/a/\u00E9");
  EXPECT_EQ(basetest::Written([&](IQRStream* s) { f.ReadWrite(s); }),
            basetest::Written([&](IQRStream* s) { expectedForm.ReadWrite(s); }));
  QLFile back(std::filesystem::path("/old"));
  EXPECT_EQ(basetest::RoundTrip(f, back), "");
  EXPECT_EQ(back, f);
  QLFile empty;
  EXPECT_EQ(basetest::RoundTrip(empty, back), "");
  EXPECT_TRUE(back.IsEmpty());
}

}  // namespace
