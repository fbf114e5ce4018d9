// The .qbook format: every fault refused with its place, defaults, and the written form read back.
#include <gtest/gtest.h>

#include "book/BookModel.h"

namespace {

using hostbook::BookSpec;

// Checks the text form of a book in both directions, without opening a book in the session. A
// table of these cases hands faulty texts to ParseBook and compares the status and the message,
// then looks at the spec to see that it was left as it was. A second test parses a minimal text
// for the defaults, then sends a filled BookSpec through FormatBook and back through ParseBook.
struct RefusalCase {
  std::string text;
  // The complete message, beginning with the name handed to ParseBook, because the comparison is
  // exact: rewording a refusal breaks its case.
  std::string message;
};

// Positions in the messages are exact too. The first text is 48 bytes long and breaks off inside
// the array, so its fault is placed at byte 49, one past the end. Document indexes count from
// zero, so styleSource 1 is already outside a list of one document.
TEST(BookFileTest, RefusesEveryFaultWithItsPlace) {
  // A bad file is refused with one message naming the JSON path and the fault; nothing is filled.
  const RefusalCase cases[] = {
      {R"({"format":"quill-book","version":1,"documents":[)", "b.qbook: $: not JSON (byte 49)"},
      {R"([])", "b.qbook: $: expected an object"},
      {R"({"format":"quill-book","version":1,"documents":[],"extra":1})", "b.qbook: $.extra: unknown key"},
      {R"({"version":1,"documents":[]})", "b.qbook: $.format: missing"},
      {R"({"format":"quill-sheet","version":1,"documents":[]})", "b.qbook: $.format: expected \"quill-book\""},
      {R"({"format":"quill-document","version":1,"spreads":[]})",
       "b.qbook: $.format: the file is a document (\"quill-document\"), not a book"},
      {R"({"format":"quill-book","version":2,"documents":[]})",
       "b.qbook: $.version: version 2 is not known (1 is)"},
      {R"({"format":"quill-book","version":"1","documents":[]})",
       "b.qbook: $.version: expected a whole number"},
      {R"({"format":"quill-book","version":1})", "b.qbook: $.documents: missing"},
      {R"({"format":"quill-book","version":1,"documents":{}})", "b.qbook: $.documents: expected an array"},
      {R"({"format":"quill-book","version":1,"documents":["a.qdoc"]})",
       "b.qbook: $.documents[0]: expected an object"},
      {R"({"format":"quill-book","version":1,"documents":[{}]})", "b.qbook: $.documents[0].path: missing"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":1}]})",
       "b.qbook: $.documents[0].path: expected a string"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":""}]})",
       "b.qbook: $.documents[0].path: must not be empty"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"https://x.invalid/a.qdoc"}]})",
       "b.qbook: $.documents[0].path: \"https://x.invalid/a.qdoc\" is a URL; a book lists document files"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"},{"path":"./a.qdoc"}]})",
       "b.qbook: $.documents[1].path: \"./a.qdoc\" is listed twice (first at $.documents[0])"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","mode":1}]})",
       "b.qbook: $.documents[0].mode: unknown key"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","modified":"yesterday"}]})",
       "b.qbook: $.documents[0].modified: \"yesterday\" is not a time of the form 2026-12-27T13:05:00Z"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","size":-3}]})",
       "b.qbook: $.documents[0].size: must not be negative"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","size":1.5}]})",
       "b.qbook: $.documents[0].size: expected a whole number"},
      {R"({"format":"quill-book","version":1,"documents":[],"pagination":{"mode":"odd"}})",
       "b.qbook: $.pagination.mode: \"odd\" is not continue, next-odd or next-even"},
      {R"({"format":"quill-book","version":1,"documents":[],"pagination":{"insertBlankPage":1}})",
       "b.qbook: $.pagination.insertBlankPage: expected true or false"},
      {R"({"format":"quill-book","version":1,"documents":[],"pagination":[]})",
       "b.qbook: $.pagination: expected an object"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}],"styleSource":1})",
       "b.qbook: $.styleSource: document 1 is not in the list (it has 1)"},
      // Keys given twice, numbers out of range, books in a book.
      {R"({"format":"quill-book","version":1,"documents":[],"documents":[{"path":"a.qdoc"}]})",
       "b.qbook: $.documents: the key appears twice in one object"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","path":"b.qdoc"}]})",
       "b.qbook: $.documents[0].path: the key appears twice in one object"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","size":18446744073709551615}]})",
       "b.qbook: $.documents[0].size: 18446744073709551615 is out of range (0 to 9223372036854775807)"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc","size":1e400}]})",
       "b.qbook: $.documents[0].size: the number 1e400 is out of range (a double cannot hold it)"},
      {R"({"format":"quill-book","version":18446744073709551615,"documents":[]})",
       "b.qbook: $.version: version 18446744073709551615 is not known (1 is)"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}],"styleSource":18446744073709551615})",
       "b.qbook: $.styleSource: document 18446744073709551615 is not in the list (it has 1)"},
      {R"({"format":"quill-book","version":1,"documents":[{"path":"parts/other.qbook"}]})",
       "b.qbook: $.documents[0].path: \"parts/other.qbook\" is a book; a book lists document files, not books"},
      // Text of the file is quoted short and escaped.
      {"{\"format\":\"quill-book\",\"version\":1,\"documents\":[],\"" + std::string(1000, 'k') + "\\u001b\":1}",
       "b.qbook: $." + std::string(40, 'k') + "...: unknown key"},
      {R"({"format":"quill-book","version":1,"documents":[],"pagination":{"mode":"odd\u001b[2J"}})",
       "b.qbook: $.pagination.mode: \"odd\\e[2J\" is not continue, next-odd or next-even"},
  };
  for (const RefusalCase& c : cases) {
    // The checks below are shared by the whole table, so the trace is what tells which text
    // failed.
    SCOPED_TRACE(c.text);
    // A new spec for each case keeps what one text might leave behind from affecting the next.
    BookSpec spec;
    // 77 is neither the default 0 nor a value used in the table, so both a reset and a partial
    // fill would show.
    spec.styleSource = 77;
    hostbook::BookStatus st = hostbook::ParseBook(c.text, "b.qbook", &spec);
    // These checks do not stop the loop, so one run reports every case that fails.
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, c.message);
    EXPECT_EQ(spec.styleSource, 77);
    // This matters where a good entry comes before the fault: with "a.qdoc" followed by
    // "./a.qdoc", the first entry must not stay in the spec.
    EXPECT_TRUE(spec.documents.empty());
  }
}

TEST(BookFileTest, DefaultsAndRoundTrip) {
  // Left-out options take their defaults; the written form reads back as the same book.
  BookSpec spec;
  // Stops the test on a refusal, since the values checked below would then say nothing about
  // defaults.
  ASSERT_TRUE(hostbook::ParseBook(R"({"format":"quill-book","version":1,"documents":[{"path":"a.qdoc"}]})",
                                  "b", &spec)
                  .ok());
  EXPECT_EQ(spec.pagination, IBookPaginationOptions::kContinueFromPrevious);
  EXPECT_FALSE(spec.insertBlankPage);
  EXPECT_TRUE(spec.autoRepaginate);
  EXPECT_EQ(spec.styleSource, 0);
  // Must stop the test on a wrong count, because the next check indexes the first entry.
  ASSERT_EQ(spec.documents.size(), 1u);
  // The time is optional: a file that gives none leaves it empty, which differs from a recorded
  // time of 0.
  EXPECT_FALSE(spec.documents[0].recordedTime);

  BookSpec full;
  // The second entry has a size but no time, so the round trip also covers an entry where only one
  // of the two is known.
  full.documents = {{"ch1/one.qdoc", 1700000000, 4096}, {"../two.qdoc", std::nullopt, 12}};
  // This option and the three after it all differ from the defaults checked above. If FormatBook
  // dropped one, ParseBook would fill in the default and the final comparison would fail.
  full.pagination = IBookPaginationOptions::kContinueOnNextOdd;
  full.insertBlankPage = true;
  full.autoRepaginate = false;
  // Needs the two entries above: 1 is the last valid index, and ParseBook refuses one past the
  // list.
  full.styleSource = 1;
  std::string text = hostbook::FormatBook(full);
  // 1700000000 seconds are 19675 days and 80000 seconds after the start of 1970, and 80000 seconds
  // are 22:13:20 UTC. The search also fixes the space after the colon.
  EXPECT_NE(text.find("\"modified\": \"2023-11-14T22:13:20Z\""), std::string::npos);
  BookSpec back;
  hostbook::BookStatus st = hostbook::ParseBook(text, "b", &back);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(back, full);
}

}  // namespace
