// The .qdoc writer: what it writes reads back to the same document.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "document/DocumentFile.h"

namespace {

using doctest::ReadFixture;

TEST(DocumentFileWriter, WriteThenReadGivesTheSameDocument) {
  // Writing a document and reading the text back loses nothing and changes nothing.
  qdoc::DocumentFile doc;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadFixture("full.qdoc"), &doc).ok);
  std::string text = qdoc::WriteDocumentFile(doc);
  qdoc::DocumentFile again;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(text, &again);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(again, doc);
  EXPECT_EQ(qdoc::WriteDocumentFile(again), text);
}

TEST(DocumentFileWriter, LeavesDefaultsOutAndKeepsTimes) {
  // Defaults the reader supplies are not written; recorded times keep their UTC form.
  qdoc::DocumentFile doc;
  ASSERT_TRUE(qdoc::ParseDocumentFile(ReadFixture("minimal.qdoc"), &doc).ok);
  qdoc::Link l;
  l.id = "a";
  l.path = "a.png";
  l.modified = 951782400;  // 2000-02-29
  doc.links.push_back(l);
  const std::string text = qdoc::WriteDocumentFile(doc);
  EXPECT_NE(text.find("\"modified\": \"2000-02-29T00:00:00Z\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"transform\""), std::string::npos);
  EXPECT_EQ(text.find("\"urlState\""), std::string::npos);
}

}  // namespace
