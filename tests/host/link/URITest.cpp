// File URIs: built from paths with escapes, decoded back exactly, and other URIs told apart.
#include <gtest/gtest.h>

#include "host/URI.h"

namespace {

struct FileCase {
  const char* path;
  const char* uri;
};

TEST(URITest, FilePathsRoundTripThroughEscapes) {
  // Unusual characters are escaped in the URI and come back as the same path.
  const FileCase cases[] = {
      {"/a/b.png", "file:///a/b.png"},
      {"/my docs/a b.png", "file:///my%20docs/a%20b.png"},
      {"/x/100%.png", "file:///x/100%25.png"},
      {"/x/a#b?c.png", "file:///x/a%23b%3Fc.png"},
      {"/x/caf\xC3\xA9.png", "file:///x/caf%C3%A9.png"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.path);
    URI uri = URI::FromFile(c.path);
    EXPECT_EQ(uri.GetText(), c.uri);
    EXPECT_TRUE(uri.IsFile());
    EXPECT_EQ(uri.ToFile(), std::filesystem::path(c.path));
  }
  EXPECT_TRUE(URI::FromFile("relative/a.png").IsEmpty());
}

struct ParseCase {
  const char* text;
  const char* scheme;
  bool valid;
  const char* file;  // nullptr: not a file
};

TEST(URITest, SchemesValidityAndFiles) {
  // Schemes are read case-blind; only local file URIs give files; escapes must be whole.
  const ParseCase cases[] = {
      {"HTTPS://example.invalid/a", "https", true, nullptr},
      {"file://localhost/etc/x", "file", true, "/etc/x"},
      {"file:/etc/x", "file", true, "/etc/x"},
      {"file://server/share/x", "file", true, nullptr},
      {"file:///a%2", "file", true, nullptr},
      {"file:///a%00b", "file", true, nullptr},
      {"no scheme here", "", false, nullptr},
      {"http://a b", "http", false, nullptr},
      {"1http://x", "", false, nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    URI uri(c.text);
    EXPECT_EQ(uri.GetScheme(), c.scheme);
    EXPECT_EQ(uri.IsValid(), c.valid);
    std::optional<std::filesystem::path> f = uri.ToFile();
    if (c.file) {
      EXPECT_EQ(f, std::filesystem::path(c.file));
    } else {
      EXPECT_FALSE(f);
    }
  }
}

}  // namespace
