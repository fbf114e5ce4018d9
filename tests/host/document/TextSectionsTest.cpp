// The text sections of the document file: what they refuse, with the place named, and their round
// trip through a built document.
#include <gtest/gtest.h>

#include <string>

#include "DocumentTestSupport.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "database/DataBaseManager.h"
#include "font/FontModel.h"
#include "kernel/Kernel.h"

namespace {

// A whole file around `sections` (members of the top-level object, with a trailing comma when
// there are any) and `items` of the one spread.
std::string File(const std::string& sections, const std::string& items = "") {
  // The one swatch, "Black", and the one condition, "Draft", are there so that rows naming "Red"
  // or "Web" fail for a missing name and not for a missing list. The items are pasted between the
  // brackets of the first spread, so a caller can close that spread inside its string and start a
  // second one; the brackets at the end here then close the second.
  return R"({"format": "quill-document", "version": 1,
  "swatches": [{"name": "Black", "model": "cmyk", "values": [0, 0, 0, 100]}],
  "text": {"conditions": [{"name": "Draft", "visible": false}]},)" +
         sections + R"(
  "spreads": [{"pages": [{}], "items": [)" + items + R"(]}]})";
}

// One refused file and the message it must give. The name also becomes the test's name, so it has
// to differ from the others even after its punctuation is replaced. The text is an owned string
// because File builds it at run time, while the other two point at literals.
struct Refusal {
  const char* name;
  std::string text;
  const char* message;
};

class TextSectionsRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(TextSectionsRefusal, NamesThePlaceAndTheFault) {
  // A broken text section refuses the whole file with one message naming where the fault is.
  const Refusal& r = GetParam();
  qdoc::DocumentFile doc;
  qdoc::ParseResult result = qdoc::ParseDocumentFile(r.text, &doc);
  // The row's name is printed with a failure.
  EXPECT_FALSE(result.ok) << r.name;
  EXPECT_EQ(result.message, r.message) << r.name;
  // The comparison covers the whole DocumentFile, so the swatch and the condition, which are good
  // in these texts, must not stay behind either.
  EXPECT_EQ(doc, qdoc::DocumentFile{}) << "a refused file leaves nothing behind";
}

// Places in the messages are paths with zero-based indexes, so /stories/0/characters/1 is the
// second run of the first story. A run covers its start up to, but not including, start plus
// length: one from 0 with length 4 ends at 4, so a next run starting at 3 overlaps it, while a run
// ending at 2 followed by one starting at 3 leaves 2 to 3 uncovered. Rows that test one rule keep
// the rest of the file valid, because a single message is compared.
const Refusal kRefusals[] = {
    {"character runs overlap",
     File(R"("stories": [{"id": "s", "text": "abcdef", "characters": [{"start": 0, "length": 4}, {"start": 3, "length": 3}]}],)"),
     "/stories/0/characters/1/start: the run overlaps the one before it, which ends at 4"},
    {"character runs leave a gap",
     File(R"("stories": [{"id": "s", "text": "abcdef", "characters": [{"start": 0, "length": 2}, {"start": 3, "length": 3}]}],)"),
     "/stories/0/characters/1/start: the runs leave the text from 2 to 3 without attributes"},
    {"runs end before the text",
     File(R"("stories": [{"id": "s", "text": "abcdef", "characters": [{"start": 0, "length": 2}]}],)"),
     "/stories/0/characters: the runs leave the text from 2 to 6 without attributes"},
    {"a run passes the text's end",
     File(R"("stories": [{"id": "s", "text": "abc", "characters": [{"start": 0, "length": 9}]}],)"),
     "/stories/0/characters/0/length: the run ends at 9, past the text's end at 3"},
    {"a paragraph run ends inside a paragraph",
     File(R"("stories": [{"id": "s", "text": "ab\rcd", "paragraphs": [{"start": 0, "length": 1}, {"start": 1, "length": 4}]}],)"),
     "/stories/0/paragraphs/0/length: a paragraph run ends inside a paragraph (at 1)"},
    {"a run names an unknown style",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "style": "Loud"}]}],)"),
     "/stories/0/characters/0/style: no character style is named \"Loud\""},
    {"a paragraph attribute on characters",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "attributes": {"leftIndent": 3}}]}],)"),
     "/stories/0/characters/0/attributes/leftIndent: unknown attribute"},
    {"an attribute out of range",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "attributes": {"pointSize": 0}}]}],)"),
     "/stories/0/characters/0/attributes/pointSize: 0 is out of range (0.1 to 1296)"},
    {"a colour that is no swatch",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "attributes": {"fillColor": "Red"}}]}],)"),
     "/stories/0/characters/0/attributes/fillColor: no swatch is named \"Red\""},
    {"an unknown condition",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "attributes": {"conditions": ["Web"]}}]}],)"),
     "/stories/0/characters/0/attributes/conditions/0: no condition is named \"Web\""},
    {"a cyclic style chain",
     File(R"("styles": {"paragraph": [{"name": "A", "basedOn": "B"}, {"name": "B", "basedOn": "A"}]},)"),
     "/styles/paragraph/0/basedOn: style \"A\" is based on itself"},
    {"a style named twice across groups",
     File(R"("styles": {"character": ["A", {"group": "G", "styles": ["A"]}]},)"),
     "/styles/character/1/styles/0: style \"A\" is defined twice"},
    {"a table without rows",
     File(R"("stories": [{"id": "s", "text": "\ufffc", "tables": [{"at": 0, "rows": [], "columns": [10]}]}],)"),
     "/stories/0/tables/0/rows: a table has at least one row"},
    {"a merged cell over another",
     File(R"("stories": [{"id": "s", "text": "\ufffc", "tables": [{"at": 0, "rows": [0, 0], "columns": [10, 10],
       "cells": [{"row": 0, "column": 1, "text": "x"}, {"row": 0, "column": 0, "columnSpan": 2, "rowSpan": 2}]}]}],)"),
     "/stories/0/tables/0/cells/1: the cell covers row 0, column 1, which the cell at /stories/0/tables/0/cells/0 covers already"},
    {"a table sharing its paragraph",
     File(R"("stories": [{"id": "s", "text": "a\ufffc", "tables": [{"at": 1, "rows": [0], "columns": [10]}]}],)"),
     "/stories/0/tables/0/at: a table's placeholder stands in a paragraph of its own"},
    {"a footnote on no placeholder",
     File(R"("stories": [{"id": "s", "text": "abc", "footnotes": [{"at": 1, "text": "n"}]}],)"),
     "/stories/0/footnotes/0/at: the text holds no placeholder (U+FFFC) at 1"},
    {"a placeholder standing for nothing",
     File(R"("stories": [{"id": "s", "text": "a\ufffcb"}],)"),
     "/stories/0/text: the placeholder (U+FFFC) at 1 stands for nothing"},
    {"a cross-reference to a missing anchor",
     File(R"("stories": [{"id": "s", "text": "see it", "crossReferences": [{"start": 4, "length": 2, "anchor": "fig"}]}],)"),
     "/stories/0/crossReferences/0/anchor: no text anchor has the id \"fig\""},
    {"a zero-width column",
     File(R"("stories": [{"id": "s", "text": "x"}],)",
          R"({"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"columns": 2, "columnWidth": 0}})"),
     "/spreads/0/items/0/textFrame/columnWidth: a fixed column width is above 0"},
    {"two frames at one place of a thread",
     File(R"("stories": [{"id": "s", "text": "x"}],)",
          R"({"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 0}},
             {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 0}})"),
     "/spreads/0/items/1/textFrame/thread: place 0 of story \"s\" is taken by /spreads/0/items/0"},
    {"a grouped frame on a later spread at a place already taken",
     File(R"("stories": [{"id": "s", "text": "x"}],)",
          R"({"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 0}}]},
             {"pages": [{}], "items": [{"kind": "group", "bounds": [0, 0, 100, 100], "children": [
               {"kind": "oval", "bounds": [0, 0, 10, 10]},
               {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 0}}]})"),
     "/spreads/1/items/0/children/1/textFrame/thread: place 0 of story \"s\" is taken by /spreads/0/items/0"},
    {"a master's frame takes its place in the thread before the spreads' frames",
     File(R"("stories": [{"id": "s", "text": "x"}],
             "masters": [{"name": "A-Master", "pages": [{}], "items": [{"kind": "group", "bounds": [0, 0, 9, 9], "children": [
               {"kind": "textFrame", "bounds": [0, 0, 9, 9], "story": "s", "textFrame": {"thread": 0}}]}]}],)",
          R"({"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 0}})"),
     "/spreads/0/items/0/textFrame/thread: place 0 of story \"s\" is taken by /masters/0/items/0/children/0"},
    {"a story defined twice",
     File(R"("stories": [{"id": "s", "text": "x"}, {"id": "t", "text": "y"}, {"id": "s", "text": "z"}],)"),
     "/stories/2/id: story \"s\" is defined twice"},
    {"the threads of stories are checked in the order of their ids",
     File(R"("stories": [{"id": "b", "text": "x"}, {"id": "a", "text": "y"}],)",
          R"({"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "b", "textFrame": {"thread": 0}},
             {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "b"},
             {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "a", "textFrame": {"thread": 1}})"),
     "/spreads/0/items/2/textFrame/thread: story \"a\" runs through 1 frames, so places go from 0 to 0"},
    {"a key given twice in a story",
     File(R"("stories": [{"id": "s", "text": "ab", "text": "cd"}],)"),
     "/stories/0/text: the key appears twice in one object"},
    {"an attribute given twice",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "attributes": {"pointSize": 9, "pointSize": 10}}]}],)"),
     "/stories/0/characters/0/attributes/pointSize: the key appears twice in one object"},
    {"a style name with control characters is quoted escaped",
     File(R"("stories": [{"id": "s", "text": "ab", "characters": [{"start": 0, "length": 2, "style": "Lo\u001bud"}]}],)"),
     "/stories/0/characters/0/style: no character style is named \"Lo\\eud\""},
    {"an inline holding a text frame",
     File(R"("stories": [{"id": "s", "text": "a\ufffc", "inlines": [{"at": 1, "item": {"kind": "group", "bounds": [0, 0, 9, 9],
       "children": [{"kind": "textFrame", "bounds": [0, 0, 9, 9]}]}}]}],)"),
     "/stories/0/inlines/0/item/children/0/kind: an inline holds no text frame"},
    {"an inline item on a layer of its own",
     File(R"("stories": [{"id": "s", "text": "\ufffc", "inlines": [{"at": 0, "item": {"kind": "oval", "layer": "Layer 1", "bounds": [0, 0, 9, 9]}}]}],)"),
     "/stories/0/inlines/0/item/layer: nested items live on the layer of their parent"},
    {"an inline without its item",
     File(R"("stories": [{"id": "s", "text": "\ufffc", "inlines": [{"at": 0}]}],)"),
     "/stories/0/inlines/0: missing key \"item\""},
    {"an inline on a footnote's placeholder",
     File(R"("stories": [{"id": "s", "text": "\ufffc", "footnotes": [{"at": 0, "text": "n"}],
       "inlines": [{"at": 0, "item": {"kind": "oval", "bounds": [0, 0, 9, 9]}}]}],)"),
     "/stories/0/inlines/0/at: the placeholder at 0 already stands for /stories/0/footnotes/0"},
    {"text settings on a rectangle",
     File("", R"({"kind": "rectangle", "bounds": [0, 0, 10, 10], "textFrame": {}})"),
     "/spreads/0/items/0/textFrame: only text frames have text settings"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextSectionsRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& i) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // anything else becomes an underscore: "a run passes the text's end"
                           // turns into "a_run_passes_the_text_s_end". Two rows whose names differ
                           // in punctuation alone would collide.
                           std::string n = i.param.name;
                           // The cast is needed because std::isalnum is undefined for a negative
                           // value, which a plain char can hold.
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(TextSectionsLimits, AStoryOfTenMegabytesIsRefused) {
  // A story of more than the host's limit is refused by its size, before anything is built.
  const std::string text(5 * 1024 * 1024, 'a');
  qdoc::DocumentFile doc;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(File(R"("stories": [{"id": "s", "text": ")" + text + R"("}],)"), &doc);
  EXPECT_FALSE(r.ok);
  // The message gives both the limit and the size found, counted in code units and not in bytes.
  EXPECT_EQ(r.message, "/stories/0/text: a story holds at most 4194304 UTF-16 code units, this text 5242880");
}

// Building a document needs a running session, which this fixture supplies; the refusal tests
// above parse text and do without one.
class TextSectionsRoundTrip : public testing::Test {
 protected:
  // A built database closes as a document's would.
  static void Close(IDataBase* db) {
    // Null is accepted, so a database that was never built can be passed in.
    if (!db) return;
    // The fonts are forgotten while the database is still open, because the call identifies them
    // by that database. The closing status is dropped, since the tests check contents and not
    // closing.
    hostfont::ForgetDocumentFonts(db);
    (void)hostdb::DataBaseManager::Get().CloseDataBase(static_cast<hostdb::DataBase*>(db));
  }
  hostkernel::ScopedSession fSession;
};

TEST_F(TextSectionsRoundTrip, ABuiltDocumentWritesWhatReadsBackTheSame) {
  // The text fixture, built and described, writes a file that reads back to the same description;
  // writing that again gives the same bytes.
  const std::string original = doctest::ReadText(std::string(QUILL_SOURCE_DIR) + "/tests/host/text/fixtures/story.qdoc");
  qdoc::DocumentFile file;
  ASSERT_TRUE(qdoc::ParseDocumentFile(original, &file).ok);
  IDataBase* db = nullptr;
  // On success the database belongs to the test, which must pass it to Close.
  hostdoc::DocStatus st = hostdoc::BuildDocument(file, "story", &db);
  ASSERT_TRUE(st.ok()) << st.message;
  // The description is taken from the built database and not from the parsed file, so what
  // building loses would be missing from it and show up in the checks below.
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(db);
  const std::string written = qdoc::WriteDocumentFile(described);
  qdoc::DocumentFile reread;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(written, &reread);
  ASSERT_TRUE(r.ok) << r.message;
  // This compares the text part after one trip through the file format. The other parts are
  // covered by the byte comparison further down.
  EXPECT_EQ(reread.text, described.text);
  IDataBase* db2 = nullptr;
  st = hostdoc::BuildDocument(reread, "again", &db2);
  ASSERT_TRUE(st.ok()) << st.message;
  // The second document is described and written in its turn, and must give the same bytes as the
  // first. The fixture's own text is not compared, because its spacing and key order need not
  // match what the writer produces.
  EXPECT_EQ(qdoc::WriteDocumentFile(hostdoc::DescribeDocument(db2)), written);
  // What the file said survives: the styles in their group, the runs, the owned items.
  ASSERT_EQ(described.text.stories.size(), 2u);
  const qdoc::Story& main = described.text.stories[0];
  // The text and its runs are compared with the parsed fixture itself, which ties the result to
  // the source; two documents that lost the same run would still agree with each other.
  EXPECT_EQ(main.body.text, file.text.stories[0].body.text);
  EXPECT_EQ(main.body.characters, file.text.stories[0].body.characters);
  EXPECT_EQ(main.footnotes.size(), 1u);
  EXPECT_EQ(main.tables.size(), 1u);
  EXPECT_EQ(main.tables[0].cells.size(), 6u);
  EXPECT_EQ(main.crossReferences.size(), 1u);
  // The count is of top-level entries, and a group is one entry however many styles it holds: here
  // the second entry is the group.
  EXPECT_EQ(described.text.styles.kinds[0].size(), 2u);
  EXPECT_TRUE(described.text.styles.kinds[0][1].isGroup);
  EXPECT_EQ(described.text.settings.conditions.size(), 2u);
  // Closing comes after the last check. The descriptions and the reference "main" hold plain data
  // of their own and do not read from the databases.
  Close(db2);
  Close(db);
}

TEST_F(TextSectionsRoundTrip, ADescriptionLetGoAsItIsBuiltBuildsTheSameDocument) {
  // Opening builds from a description it lets go spread by spread; the text frames it threads
  // afterwards (one in a group, a thread running back to an earlier spread) come out the same as
  // from a description that stays.
  const std::string text =
      File(R"("stories": [{"id": "s", "text": "threaded"}, {"id": "t", "text": "alone"}],)",
           R"({"kind": "group", "bounds": [0, 0, 100, 100], "children": [
                                      {"kind": "oval", "bounds": [0, 0, 10, 10]},
                                      {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 1}}]},
                                    {"kind": "textFrame", "bounds": [0, 0, 50, 50]}]},
                                   {"pages": [{}], "items": [
                                    {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "t", "textFrame": {"columns": 2}},
                                    {"kind": "textFrame", "bounds": [0, 0, 100, 100], "story": "s", "textFrame": {"thread": 0}})");
  // The text is parsed twice so that the two descriptions share nothing, and giving one up cannot
  // affect the other.
  qdoc::DocumentFile kept, letGo;
  ASSERT_TRUE(qdoc::ParseDocumentFile(text, &kept).ok);
  ASSERT_TRUE(qdoc::ParseDocumentFile(text, &letGo).ok);
  IDataBase* fromKept = nullptr;
  IDataBase* fromLetGo = nullptr;
  hostdoc::DocStatus st = hostdoc::BuildDocument(kept, "kept", &fromKept);
  ASSERT_TRUE(st.ok()) << st.message;
  // Moving the description lets the build release its parts as it goes, so letGo is not read again
  // after this call. The first build took kept by name and had to leave it whole.
  st = hostdoc::BuildDocument(std::move(letGo), "let go", &fromLetGo);
  ASSERT_TRUE(st.ok()) << st.message;
  const std::string written = qdoc::WriteDocumentFile(hostdoc::DescribeDocument(fromKept));
  // Equal bytes cover the spreads, the groups and the threads at once, without listing the fields
  // one by one.
  EXPECT_EQ(qdoc::WriteDocumentFile(hostdoc::DescribeDocument(fromLetGo)), written);
  qdoc::DocumentFile reread;
  ASSERT_TRUE(qdoc::ParseDocumentFile(written, &reread).ok);
  // Two wrong builds could still match each other, so the written file is read back and its thread
  // places are checked against the numbers given above.
  ASSERT_EQ(reread.spreads.size(), 2u);
  // The second item of the second spread is the frame that starts the thread, at place 0.
  EXPECT_EQ(reread.spreads[1].items[1].textFrame.thread, 0);
  // The first child of the group is the oval, so the threaded frame is children[1], and it keeps
  // place 1 although its spread comes first.
  EXPECT_EQ(reread.spreads[0].items[0].children[1].textFrame.thread, 1);
  Close(fromLetGo);
  Close(fromKept);
}

}  // namespace
