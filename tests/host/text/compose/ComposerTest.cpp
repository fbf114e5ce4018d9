// The composer: parcels, lines and runs over threaded frames keep their invariants, overset is
// found, composition ends on any frames, and an edit re-composes only what it changed.
#include "text/compose/Composer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "tests/host/text/compose/ComposeTestSupport.h"
#include "text/compose/FaceCache.h"

namespace {

using namespace hosttext;
using namespace composetest;

// Gives a composer with no history. Tests compare such a one with a composer that has been through
// edits, so nothing may be carried over between two calls.
Composer MakeComposer() { return Composer(DejaVuResolver()); }

// Line starts and lengths of every parcel: what "the same line breaks" means.
std::vector<std::vector<std::pair<TextIndex, TextIndex>>> Breaks(const Composition& c) {
  // One inner list per parcel, left empty for a parcel without lines. A line that moves from the
  // end of one parcel to the start of the next thus makes a difference, even when its start and
  // length stay the same.
  std::vector<std::vector<std::pair<TextIndex, TextIndex>>> all;
  for (const Parcel& p : c.parcels) {
    all.emplace_back();
    for (const Line& l : p.lines) all.back().emplace_back(l.start, l.length);
  }
  return all;
}

// Compares two compositions from the outside in: parcels, lines, then runs. The counts are
// asserted because the loops use one index for both sides. A failed ASSERT leaves only this
// helper, so the calling test runs on.
void ExpectSameComposition(const Composition& a, const Composition& b) {
  ASSERT_EQ(a.parcels.size(), b.parcels.size());
  EXPECT_EQ(Breaks(a), Breaks(b));
  EXPECT_EQ(a.oversetStart, b.oversetStart);
  for (size_t p = 0; p < a.parcels.size(); ++p) {
    ASSERT_EQ(a.parcels[p].lines.size(), b.parcels[p].lines.size());
    EXPECT_EQ(a.parcels[p].bounds, b.parcels[p].bounds);
    for (size_t l = 0; l < a.parcels[p].lines.size(); ++l) {
      const Line& x = a.parcels[p].lines[l];
      const Line& y = b.parcels[p].lines[l];
      // EXPECT_DOUBLE_EQ allows a difference of four units in the last place. A re-composed line
      // must therefore reach its position by practically the same sums as a fresh one. Small drift
      // from adding up shifts would fail here.
      EXPECT_DOUBLE_EQ(x.baseline, y.baseline);
      EXPECT_DOUBLE_EQ(x.x, y.x);
      ASSERT_EQ(x.runs.size(), y.runs.size());
      for (size_t r = 0; r < x.runs.size(); ++r) {
        EXPECT_EQ(x.runs[r].start, y.runs[r].start);
        // Only the number of glyphs is compared, not their ids or clusters. A wrong glyph of the
        // same width in the same run would pass.
        EXPECT_EQ(x.runs[r].glyphs.size(), y.runs[r].glyphs.size());
        EXPECT_DOUBLE_EQ(x.runs[r].width, y.runs[r].width);
      }
    }
  }
}

// Each case brings its own story, its thread of frames and whether text should be left over. The
// shared invariants do the detailed checking, so a new case needs only a name, its input and the
// overset flag.
TEST(ComposerTest, InvariantsHoldOverATableOfStoriesAndFrames) {
  struct Case {
    const char* name;
    StoryInput story;
    std::vector<FrameSpec> frames;
    bool overset;
  };
  ParagraphAttributes indented;
  indented.leftIndent = 10;
  indented.rightIndent = 5;
  indented.firstLineIndent = 20;
  indented.spaceBefore = 6;
  indented.spaceAfter = 4;
  ParagraphAttributes hanging;
  hanging.leftIndent = 18;
  // Cancels the left indent on the first line: it starts at 18 - 18 = 0 while later lines start at
  // 18. In the frame 250 wide, later lines may take 250 - 18 = 232 and the first one 232 + 18 =
  // 250, less what the bullet uses.
  hanging.firstLineIndent = -18;
  hanging.bullet = BulletSpec{u"\u2022", "DejaVu Sans", "", 0.0, 7};
  FrameSpec inset = Frame(500, 500, 3, 14);
  inset.insets = Insets{10, 8, 12, 6};
  std::vector<Case> cases = {
      {"fits in one frame", Story(Words(40)), {Frame(300, 400)}, false},
      {"overset after two frames", Story(Words(400)), {Frame(200, 100), Frame(200, 100)}, true},
      {"three columns with insets", Story(Words(300)), {inset}, false},
      {"fixed column width", Story(Words(300)), {[] {
         FrameSpec f = Frame(500, 500, 2, 10);
         // Dividing the 500 points evenly would give columns of (500 - 10) / 2 = 245. Fixed at
         // 120, they hold about half as much, and the 300 words are expected to overflow.
         f.fixedColumnWidth = 120;
         return f;
       }()}, true},
      {"indents and paragraph spacing", Story(Words(300, 25), Sans(10), indented), {Frame(250, 800)}, false},
      {"hanging bullets", Story(Words(120, 20), Sans(10), hanging), {Frame(250, 800)}, false},
      {"a zero-width frame passes the text on", Story(Words(50)), {Frame(0, 300), Frame(300, 300)}, false},
      {"a frame shorter than a line takes nothing", Story(Words(50)), {Frame(300, 5), Frame(300, 300)}, false},
      {"a word wider than its column is broken", Story(std::u16string(300, u'm') + u" end"), {Frame(80, 2000)}, false},
      {"a column narrower than a glyph sets one per line", Story(u"wide words"), {Frame(2, 1000)}, false},
      {"empty story", Story(u""), {Frame(300, 300)}, false},
      {"no frames: all overset", Story(u"text"), {}, true},
      {"forced line breaks and tabs", Story(u"one\ntwo\tthree\u2028four\tfive six\r"), {Frame(300, 300)}, false},
  };
  {
    // Thirty words of 72-point type need far more lines than a height of 200 can take, so the case
    // must end overset.
    Case large{"large type in a small frame", Story(Words(30), Sans(72)), {Frame(150, 200)}, true};
    cases.push_back(std::move(large));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Composer composer = MakeComposer();
    const ComposeResult r = composer.Compose(c.story, c.frames);
    ASSERT_TRUE(r.ok) << r.message;
    const Composition& composition = composer.Result();
    ExpectInvariants(composition, c.story);
    EXPECT_EQ(composition.IsOverset(), c.overset);
    // One parcel is expected for each column of each frame, also for those that take no text: the
    // inset frame alone gives 3, an empty thread 0. This sum holds only because no paragraph in
    // the table spans or splits columns, as a spanning paragraph adds bands and with them parcels.
    size_t expectedParcels = 0;
    for (const FrameSpec& f : c.frames) expectedParcels += size_t(f.columnCount);
    EXPECT_EQ(composition.parcels.size(), expectedParcels);
  }
}

// Columns that can't hold a line still get a parcel, so parcel numbers keep matching the columns.
// Their text length is 0 and the text passes whole to the next column.
TEST(ComposerTest, ZeroWidthAndTooShortColumnsTakeNothing) {
  Composer composer = MakeComposer();
  const StoryInput story = Story(Words(30));
  ASSERT_TRUE(composer.Compose(story, {Frame(0, 300), Frame(300, 3), Frame(300, 300)}).ok);
  const Composition& c = composer.Result();
  ASSERT_EQ(c.parcels.size(), 3u);
  EXPECT_EQ(c.parcels[0].textLength, 0);
  EXPECT_TRUE(c.parcels[0].lines.empty());
  EXPECT_EQ(c.parcels[1].textLength, 0);
  // The third parcel starts at 0, so the two columns before it neither swallowed nor skipped a
  // character.
  EXPECT_EQ(c.parcels[2].textStart, 0);
  EXPECT_EQ(c.parcels[2].textLength, static_cast<TextIndex>(story.text.size()));
  EXPECT_FALSE(c.IsOverset());
}

// A frame 60 points high takes a few lines of 200 words. The overset index must be the first
// character after the last line set, with no gap between them.
TEST(ComposerTest, OversetStartsAfterTheLastLineThatFits) {
  Composer composer = MakeComposer();
  const StoryInput story = Story(Words(200));
  ASSERT_TRUE(composer.Compose(story, {Frame(150, 60)}).ok);
  const Composition& c = composer.Result();
  ASSERT_TRUE(c.oversetStart);
  const Line& last = c.parcels.back().lines.back();
  EXPECT_EQ(*c.oversetStart, last.start + last.length);
  EXPECT_GT(static_cast<TextIndex>(story.text.size()), *c.oversetStart);
  // The overset index is the first one that no parcel holds, so the lookup answers -1 for it,
  // while index 0 lies in the first parcel.
  EXPECT_EQ(c.ParcelAt(*c.oversetStart), -1);
  EXPECT_EQ(c.ParcelAt(0), 0);
}

TEST(ComposerTest, LongWordsBreakAtGraphemesAndNeverSplitACharacter) {
  // "e" + combining acute, repeated: a break may fall only between the pairs.
  std::u16string word;
  // Each pair takes two UTF-16 units, so graphemes begin at the even indices 0, 2, 4 and so on up
  // to 198. The check on line.start below relies on this.
  for (int i = 0; i < 100; ++i) word += u"e\u0301";
  Composer composer = MakeComposer();
  const StoryInput story = Story(word);
  ASSERT_TRUE(composer.Compose(story, {Frame(40, 5000)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  // Makes sure the word really was broken several times. With one long line the loop below would
  // have nothing to prove.
  ASSERT_GT(c.parcels[0].lines.size(), 2u);
  for (const Line& line : c.parcels[0].lines) {
    EXPECT_EQ(line.start % 2, 0) << "a line starts inside a grapheme";
    EXPECT_LE(line.width, 40.0 + 1e-6);
  }
}

// Only three small parcels are offered for millions of characters. The composer has to stop when
// they are full and report the rest as overset.
TEST(ComposerTest, AHugeStoryComposesAndEnds) {
  // 10 MB of text: one story of words and one of a single word with no break at all.
  const size_t kUnits = (size_t(10) << 20) / sizeof(char16_t);
  // Seeds the string with "the ", then the loop appends blocks of 2000 words until it is long
  // enough. Each block ends in a space, since 2000 is no multiple of 60, so words of neighbouring
  // blocks don't run together.
  std::u16string words = Words(1);
  while (words.size() < kUnits) words += Words(2000);
  // Cuts off what the last block added too much, so both stories have exactly 10 * 1048576 / 2 =
  // 5242880 units. The cut may fall inside a word, which does no harm in plain ASCII.
  words.resize(kUnits);
  const std::u16string unbroken(kUnits, u'x');
  // The list holds pointers so that it makes no further copies of the large strings. Story takes
  // its text by value and copies each once, in its own round.
  for (const std::u16string* text : std::vector<const std::u16string*>{&words, &unbroken}) {
    Composer composer = MakeComposer();
    const StoryInput story = Story(*text);
    ASSERT_TRUE(composer.Compose(story, {Frame(300, 400), Frame(300, 400, 2)}).ok);
    const Composition& c = composer.Result();
    ExpectInvariants(c, story);
    ASSERT_TRUE(c.oversetStart);
    // The unbroken word must make progress too: it is broken to fill the columns instead of being
    // put off whole to the overset text.
    EXPECT_GT(*c.oversetStart, 0);
  }
}

// Sets the same paragraph four times and checks where its lines stand in a column from 0 to 200.
// Each round uses its own composer, so no result depends on the one before.
TEST(ComposerTest, AlignmentPlacesLinesInTheirColumn) {
  struct Case {
    Alignment alignment;
    const char* name;
  };
  for (const Case& k : {Case{Alignment::kLeft, "left"}, Case{Alignment::kCenter, "center"},
                        Case{Alignment::kRight, "right"}, Case{Alignment::kJustify, "justify"}}) {
    SCOPED_TRACE(k.name);
    ParagraphAttributes a;
    a.alignment = k.alignment;
    Composer composer = MakeComposer();
    // Words ends a paragraph after every 60 words, so 59 words contain no paragraph end and
    // "end\r" closes the only paragraph. The last line of the parcel is then the last line of the
    // paragraph, which the justify case needs.
    const StoryInput story = Story(Words(59) + u"end\r", Sans(), a);
    ASSERT_TRUE(composer.Compose(story, {Frame(200, 1000)}).ok);
    const Parcel& parcel = composer.Result().parcels[0];
    ASSERT_GT(parcel.lines.size(), 3u);
    for (size_t i = 0; i < parcel.lines.size(); ++i) {
      const Line& line = parcel.lines[i];
      const bool last = i + 1 == parcel.lines.size();
      const double right = line.x + line.width;
      switch (k.alignment) {
        case Alignment::kLeft:
          EXPECT_DOUBLE_EQ(line.x, 0.0);
          break;
        case Alignment::kCenter:
          EXPECT_NEAR(line.x, 200.0 - right, 1e-6);
          break;
        case Alignment::kRight:
          EXPECT_NEAR(right, 200.0, 1e-6);
          break;
        default:
          // Reached by justified lines only, as the other three alignments have their own case.
          // They start at the left edge like left-aligned ones.
          EXPECT_DOUBLE_EQ(line.x, 0.0);
          // All lines but the paragraph's last are stretched to the full 200. The last keeps its
          // natural width, so it has to stay short of the edge.
          if (!last) {
            EXPECT_NEAR(line.width, 200.0, 1e-3);
          } else {
            EXPECT_LT(line.width, 200.0);
          }
      }
    }
  }
}

TEST(ComposerTest, JustificationScalesGlyphsWithinTheParagraphsLimit) {
  ParagraphAttributes a;
  a.alignment = Alignment::kJustify;
  a.maxWordSpacing = 1.0;  // no stretch in the spaces: the glyphs take it
  a.maxGlyphScale = 1.05;
  Composer composer = MakeComposer();
  const StoryInput story = Story(Words(80), Sans(), a);
  ASSERT_TRUE(composer.Compose(story, {Frame(180, 2000)}).ok);
  bool scaled = false;
  for (const Line& line : composer.Result().parcels[0].lines) {
    for (const hosttext::Run& run : line.runs) {
      // Scaling here only widens: a value below 1 would mean that a line was squeezed to take one
      // more word.
      EXPECT_GE(run.justificationGlyphScale, 1.0);
      EXPECT_LE(run.justificationGlyphScale, 1.05 + 1e-12);
      scaled = scaled || run.justificationGlyphScale > 1.0;
    }
  }
  // The bounds above would also hold for a composer that never scales, so at least one run must
  // really have been widened.
  EXPECT_TRUE(scaled);
}

// Covers two ways for a font to fail: the resolver knows no such family, or it names a file that
// exists but holds no font. Both runs must be set in the fallback face and keep their own reason.
TEST(ComposerTest, MissingFontsComposeInTheFallbackAndAreMarked) {
  const std::filesystem::path notAFont = std::filesystem::temp_directory_path() / "quill-not-a-font.ttf";
  // The stream is a temporary and closes at the end of this statement, so the text is on disk
  // before the composer opens the file.
  std::ofstream(notAFont) << "this is not a font";
  // Captures notAFont by reference, so the path must outlive each composer that uses this
  // resolver. Other families go on to the usual resolver.
  FontResolver resolver = [&](std::string_view family, std::string_view style) -> std::optional<FontFace> {
    if (family == "Broken") return FontFace{notAFont, 0};
    return DejaVuResolver()(family, style);
  };
  StoryInput story = Story(u"Nowhere font, broken font, real font.");
  // The runs follow the three phrases of the text, with the space after each comma in the run
  // before it: 14 + 13 + 10 = 37 units, the whole string. A gap or an overlap would be refused.
  story.characterRuns = {{0, 14, Sans()}, {14, 13, Sans()}, {27, 10, Sans()}};
  story.characterRuns[0].attributes.fontFamily = "Nowhere Grotesk";
  story.characterRuns[1].attributes.fontFamily = "Broken";
  Composer composer(resolver);
  // At 1000 points wide the sentence stays on one line, so its three character runs can be read as
  // runs 0 to 2 of that line.
  ASSERT_TRUE(composer.Compose(story, {Frame(1000, 100)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  const std::vector<hosttext::Run>& runs = c.parcels[0].lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].fontMissing);
  EXPECT_TRUE(runs[1].fontMissing);
  EXPECT_FALSE(runs[2].fontMissing);
  const ResolvedFont& nowhere = c.fonts[size_t(runs[0].font)];
  // The entry keeps the family that was asked for, while its face names the file really used. This
  // way the missing font can still be reported by name.
  EXPECT_EQ(nowhere.family, "Nowhere Grotesk");
  EXPECT_EQ(nowhere.face.file, kDejaVuSans);
  EXPECT_NE(nowhere.reason.find("not installed"), std::string::npos);
  EXPECT_NE(c.fonts[size_t(runs[1].font)].reason.find("not a font"), std::string::npos);
  // The fallback's glyphs are real glyphs, not boxes.
  for (const Glyph& g : runs[0].glyphs) EXPECT_NE(g.glyphId, 0u);
  std::filesystem::remove(notAFont);
}

TEST(ComposerTest, WithoutAnyReadableFaceGlyphsAreBoxes) {
  ComposerOptions options;
  options.fallbackFace = FontFace{"/nonexistent/fallback.ttf", 0};
  Composer composer([](std::string_view, std::string_view) { return std::optional<FontFace>(); }, options);
  const StoryInput story = Story(Words(30));
  ASSERT_TRUE(composer.Compose(story, {Frame(200, 400)}).ok);
  ExpectInvariants(composer.Result(), story);
  const hosttext::Run& run = composer.Result().parcels[0].lines[0].runs[0];
  EXPECT_TRUE(run.fontMissing);
  ASSERT_FALSE(run.glyphs.empty());
  EXPECT_FLOAT_EQ(run.glyphs[0].advance, 6.0f);  // half an em of 12 points
}

// Both composers get a copy of the options, and the copies point to one cache. The second
// composition finds the cache already used by the first and must come out the same.
TEST(ComposerTest, ComposersMayShareTheirFaces) {
  ComposerOptions options;
  options.faces = std::make_shared<FaceCache>();
  Composer first(DejaVuResolver(), options);
  Composer second(DejaVuResolver(), options);
  const StoryInput story = Story(Words(20));
  ASSERT_TRUE(first.Compose(story, {Frame(200, 400)}).ok);
  ASSERT_TRUE(second.Compose(story, {Frame(200, 400)}).ok);
  ExpectSameComposition(first.Result(), second.Result());
  std::string reason;
  // Asks the cache for the face that both composers resolved. The test still holds the cache
  // through options.faces, which keeps it alive while the pointer is checked.
  const LoadedFace* face = options.faces->Load(FontFace{kDejaVuSans, 0}, reason);
  EXPECT_NE(face, nullptr);
}

TEST(ComposerTest, TablesSplitBetweenRowsAcrossFrames) {
  // Text, a table of ten 30-point rows, text; frames of 160 points hold five rows at most.
  StoryInput story = Story(u"Before the table.\r\uFFFC\rAfter the table.\r");
  // The placeholder sits at 18: "Before the table." takes 0 to 16 and its paragraph end 17. The
  // ten rows need 300 points. Five rows would leave 10 points in the first frame, too little for
  // the line of text above them, so at most four fit there and five in the next, and the third
  // frame is needed too.
  story.objects.push_back(EmbeddedObject{18, ObjectKind::kTable, 0.0, 0.0, std::vector<double>(10, 30.0), 42});
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(200, 160), Frame(200, 160), Frame(200, 160)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  EXPECT_FALSE(c.IsOverset());
  std::vector<TablePiece> pieces;
  for (const Parcel& p : c.parcels) {
    for (const Line& l : p.lines) {
      if (l.table) pieces.push_back(*l.table);
    }
  }
  ASSERT_GE(pieces.size(), 2u);
  // Counts the rows already placed. Each piece has to start at this row, so none is lost or set
  // twice: pieces of 4, 5 and 1 rows, say, start at 0, 4 and 9 and end at 10.
  int32 next = 0;
  for (const TablePiece& piece : pieces) {
    EXPECT_EQ(piece.objectIndex, 42u);
    EXPECT_EQ(piece.firstRow, next);
    EXPECT_GT(piece.rowCount, 0);
    EXPECT_LE(piece.top + piece.height, 160.0 + 1e-9);
    next += piece.rowCount;
  }
  EXPECT_EQ(next, 10);
  // The second parcel begins inside the table, and its start row must agree with the first row of
  // the piece it holds. The text index alone can't tell this, as one character stands for the
  // whole table.
  EXPECT_EQ(c.parcels[1].startTableRow, pieces[1].firstRow);
  // The placeholder is held by the first piece's parcel; "After" comes after the last piece.
  EXPECT_EQ(c.ParcelAt(18), 0);
  EXPECT_EQ(c.ParcelAt(20), c.ParcelAt(static_cast<TextIndex>(story.text.size()) - 1));
}

// The first row of 20 points fits below the text, but the second of 500 fits in no frame of 100.
// The composer has to give up on it and not pass it on without end.
TEST(ComposerTest, ATableRowTallerThanEveryFrameIsOverset) {
  StoryInput story = Story(u"Text.\r\uFFFC\rMore.\r");
  // "Text." and its paragraph end take the indices 0 to 5, so the table's placeholder is at 6. It
  // counts as composed once the first row is set, which puts the overset start at 7.
  story.objects.push_back(EmbeddedObject{6, ObjectKind::kTable, 0.0, 0.0, {20.0, 500.0, 20.0}, 1});
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(200, 100), Frame(200, 100)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  ASSERT_TRUE(c.oversetStart);
  EXPECT_EQ(*c.oversetStart, 7);  // the table is started; what follows its first row is overset
}

TEST(ComposerTest, InlineObjectsTakeTheirSizeInTheLine) {
  StoryInput story = Story(u"An \uFFFC inline picture.");
  story.objects.push_back(EmbeddedObject{3, ObjectKind::kInline, 50.0, 40.0, {}, 9});
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(400, 200)}).ok);
  const Line& line = composer.Result().parcels[0].lines[0];
  // The object splits the text around it: "An " before it, the object at index 3 as a run of its
  // own, and the rest after it.
  ASSERT_EQ(line.runs.size(), 3u);
  EXPECT_EQ(line.runs[1].kind, RunKind::kInlineObject);
  EXPECT_EQ(line.runs[1].objectIndex, 9u);
  EXPECT_DOUBLE_EQ(line.runs[1].width, 50.0);
  // The object stands on the baseline and is taller than the 12-point type, so its height of 40
  // becomes the line's ascent. As this is the first line, starting at the top of the frame, its
  // baseline is at 40 as well.
  EXPECT_DOUBLE_EQ(line.ascent, 40.0);
  EXPECT_DOUBLE_EQ(line.baseline, 40.0);
  EXPECT_NEAR(line.runs[2].x, line.runs[1].x + 50.0, 1e-9);
}

// Two sub-columns with a gutter of 10 in a column of 310 are (310 - 10) / 2 = 150 wide each. The
// first starts at 0 and the second at 150 + 10 = 160.
TEST(ComposerTest, SplitParagraphsSetInSubColumns) {
  ParagraphAttributes split;
  split.columnSpan = ColumnSpanSetting{ColumnSpanKind::kSplit, 0, 2, 10.0};
  // Sixty words end in exactly one paragraph end, so there is a single split paragraph and a
  // single entry in columnSpans.
  StoryInput story = Story(Words(60));
  story.paragraphRuns[0].attributes = split;
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(310, 600)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  std::set<double> lefts;
  for (const Line& l : c.parcels[0].lines) {
    lefts.insert(l.x);
    EXPECT_LE(l.width, 150.0 + 1e-6);
  }
  // An exact match of the set shows two things: both sub-columns received lines, and no line
  // starts anywhere else.
  EXPECT_EQ(lefts, (std::set<double>{0.0, 160.0}));
  ASSERT_EQ(c.columnSpans.size(), 1u);
  EXPECT_EQ(c.columnSpans[0].kind, ColumnSpanKind::kSplit);
  EXPECT_TRUE(c.columnSpans[0].canApply);
}

// The spanning heading cuts the frame into three bands, one above the other: columns, heading,
// columns. The parcels come in reading order, so 0 and 1 lie above the heading, 2 is the heading,
// and 3 and 4 lie below it.
TEST(ComposerTest, SpanningParagraphsMakeBandsAndBalanceTheBandAbove) {
  // Two columns: text, a heading that spans both, more text.
  const std::u16string before = Words(40, 40);
  const std::u16string heading = u"A heading over both columns\r";
  const std::u16string after = Words(40, 40);
  StoryInput story = Story(before + heading + after);
  const auto b = static_cast<TextIndex>(before.size());
  const auto h = static_cast<TextIndex>(heading.size());
  ParagraphAttributes spanning;
  spanning.columnSpan = ColumnSpanSetting{ColumnSpanKind::kSpan, 0, 2, 12.0};
  const ParagraphAttributes plain;
  // The three runs must meet exactly: the heading starts at b and the text after it at b + h. The
  // heading's run includes its own paragraph end.
  story.paragraphRuns = {{0, b, plain}, {b, h, spanning}, {b + h, static_cast<TextIndex>(after.size()), plain}};
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(400, 800, 2, 20)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  ASSERT_EQ(c.parcels.size(), 5u);  // two columns, the spanning band, two columns
  EXPECT_EQ(c.parcels[0].band, 0);
  EXPECT_EQ(c.parcels[2].band, 1);
  EXPECT_EQ(c.parcels[2].columnSpan, 2);
  EXPECT_EQ(c.parcels[2].textStart, b);
  // The band takes both columns and the gutter between them: 190 + 20 + 190 = 400.
  EXPECT_DOUBLE_EQ(c.parcels[2].bounds.right - c.parcels[2].bounds.left, 400.0);
  // Balanced: both columns of the first band hold text, and their line counts differ by one at most.
  const auto n0 = static_cast<int>(c.parcels[0].lines.size());
  const auto n1 = static_cast<int>(c.parcels[1].lines.size());
  // Filled one after the other, columns this high could leave the second one empty. A band that a
  // spanning paragraph closes is shared out over its columns instead.
  EXPECT_GT(n1, 0);
  EXPECT_LE(std::abs(n0 - n1), 1);
  EXPECT_LE(c.parcels[0].bounds.bottom, c.parcels[2].bounds.top);
  // b + 3 lies inside the heading, so its span is found there. Index 0 is in a paragraph without a
  // span setting, for which the lookup gives null.
  ASSERT_NE(c.ColumnSpanAt(b + 3), nullptr);
  EXPECT_EQ(c.ColumnSpanAt(b + 3)->kind, ColumnSpanKind::kSpan);
  EXPECT_TRUE(c.ColumnSpanAt(b + 3)->canApply);
  EXPECT_EQ(c.ColumnSpanAt(0), nullptr);
}

// When the story doesn't allow spans, the setting is ignored for the layout but still reported,
// with canApply false. A caller can thus tell a setting without effect from no setting at all.
TEST(ComposerTest, SpansWhereTheyAreNotAllowedCannotApply) {
  ParagraphAttributes spanning;
  spanning.columnSpan = ColumnSpanSetting{ColumnSpanKind::kSpan, 0, 2, 12.0};
  StoryInput story = Story(Words(80), Sans(), spanning);
  story.columnSpansAllowed = false;  // a footnote or a table cell
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(400, 800, 2)}).ok);
  const Composition& c = composer.Result();
  ExpectInvariants(c, story);
  ASSERT_EQ(c.parcels.size(), 2u);  // set in the columns as they are
  ASSERT_FALSE(c.columnSpans.empty());
  for (const ColumnSpanState& s : c.columnSpans) {
    EXPECT_EQ(s.kind, ColumnSpanKind::kSpan);
    EXPECT_FALSE(s.canApply);
  }
}

// Bullets, emphasis marks and ruby hang on the runs of the text and are no runs themselves. They
// stand for no characters of the story, so the runs can still cover their line without gaps.
TEST(ComposerTest, BulletsKentenAndRubyAreAdornmentsOfTheirRuns) {
  ParagraphAttributes bulleted;
  bulleted.bullet = BulletSpec{u"\u2022", "Missing Dingbats", "", 0.0, 77};
  CharacterAttributes marked = Sans();
  marked.kenten = KentenSpec{"DejaVu Sans", "", 0x2022, 0.5};
  CharacterAttributes annotated = Sans();
  annotated.ruby = RubySpec{u"ruby", "Ruby Mincho", "", 0.5};
  StoryInput story = Story(u"List item text base\r");
  // "List " is 5 units, "item text " 10 and "base" with its paragraph end 5, together the 20 of
  // the text. Each kind of adornment thus falls on a run of its own.
  story.characterRuns = {{0, 5, Sans()}, {5, 10, marked}, {15, 5, annotated}};
  story.paragraphRuns[0].attributes = bulleted;
  Composer composer = MakeComposer();
  ASSERT_TRUE(composer.Compose(story, {Frame(400, 100)}).ok);
  const Composition& c = composer.Result();
  const Line& line = c.parcels[0].lines[0];
  ASSERT_EQ(line.runs.size(), 3u);
  ASSERT_EQ(line.runs[0].adornments.size(), 1u);
  const Adornment& bullet = line.runs[0].adornments[0];
  EXPECT_EQ(bullet.kind, AdornmentKind::kBullet);
  EXPECT_EQ(bullet.attributeIndex, 77u);
  // The resolver knows no "Missing Dingbats", so the bullet's font is marked missing. It has
  // glyphs all the same, as missing text fonts do.
  EXPECT_TRUE(c.fonts[size_t(bullet.font)].missing);
  EXPECT_FALSE(bullet.glyphs.empty());
  EXPECT_GT(line.x, bullet.x);  // the text starts after the bullet
  ASSERT_EQ(line.runs[1].adornments.size(), 1u);
  const Adornment& kenten = line.runs[1].adornments[0];
  EXPECT_EQ(kenten.kind, AdornmentKind::kKenten);
  EXPECT_FALSE(c.fonts[size_t(kenten.font)].missing);
  EXPECT_EQ(kenten.glyphs.size(), 8u);  // "item text ": eight characters that are not spaces
  ASSERT_EQ(line.runs[2].adornments.size(), 1u);
  const Adornment& ruby = line.runs[2].adornments[0];
  EXPECT_EQ(ruby.kind, AdornmentKind::kRuby);
  EXPECT_EQ(ruby.glyphs.size(), 4u);
  // The ruby is set at 0.5 of its base text: 12 * 0.5 = 6 points.
  EXPECT_DOUBLE_EQ(ruby.pointSize, 6.0);
  EXPECT_TRUE(c.fonts[size_t(ruby.font)].missing);
  // Vertical positions grow downwards, so a smaller baseline is higher up. The ruby's has to lie
  // above the middle of the line's ascent.
  EXPECT_LT(ruby.baseline, line.baseline - line.ascent / 2);  // above the base text
}

// Each case breaks one rule of the input. Compose must refuse it with a message that names the
// field, and the index where there is one.
TEST(ComposerTest, RefusesUnsoundInput) {
  struct Case {
    const char* name;
    StoryInput story;
    std::vector<FrameSpec> frames;
    const char* message;
  };
  // Puts the given runs over a text of ten units in place of the one run that Story made. The runs
  // are valid only if they cover 0 to 10 without a gap or an overlap.
  auto withRuns = [](std::vector<CharacterRun> runs) {
    StoryInput s = Story(u"0123456789");
    s.characterRuns = std::move(runs);
    return s;
  };
  // Also used with NaN, for which every ordered comparison is false. A check such as "size <= 0"
  // lets it through, so it needs a test and a message of its own.
  auto withSize = [](double size) { return Story(u"text", Sans(size)); };
  StoryInput objectsOutOfOrder = Story(u"a\uFFFCb\uFFFC");
  objectsOutOfOrder.objects = {EmbeddedObject{3, ObjectKind::kInline, 1, 1, {}, 0},
                               EmbeddedObject{1, ObjectKind::kInline, 1, 1, {}, 0}};
  StoryInput badRow = Story(u"\uFFFC");
  badRow.objects = {EmbeddedObject{0, ObjectKind::kTable, 0, 0, {10.0, -1.0}, 0}};
  ParagraphAttributes badSplit;
  badSplit.columnSpan = ColumnSpanSetting{ColumnSpanKind::kSplit, 0, 1, 12.0};
  StoryInput badRange = Story(u"text");
  badRange.composeStart = 3;
  // The range ends at 3 + 5 = 8, but the text has only 4 units. The start alone would be valid.
  badRange.composeLength = 5;
  FrameSpec noColumns = Frame(100, 100);
  noColumns.columnCount = 0;
  const std::vector<Case> cases = {
      {"a gap", withRuns({{0, 4, Sans()}, {5, 5, Sans()}}), {Frame(100, 100)}, "characterRuns[1]: starts at 5"},
      {"an overlap", withRuns({{0, 6, Sans()}, {4, 6, Sans()}}), {Frame(100, 100)}, "characterRuns[1]: starts at 4"},
      {"short of the text", withRuns({{0, 6, Sans()}}), {Frame(100, 100)}, "characterRuns: the runs end at 6"},
      {"no runs", withRuns({}), {Frame(100, 100)}, "characterRuns: the runs end at 0"},
      {"a size of 0", withSize(0.0), {Frame(100, 100)}, "characterRuns[0]: pointSize 0"},
      {"a size that is not a number", withSize(std::nan("")), {Frame(100, 100)}, "pointSize is not a finite number"},
      {"objects out of order", objectsOutOfOrder, {Frame(100, 100)}, "objects[1]: index 1 does not come after"},
      {"a negative row", badRow, {Frame(100, 100)}, "objects[0]: rowHeights[1]"},
      {"a split into one", Story(u"x", Sans(), badSplit), {Frame(100, 100)}, "columnSpan.splitCount 1"},
      {"a range beyond the text", badRange, {Frame(100, 100)}, "composeStart: the range 3 + 5"},
      {"a frame without columns", Story(u"x"), {noColumns}, "frames[0]: columnCount 0"},
      {"a negative frame", Story(u"x"), {Frame(100, -1)}, "frames[0]: height -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Composer composer = MakeComposer();
    // Composes a sound story first, so there is a result to lose. The empty parcels below then
    // show that a refused call clears the old composition and doesn't leave it standing.
    ASSERT_TRUE(composer.Compose(Story(u"before"), {Frame(100, 100)}).ok);
    const ComposeResult r = composer.Compose(c.story, c.frames);
    EXPECT_FALSE(r.ok);
    // Looks for a part of the message, so the wording around it may change as long as the field,
    // the index and the value stay.
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_TRUE(composer.Result().parcels.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Damage and re-composition

class RecomposeTest : public ::testing::Test {
 public:
  // Gives 80 paragraphs of 50 words over 20 frames of one column each, so a parcel's number is
  // also its frame's. It appends to frames_, so a test that calls it again has to empty that list.
  void SetUp() override {
    story_ = Story(Words(4000, 50));
    for (int i = 0; i < 20; ++i) frames_.push_back(Frame(300, 400, 1));
    ASSERT_TRUE(composer_.Compose(story_, frames_).ok);
    ASSERT_FALSE(composer_.Result().IsOverset());
  }
  // A story index in the middle of parcel `p`, in the middle of a word of its middle line.
  TextIndex MiddleOf(int32 p) const {
    // Reads the current result, so the index fits the story only as long as both are in step. The
    // parcel must have at least one line, otherwise there is no middle line to read.
    const Parcel& parcel = composer_.Result().parcels[size_t(p)];
    const Line& line = parcel.lines[parcel.lines.size() / 2];
    return line.start + line.length / 2;
  }
  // The standard for each re-composition: a new composer given the edited story and the same
  // frames must arrive at the same result. The edited composer's own result is then checked for
  // the invariants.
  void ExpectAsComposedAfresh() {
    Composer fresh = MakeComposer();
    ASSERT_TRUE(fresh.Compose(story_, frames_).ok);
    ExpectSameComposition(composer_.Result(), fresh.Result());
    ExpectInvariants(composer_.Result(), story_);
  }
  // Changes the text, lengthens both runs by the same amount and then notes the edit, so the runs
  // still cover the whole text. It adjusts run 0 only and so needs a story with one run of each
  // kind.
  void Insert(TextIndex at, const std::u16string& text) {
    story_.text.insert(size_t(at), text);
    story_.characterRuns[0].length += static_cast<TextIndex>(text.size());
    story_.paragraphRuns[0].length += static_cast<TextIndex>(text.size());
    composer_.NoteEdit(TextEdit{TextEdit::Kind::kInserted, at, static_cast<TextIndex>(text.size())});
  }
  // The mirror of Insert, with the same need for single runs. The stretch must lie wholly in the
  // text: erase stops at the end by itself, but the run lengths would still shrink by the full
  // length.
  void Delete(TextIndex at, TextIndex length) {
    story_.text.erase(size_t(at), size_t(length));
    story_.characterRuns[0].length -= length;
    story_.paragraphRuns[0].length -= length;
    composer_.NoteEdit(TextEdit{TextEdit::Kind::kDeleted, at, length});
  }

  Composer composer_ = MakeComposer();
  StoryInput story_;
  std::vector<FrameSpec> frames_;
};

TEST_F(RecomposeTest, AOneCharacterEditDamagesAndRecomposesOnlyItsParcel) {
  const int32 p = 7;
  const TextIndex at = MiddleOf(p);
  // Taken before the edit, since noting it shifts the parcels that follow.
  const TextIndex nextStart = composer_.Result().parcels[p + 1].textStart;
  Insert(at, u"i");
  EXPECT_TRUE(composer_.IsDamaged());
  for (size_t i = 0; i < composer_.Result().parcels.size(); ++i) {
    // Only the parcel that holds the edit is marked out of date. This is the state between
    // NoteEdit and Recompose, when the lines of the other parcels can still be used.
    EXPECT_EQ(composer_.Result().parcels[i].outOfDate, int32(i) == p) << "parcel " << i;
  }
  EXPECT_EQ(composer_.Result().parcels[p + 1].textStart, nextStart + 1);  // kept, shifted
  const ComposeResult r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok) << r.message;
  // The lines after the edit break where they did before, so parcel 8 starts at its shifted index
  // and can be kept. Re-composition has to stop there.
  EXPECT_EQ(r.changedParcels, std::vector<int32>{p});
  EXPECT_FALSE(composer_.IsDamaged());
  ExpectAsComposedAfresh();
}

// Here an edit may push text on into later parcels. Re-composition has to go on until a parcel
// starts where the kept one does, and still leave some parcels alone.
TEST_F(RecomposeTest, EditsThatReflowRecomposeUntilTheBreaksComeBack) {
  struct Case {
    const char* name;
    std::function<void(RecomposeTest&)> edit;
  };
  // The edits are functions of the fixture because their indices come from the composition that
  // SetUp makes anew for each case. Indices worked out here would belong to an older one.
  const std::vector<Case> cases = {
      {"a long insertion", [](RecomposeTest& t) { t.Insert(t.MiddleOf(3), Words(120)); }},
      {"a deletion over two parcels",
       [](RecomposeTest& t) { t.Delete(t.MiddleOf(4), t.MiddleOf(5) - t.MiddleOf(4)); }},
      {"a new paragraph", [](RecomposeTest& t) { t.Insert(t.MiddleOf(6), u"\r"); }},
      {"a paragraph end taken away",
       [](RecomposeTest& t) {
         const std::u16string& text = t.story_.text;
         // Finds the next paragraph end at or after the middle of parcel 9. Deleting it joins two
         // paragraphs, so the lines of the second are broken anew from a different start.
         const auto cr = static_cast<TextIndex>(text.find(u'\r', size_t(t.MiddleOf(9))));
         t.Delete(cr, 1);
       }},
      {"an edit at the first line of a parcel",
       [](RecomposeTest& t) { t.Delete(t.composer_.Result().parcels[5].textStart, 4); }},
      {"two edits in different parcels",
       [](RecomposeTest& t) {
         // The later parcel is edited first. The text of parcel 2 lies before it and keeps its
         // indices, so MiddleOf(2) is still right for the second edit.
         t.Insert(t.MiddleOf(12), u"xx");
         t.Delete(t.MiddleOf(2), 3);
       }},
      {"text typed at the end", [](RecomposeTest& t) { t.Insert(static_cast<TextIndex>(t.story_.text.size()), u" more"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.edit(*this);
    const ComposeResult r = composer_.Recompose(story_, frames_);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.changedParcels.empty());
    // Equality with a fresh composition would also hold if everything were set again. This check
    // shows that part of the old result was kept.
    EXPECT_LT(r.changedParcels.size(), composer_.Result().parcels.size());
    ExpectAsComposedAfresh();
    // SetUp appends its frames, so without this each case would add another twenty to those of the
    // case before.
    frames_.clear();
  }
}

TEST_F(RecomposeTest, AttributeAndFrameChangesRecomposeWhatTheyTouch) {
  // Larger type over a stretch of parcel 3.
  const TextIndex from = MiddleOf(3);
  const TextIndex end = static_cast<TextIndex>(story_.text.size());
  // Cuts the single run in three around 20 units of 16-point type. The lengths from, 20 and end -
  // from - 20 add up to end, so the text stays covered.
  story_.characterRuns = {{0, from, Sans()}, {from, 20, Sans(16)}, {from + 20, end - from - 20, Sans()}};
  composer_.NoteEdit(TextEdit{TextEdit::Kind::kAttributesChanged, from, 20});
  ComposeResult r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok) << r.message;
  // The parcels before the larger type keep their lines, so the first changed one is the parcel
  // that holds the change.
  EXPECT_EQ(r.changedParcels.front(), 3);
  ExpectAsComposedAfresh();

  // Justify the paragraph that holds parcel 10's middle: its lines keep their breaks but move.
  const TextIndex middle = MiddleOf(10);
  // Walks back to just after the previous paragraph end, or to 0. The paragraph may start in an
  // earlier parcel than 10, so the edit noted below covers all of it.
  TextIndex paragraph = middle;
  while (paragraph > 0 && story_.text[size_t(paragraph - 1)] != u'\r') --paragraph;
  // One past the paragraph end, so that character belongs to the justified run and the next run
  // starts with a new paragraph.
  TextIndex paragraphEnd = static_cast<TextIndex>(story_.text.find(u'\r', size_t(middle))) + 1;
  ParagraphAttributes justified;
  justified.alignment = Alignment::kJustify;
  story_.paragraphRuns = {{0, paragraph, {}},
                          {paragraph, paragraphEnd - paragraph, justified},
                          {paragraphEnd, end - paragraphEnd, {}}};
  composer_.NoteEdit(TextEdit{TextEdit::Kind::kAttributesChanged, paragraph, paragraphEnd - paragraph});
  r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok) << r.message;
  ExpectAsComposedAfresh();

  // A frame made narrower.
  frames_[6].width = 200;
  r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.changedParcels.front(), 6);
  ExpectAsComposedAfresh();
}

TEST_F(RecomposeTest, FramesAddedOrTakenAwayAtTheThreadsEnd) {
  // Ten frames fewer: their text is overset; then two more than at first: all fits again.
  frames_.resize(10);
  ComposeResult r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok) << r.message;
  // The ten remaining parcels hold the same text as before, so none of them changed. Only the
  // overset start is new.
  EXPECT_TRUE(r.changedParcels.empty());
  ASSERT_TRUE(composer_.Result().oversetStart);
  ExpectAsComposedAfresh();
  // Brings the thread to 10 + 12 = 22 frames. The parcels 10 to 21 are new and all count as
  // changed, hence the twelve expected below.
  for (int i = 0; i < 12; ++i) frames_.push_back(Frame(300, 400));
  r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.changedParcels.front(), 10);
  EXPECT_EQ(r.changedParcels.size(), 12u);
  EXPECT_FALSE(composer_.Result().IsOverset());
  ExpectAsComposedAfresh();
}

TEST_F(RecomposeTest, RunsAreFoundByTheirStoryIndex) {
  const Composition& c = composer_.Result();
  // Takes the first and the last character of the story as well as two in the middle, since
  // lookups tend to go wrong at the ends.
  for (TextIndex index : {TextIndex(0), MiddleOf(3), MiddleOf(11), static_cast<TextIndex>(story_.text.size()) - 1}) {
    const Composition::RunPlace place = c.RunAt(index);
    ASSERT_GE(place.run, 0) << index;
    const hosttext::Run& run = c.parcels[size_t(place.parcel)].lines[size_t(place.line)].runs[size_t(place.run)];
    EXPECT_LE(run.start, index);
    EXPECT_LT(index, run.start + run.length);
  }
  // The index just past the text belongs to no run, nor does a negative one. Both are answered
  // with a negative run number, which callers must check before they use the place.
  EXPECT_LT(c.RunAt(static_cast<TextIndex>(story_.text.size())).run, 0);
  EXPECT_LT(c.RunAt(-1).run, 0);
}

// Stories of mixed paragraphs (sizes, alignments, splits, spans, tables, inline objects) over
// frames of mixed columns, edited at random places: every composition keeps the invariants and
// every re-composition equals a composition afresh. A fixed seed keeps it repeatable.
TEST(RecomposeMixedTest, RandomEditsOfMixedStoriesRecomposeAsComposedAfresh) {
  std::mt19937 random(20240611);
  // Uses the remainder and not a standard distribution, whose results may differ between
  // libraries, while the generator's own numbers are fixed by the C++ standard. n must be above 0.
  auto pick = [&](int n) { return static_cast<int>(random() % uint32(n)); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    StoryInput story;
    const int paragraphs = 6 + pick(10);
    for (int p = 0; p < paragraphs; ++p) {
      const auto start = static_cast<TextIndex>(story.text.size());
      ParagraphAttributes a;
      a.alignment = static_cast<Alignment>(pick(5));
      a.spaceBefore = pick(3) * 3.0;
      a.firstLineIndent = pick(3) == 0 ? 12.0 : 0.0;
      // Of the eight values, 0 spans, 1 splits, 2 makes a table and 3 ends the text with an inline
      // object. The other four leave a plain paragraph, about half of them all.
      const int kind = pick(8);
      if (kind == 0) a.columnSpan = ColumnSpanSetting{ColumnSpanKind::kSpan, 0, 2, 12.0};
      if (kind == 1) a.columnSpan = ColumnSpanSetting{ColumnSpanKind::kSplit, 0, 2, 8.0};
      if (kind == 2) {
        story.text += u"\uFFFC\r";
        std::vector<double> rows(size_t(1 + pick(8)));
        // Rows are 10 to 49 points high and the frames below at least 80, so no row is taller than
        // a whole frame.
        for (double& row : rows) row = 10.0 + pick(40);
        story.objects.push_back(EmbeddedObject{start, ObjectKind::kTable, 0.0, 0.0, rows, uint32(p)});
      } else {
        // At most 69 words with a limit of 1000 per paragraph, so Words adds no paragraph end of
        // its own. The one added below is the only one.
        story.text += Words(10 + pick(60), 1000);
        if (kind == 3) {
          // The size before the placeholder is appended is the index it will get. Paragraphs are
          // built from front to back, so the objects come in rising order, as Compose demands.
          story.objects.push_back(EmbeddedObject{static_cast<TextIndex>(story.text.size()), ObjectKind::kInline,
                                                 10.0 + pick(30), 5.0 + pick(30), {}, uint32(p)});
          story.text += u"\uFFFC";
        }
        story.text += u"\r";
      }
      const auto length = static_cast<TextIndex>(story.text.size()) - start;
      story.paragraphRuns.push_back({start, length, a});
      // Two character runs per paragraph, of different sizes.
      const TextIndex half = std::max<TextIndex>(1, length / 2);
      // The first half has at least one unit, and the second is added only if something is left,
      // so no run is empty. A table paragraph of two units gives its placeholder to one run and
      // the paragraph end to the other.
      story.characterRuns.push_back({start, half, Sans(8.0 + pick(8))});
      if (length > half) story.characterRuns.push_back({start + half, length - half, Sans(8.0 + pick(8))});
    }
    std::vector<FrameSpec> frames;
    const int frameCount = 2 + pick(5);
    for (int f = 0; f < frameCount; ++f) frames.push_back(Frame(150.0 + pick(250), 80.0 + pick(300), 1 + pick(3), 10.0));
    Composer composer = MakeComposer();
    ASSERT_TRUE(composer.Compose(story, frames).ok);
    ExpectInvariants(composer.Result(), story);
    for (int edit = 0; edit < 4; ++edit) {
      SCOPED_TRACE("edit " + std::to_string(edit));
      // About one edit in four changes attributes only. The text keeps its length, so no run or
      // object has to be shifted, and the edit covers exactly the run that changed.
      if (pick(4) == 0) {
        // Change a character run's size, or a paragraph run's alignment.
        if (pick(2) == 0) {
          CharacterRun& run = story.characterRuns[size_t(pick(int(story.characterRuns.size())))];
          run.attributes.pointSize = 7.0 + pick(10);
          composer.NoteEdit(TextEdit{TextEdit::Kind::kAttributesChanged, run.start, run.length});
        } else {
          ParagraphRun& run = story.paragraphRuns[size_t(pick(int(story.paragraphRuns.size())))];
          run.attributes.alignment = static_cast<Alignment>(pick(5));
          composer.NoteEdit(TextEdit{TextEdit::Kind::kAttributesChanged, run.start, run.length});
        }
        ASSERT_TRUE(composer.Recompose(story, frames).ok);
        Composer fresh = MakeComposer();
        ASSERT_TRUE(fresh.Compose(story, frames).ok);
        ExpectSameComposition(composer.Result(), fresh.Result());
        continue;
      }
      // Insert text (now and then with a paragraph end in it) or delete some (now and then a
      // paragraph end), away from the objects and inside one character and one paragraph run.
      const auto size = static_cast<TextIndex>(story.text.size());
      TextIndex at = static_cast<TextIndex>(pick(int(size)));
      // Skips places on a placeholder or right after one, so the edit starts neither at an object
      // nor directly behind it.
      if (story.text[size_t(at)] == u'\uFFFC' || (at > 0 && story.text[size_t(at - 1)] == u'\uFFFC')) continue;
      // The search always finds a run, as the runs cover the text without gaps and at lies inside
      // it. The iterator is used below without a check for this reason.
      auto run = std::find_if(story.characterRuns.begin(), story.characterRuns.end(),
                              [&](const CharacterRun& r) { return at >= r.start && at < r.start + r.length; });
      const bool insert = pick(2) == 0 || run->length < 3;
      // A deletion stops at least one unit before the end of its character run, so the run never
      // becomes empty. If at is the run's last unit the length is 0 and the round is skipped.
      const TextIndex length = insert ? 1 + pick(30) : std::min<TextIndex>(1 + pick(5), run->start + run->length - at - 1);
      if (length <= 0) continue;
      if (!insert && story.text.substr(size_t(at), size_t(length)).find(u'\uFFFC') != std::u16string::npos) continue;
      auto paragraphRun = std::find_if(story.paragraphRuns.begin(), story.paragraphRuns.end(),
                                       [&](const ParagraphRun& r) { return at >= r.start && at < r.start + r.length; });
      // Also keeps the last unit of the paragraph run, which is its closing paragraph end. Only an
      // end that an earlier insertion put inside the run can be deleted.
      if (!insert && at + length >= paragraphRun->start + paragraphRun->length) continue;
      const TextIndex delta = insert ? length : -length;
      if (insert) {
        // Builds exactly length units: half of them w, one separator and the rest v. A length of 5
        // gives "ww", the separator and "vv", and a length of 1 only the separator.
        story.text.insert(size_t(at), std::u16string(size_t(length) / 2, u'w') + (pick(4) == 0 ? u"\r" : u" ") +
                                          std::u16string(size_t(length) - size_t(length) / 2 - 1, u'v'));
      } else {
        story.text.erase(size_t(at), size_t(length));
      }
      // The run that holds at takes the whole change in length and those after it only move. Runs
      // of both kinds then still cover the text without gaps, otherwise Recompose would refuse the
      // story.
      run->length += delta;
      for (auto r = run + 1; r != story.characterRuns.end(); ++r) r->start += delta;
      paragraphRun->length += delta;
      for (auto p = paragraphRun + 1; p != story.paragraphRuns.end(); ++p) p->start += delta;
      for (EmbeddedObject& o : story.objects) {
        // Objects behind the edit move with their placeholders. None can be at the edit's own
        // index or in the deleted stretch, as such places were skipped above.
        if (o.index > at) o.index += delta;
      }
      // Noted after text, runs and objects agree again, with the position and length of the edit
      // itself. Recompose then gets the updated story.
      composer.NoteEdit(TextEdit{insert ? TextEdit::Kind::kInserted : TextEdit::Kind::kDeleted, at, length});
      const ComposeResult r = composer.Recompose(story, frames);
      ASSERT_TRUE(r.ok) << r.message;
      ExpectInvariants(composer.Result(), story);
      Composer fresh = MakeComposer();
      ASSERT_TRUE(fresh.Compose(story, frames).ok);
      // The composer carries its result from edit to edit, so a small error left by one of them
      // would show here or in a later round.
      ExpectSameComposition(composer.Result(), fresh.Result());
    }
  }
}

// With the same story, the same frames and no edit noted, no parcel is set again. The call still
// succeeds.
TEST_F(RecomposeTest, NothingNotedRecomposesNothing) {
  const ComposeResult r = composer_.Recompose(story_, frames_);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.changedParcels.empty());
}

}  // namespace
