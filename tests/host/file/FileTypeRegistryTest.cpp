// The host's file types and their extensions.
#include <gtest/gtest.h>

#include "host/FileTypeRegistry.h"

namespace {

// Turns the list into UTF-8 strings so that one EXPECT_EQ compares order, count and text together,
// and a mismatch prints readably.
std::vector<std::string> Names(const std::vector<QRString>& extensions) {
  std::vector<std::string> out;
  for (const QRString& e : extensions) out.push_back(e.GetUTF8String());
  return out;
}

TEST(FileTypeRegistryTest, EachKnownTypeListsItsExtensionsAndAnUnknownOneNone) {
  struct Case {
    FileTypeID type;
    std::vector<std::string> every;
  };
  const Case cases[] = {
      {kDocumentFileTypeID, {"qdoc"}},
      {kBookFileTypeID, {"qbook"}},
      {kPreflightProfileFileTypeID, {"qpf"}},
      {FileTypeID{999}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(FileTypeRegistry::GetAllFileExtension(c.type, FileTypeRegistry::kEveryExtension)),
              c.every)
        << c.type.Get();
    const auto written = FileTypeRegistry::GetAllFileExtension(c.type, FileTypeRegistry::kWrittenExtension);
    // A type with extensions has exactly one written extension, however many it lists; type 999,
    // with an empty list, must give 0 here as well.
    EXPECT_EQ(written.size(), c.every.empty() ? 0u : 1u) << c.type.Get();
    for (const QRString& e : written) EXPECT_FALSE(e.IsTranslatable());
  }
}

}  // namespace
