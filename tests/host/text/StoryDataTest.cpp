// Editing a story's fields keeps every invariant: threads end in paragraph ends, paragraph runs are
// whole paragraphs, runs cover the text, anchors stand on placeholders, marks follow their text.
#include <gtest/gtest.h>

#include <random>

#include "TextTestSupport.h"
#include "text/StoryData.h"

namespace texttest {
namespace {

using hosttext::StoryFields;

// "ab\rcd\ufffcef\r" + a footnote thread "n\r": two paragraphs, a run break at 3, a destination at 5
// and a source over "ef".
StoryFields Sample() {
  StoryFields f;
  f.text = u"ab\rcd\uFFFCef\r" u"n\r";
  f.threads = {{hosttext::ThreadKind::kStory, UID(10), 0, 0, 9, UID(10)},
               {hosttext::ThreadKind::kFootnote, UID(11), 0, 9, 2, UID(11)}};
  f.paras = {{3, UID(1), {}}, {6, UID(1), {}}, {2, UID(1), {}}};
  f.chars = {{3, UID(2), {}}, {8, UID(3), {}}};
  f.anchors = {{5, UID(11)}};
  f.marks = {{hosttext::MarkKind::kDestination, 3, 0, UID(12)}, {hosttext::MarkKind::kXRefSource, 6, 2, UID(13)}};
  f.changes = {{1, 0, 2, "ann", 0}};
  return f;
}

TEST(StoryDataTest, TheSampleIsSound) { EXPECT_EQ(Sample().Check(), ""); }

TEST(StoryDataTest, ParagraphRunsThatAreNotWholeParagraphsAreRefused) {
  // The sample's text has three paragraph ends (at 2, 8 and 10); some of these runs balance the count
  // of paragraph ends and still do not follow them.
  const struct {
    const char* name;
    std::vector<int32> lengths;
    const char* fault;
  } cases[] = {
      {"an empty run", {3, 0, 6, 2}, "a paragraph run is empty"},
      {"a run of two paragraphs", {9, 2}, "a paragraph run holds more than one paragraph"},
      {"two paragraphs in a run, an empty run after",
       {3, 8, 0},
       "a paragraph run holds more than one paragraph"},
      {"a run ending inside a paragraph", {2, 7, 2}, "a paragraph run ends inside a paragraph"},
      {"a paragraph cut in two", {2, 1, 8}, "a paragraph run ends inside a paragraph"},
      {"runs past the text", {3, 6, 2, 1}, "a paragraph run ends inside a paragraph"},
      {"runs short of the text", {3, 6}, "the paragraph runs do not cover the text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoryFields f = Sample();
    f.paras.clear();
    for (int32 length : c.lengths) f.paras.push_back({length, UID(1), {}});
    EXPECT_EQ(f.Check(), c.fault);
  }
}

struct EditCase {
  const char* name;
  std::function<bool(StoryFields&, std::vector<UID>*)> edit;
  bool accepted;
  std::u16string text;  // after the edit, when accepted
};

TEST(StoryDataTest, EditsKeepTheInvariants) {
  // Each edit is accepted or refused as told; an accepted one leaves sound fields and the text it
  // should, a refused one leaves the fields as they were.
  const EditCase cases[] = {
      {"type in a word", [](StoryFields& f, auto*) { return hosttext::InsertText(f, 1, u"xy"); }, true, u"axyb\rcd\uFFFCef\rn\r"},
      {"type a paragraph end", [](StoryFields& f, auto*) { return hosttext::InsertText(f, 1, u"\r"); }, true, u"a\rb\rcd\uFFFCef\rn\r"},
      {"type into a footnote", [](StoryFields& f, auto*) { return hosttext::InsertText(f, 9, u"o"); }, true, u"ab\rcd\uFFFCef\ron\r"},
      {"type a placeholder", [](StoryFields& f, auto*) { return hosttext::InsertText(f, 1, u"\uFFFC"); }, false, {}},
      {"type after the end", [](StoryFields& f, auto*) { return hosttext::InsertText(f, 11, u"x"); }, false, {}},
      {"join two paragraphs", [](StoryFields& f, auto*) { return hosttext::DeleteText(f, 2, 1, nullptr); }, true, u"abcd\uFFFCef\rn\r"},
      {"delete over a run break", [](StoryFields& f, auto*) { return hosttext::DeleteText(f, 1, 3, nullptr); }, true, u"ad\uFFFCef\rn\r"},
      {"delete the placeholder", [](StoryFields& f, auto* gone) { return hosttext::DeleteText(f, 5, 1, gone); }, true, u"ab\rcdef\rn\r"},
      {"delete a thread's end", [](StoryFields& f, auto*) { return hosttext::DeleteText(f, 7, 2, nullptr); }, false, {}},
      {"delete across threads", [](StoryFields& f, auto*) { return hosttext::DeleteText(f, 7, 3, nullptr); }, false, {}},
      {"remove the footnote's thread", [](StoryFields& f, auto*) { return hosttext::RemoveThread(f, UID(11), 0); }, true, u"ab\rcd\uFFFCef\r"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    StoryFields f = Sample();
    const StoryFields before = f;
    std::vector<UID> gone;
    const bool ok = c.edit(f, &gone);
    EXPECT_EQ(ok, c.accepted);
    if (!ok) {
      EXPECT_EQ(f.text, before.text);
      EXPECT_EQ(f.paras, before.paras);
      continue;
    }
    EXPECT_EQ(f.Check(), "");
    EXPECT_EQ(f.text, c.text);
    EXPECT_NE(f.generation, before.generation);
  }
}

TEST(StoryDataTest, MarksFollowTheirText) {
  // Typing before a source moves it, typing inside stretches it, deleting its text removes it and
  // names it; a destination whose character goes loses its mark.
  StoryFields f = Sample();
  ASSERT_TRUE(hosttext::InsertText(f, 7, u"zz"));
  EXPECT_EQ(f.marks[1].start, 6);
  EXPECT_EQ(f.marks[1].length, 4);
  std::vector<UID> gone;
  ASSERT_TRUE(hosttext::DeleteText(f, 6, 4, &gone));
  EXPECT_EQ(gone, std::vector<UID>{UID(13)});
  ASSERT_EQ(f.marks.size(), 1u);
  ASSERT_TRUE(hosttext::DeleteText(f, 3, 1, &gone));
  EXPECT_TRUE(f.marks.empty());
  EXPECT_EQ(f.Check(), "");
}

TEST(StoryDataTest, RandomEditsStaySound) {
  // Thousands of random inserts, deletions and attribute changes never leave the fields unsound.
  std::mt19937 rng(1234);
  StoryFields f = Sample();
  for (int i = 0; i < 3000; ++i) {
    const int32 len = int32(f.text.size());
    const int32 at = int32(rng() % uint32(len));
    switch (rng() % 4) {
      case 0:
        hosttext::InsertText(f, at, rng() % 3 == 0 ? u"q\r" : u"w");
        break;
      case 1: {
        std::vector<UID> gone;
        hosttext::DeleteText(f, at, 1 + int32(rng() % 3), &gone);
        break;
      }
      case 2: {
        hosttext::AttrSet a;
        a.Set(kTextAttrPointSize, double(8 + rng() % 8));
        hosttext::ApplyCharacterAttributes(f, at, std::min(len - at, 1 + int32(rng() % 4)), a, nullptr);
        break;
      }
      default: {
        hosttext::AttrSet a;
        a.Set(kParaAttrSpaceAfter, double(rng() % 5));
        hosttext::ApplyParagraphAttributes(f, at, 1, a, nullptr);
        break;
      }
    }
    ASSERT_EQ(f.Check(), "") << "after edit " << i;
  }
}

}  // namespace
}  // namespace texttest
