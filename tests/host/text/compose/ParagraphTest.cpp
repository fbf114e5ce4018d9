// A paragraph's line-break opportunities are the text's (Unicode line breaking), its graphemes
// are never split, and its shaped clusters cover it through chunks of a long paragraph.
#include "text/compose/Paragraph.h"

#include <gtest/gtest.h>

#include "tests/host/text/compose/ComposeTestSupport.h"

namespace {

using namespace hosttext;

class ParagraphTest : public ::testing::Test {
 protected:
  std::unique_ptr<Paragraph> Make(const StoryInput& story) {
    view_ = std::make_unique<StoryView>(story);
    services_ = std::make_unique<ComposeServices>(ComposeServices{*view_, fonts_, shaper_, breaks_});
    return std::make_unique<Paragraph>(*services_, 0, static_cast<TextIndex>(story.text.size()));
  }
  FontResolver resolver_ = composetest::DejaVuResolver();
  FaceCache cache_;
  FontBook fonts_{resolver_, FontFace{composetest::kDejaVuSans, 0}, cache_};
  Shaper shaper_;
  BreakIterators breaks_;
  std::unique_ptr<StoryView> view_;
  std::unique_ptr<ComposeServices> services_;
};

TEST_F(ParagraphTest, BreakOpportunitiesAreTheTextsOwn) {
  struct Case {
    std::u16string text;
    std::vector<TextIndex> breaks;  // every opportunity after 0, the end included
  };
  const std::vector<Case> cases = {
      {u"The quick (brown) fox", {4, 10, 18, 21}},  // after the spaces; not inside the brackets
      {u"don't stop", {6, 10}},                       // an apostrophe is part of its word
      {u"a\u00A0b c", {4, 5}},                        // no break at a no-break space
      {u"well-known", {5, 10}},                       // after a hyphen, not before it
      {u"\u65E5\u672C\u8A9E", {1, 2, 3}},             // between ideographs
      {u"end. Next", {5, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const StoryInput story = composetest::Story(c.text);
    auto paragraph = Make(story);
    std::vector<TextIndex> found;
    for (TextIndex at = 0; at < paragraph->End();) {
      at = paragraph->NextBreak(at);
      found.push_back(at);
    }
    EXPECT_EQ(found, c.breaks);
  }
}

TEST_F(ParagraphTest, GraphemeBoundariesKeepCharactersWhole) {
  // e + combining acute, a surrogate pair (U+1F600), a flag of two regional indicators.
  const StoryInput story = composetest::Story(u"e\u0301x\U0001F600y\U0001F1E9\U0001F1EA");
  auto paragraph = Make(story);
  std::vector<TextIndex> boundaries;
  for (TextIndex i = 1; i < paragraph->End(); ++i) {
    if (paragraph->IsGraphemeBoundary(i)) boundaries.push_back(i);
  }
  EXPECT_EQ(boundaries, (std::vector<TextIndex>{2, 3, 5, 6}));
}

TEST_F(ParagraphTest, ClustersCoverALongParagraphThroughItsChunks) {
  const StoryInput story = composetest::Story(composetest::Words(5000, 100000) + u"\u0301\t\r");
  auto paragraph = Make(story);
  Paragraph::Place place = paragraph->Locate(0);
  TextIndex next = 0;
  int32 chunks = 1;
  int32 lastChunk = 0;
  do {
    const Cluster& c = paragraph->ClusterAt(place);
    ASSERT_EQ(c.start, next);
    next = c.End();
    if (place.chunk != lastChunk) {
      ++chunks;
      lastChunk = place.chunk;
      paragraph->ReleaseBefore(c.start);
    }
  } while (paragraph->Next(place));
  EXPECT_EQ(next, static_cast<TextIndex>(story.text.size()));
  EXPECT_GT(chunks, 5);
  // A released chunk is shaped again, the same, when asked for.
  const Paragraph::Place again = paragraph->Locate(10);
  EXPECT_LE(paragraph->ClusterAt(again).start, 10);
  EXPECT_GT(paragraph->ClusterAt(again).End(), 10);
  // The tab and the end are clusters of their own kinds.
  const Paragraph::Place tab = paragraph->Locate(next - 2);
  EXPECT_EQ(paragraph->ClusterAt(tab).kind, ClusterKind::kTab);
  EXPECT_EQ(paragraph->ClusterAt(paragraph->Locate(next - 1)).kind, ClusterKind::kParagraphEnd);
}

}  // namespace
