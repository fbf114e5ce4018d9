// The extension of a file's name.
#include <gtest/gtest.h>

#include "host/WFileUtility.h"

namespace {

TEST(WFileUtilityTest, TheExtensionIsWhatFollowsTheLastPointOfTheName) {
  struct Case {
    const char* path;
    const char* extension;
  };
  // A point counts only with text on both sides inside the file name: "b.dir" is a folder,
  // ".profile" starts with its point and "trailing." ends with it, so all three give "".
  const Case cases[] = {
      {"/a/b/profile.qpf", "qpf"},
      {"/a/b/Profile.QPF", "QPF"},
      {"book.tar.qbook", "qbook"},
      {"/a/b.dir/noextension", ""},
      {"/a/b/.profile", ""},
      {"/a/b/trailing.", ""},
      {"", ""},
      {"/a/b/chapter 1.qdoc", "qdoc"},
  };
  for (const Case& c : cases) {
    const QRString extension = WFileUtility::GetExtension(QLFile(c.path));
    EXPECT_EQ(extension.GetUTF8String(), c.extension) << c.path;
    EXPECT_FALSE(extension.IsNull()) << c.path;
  }
}

}  // namespace
