// Text frames drawn into a recording: each composed run a text leaf of its glyphs in its font, size
// and scaling, with its colours; the dynamic-documents context's calls around the drawn items, the
// story's text, each run and each table piece with its cells and borders; glyphs a font lacks drawn
// as notdef and marked so; a text mark rendered from its glyph outlines.
#include <gtest/gtest.h>

#include <cctype>

#include "DrawTestSupport.h"
#include "graphics/FontEngine.h"
#include "graphics/RasterPort.h"
#include "host/IDynamicDocumentsContext.h"
#include "host/IWaxRun.h"

namespace drawtest {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::string RunText(IQRUnknown* run) {
  InterfacePtr<IWaxRun> wax(run, kWaxRunIID);
  if (!wax) return "?";
  std::vector<WaxGlyph> glyphs;
  wax->GetGlyphs(&glyphs);
  return std::to_string(wax->GetFirstIndex()) + "+" + std::to_string(wax->GetLength()) + (glyphs.empty() ? " empty" : "");
}

// Writes every call it is given into Calls().
class LoggingContext : public CQRUnknown<IDynamicDocumentsContext> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Log(std::string s) {
    Calls().push_back(std::move(s));
    return 0;
  }
  int32 PushDrawnItem(IQRUnknown* item) override { return Log("push " + std::to_string(::GetUID(item).Get())); }
  int32 PopDrawnItem() override { return Log("pop"); }
  int32 BeginStoryThread(const UIDRef& s) override { return Log("story " + std::to_string(s.GetUID().Get())); }
  int32 EndStoryThread() override { return Log("end story"); }
  int32 BeginTextRun(IQRUnknown* run) override { return Log("run " + RunText(run)); }
  int32 EndTextRun() override { return Log("end run"); }
  int32 BeginTextRunAt(IQRUnknown* run, uint32 i) override { return Log("run " + RunText(run) + " #" + std::to_string(i)); }
  int32 EndTextRunAt() override { return Log("end run"); }
  int32 BeginAdornedTextRun(IQRUnknown* run, uint32, IQRUnknown*) override { return Log("adorned " + RunText(run)); }
  int32 BeginRubyTextRun(IQRUnknown* run, uint32, IQRUnknown*) override { return Log("ruby " + RunText(run)); }
  int32 EndAdornedTextRun() override { return Log("end adorned"); }
  int32 BeginInlineGraphic(IQRUnknown*) override { return Log("inline"); }
  int32 EndInlineGraphic() override { return Log("end inline"); }
  int32 BeginTable(const UIDRef& model, UID frame) override {
    return Log("table " + std::to_string(model.GetUID().Get()) + (frame.IsValid() ? " in frame" : ""));
  }
  int32 EndTable() override { return Log("end table"); }
  int32 BeginTableBorders(const UIDRef&) override { return Log("borders"); }
  int32 EndTableBorders() override { return Log("end borders"); }
  int32 BeginTableCell(const GridAddress& c) override {
    return Log("cell " + std::to_string(c.row) + "," + std::to_string(c.col));
  }
  int32 EndTableCell() override { return Log("end cell"); }
  int32 BeginCellFill() override { return Log("cell fill"); }
  int32 EndCellFill() override { return Log("end cell fill"); }
  int32 BeginCellStrokes() override { return Log("cell strokes"); }
  int32 EndCellStrokes() override { return Log("end cell strokes"); }
  int32 ReleaseGraphicRef(ZIBRef ref) override {
    if (ref) qgm::FromHandle(ref)->Release();
    return 0;
  }
  int32 BeginFootnote(const UIDRef&) override { return Log("footnote"); }
  int32 EndFootnote() override { return Log("end footnote"); }
  int32 BeginTextOnPath(IQRUnknown*) override { return Log("path text"); }
  int32 EndTextOnPath() override { return Log("end path text"); }
  int32 BeginParagraphRule(int32) override { return Log("rule"); }
  int32 EndParagraphRule() override { return Log("end rule"); }
  int32 BeginNoteAnchor(const UIDRef&) override { return Log("note"); }
  int32 EndNoteAnchor() override { return Log("end note"); }
};

constexpr ClassID kLoggingHelperBoss{81960};
constexpr ImplementationID kLoggingContextImpl{81961};

class TextDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    hostkernel::DefinitionSet set;
    set.source = "text drawing test";
    set.implementations.push_back(hostkernel::MakeHostImplementation<LoggingContext>(kLoggingContextImpl, "context"));
    set.classes.push_back({kLoggingHelperBoss, "kLoggingHelperBoss", hostkernel::ClassRef(kOffscreenPortBoss),
                           {{kDynamicDocumentsContextIID, kLoggingContextImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    Calls().clear();
  }
  void TearDown() override {
    fDoc = nullptr;
    hostdoc::CloseAllDocuments();
    qgm::ForgetFonts();
  }
  IDataBase* Open(const std::string& fixture) {
    IDocument* doc = nullptr;
    EXPECT_TRUE(hostdoc::OpenDocument(QLFile(Fixture(fixture)), hostdoc::OpenMode::kNormal, &doc).ok());
    fDoc.reset(doc);
    return doc ? doc->GetDocDataBase() : nullptr;
  }
  // Draws `item` through a helper that carries the logging context.
  qgm::Ref<qgm::Graphic> Draw(IDataBase* db, uint32 item) {
    qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
    qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
    InterfacePtr<IQRUnknown> helper(CreateObject(kLoggingHelperBoss, kOffscreenPortIID));
    InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
    InterfacePtr<IDrawMgr> drawer(helper.get(), kDrawManagerIID);
    InterfacePtr<IQRUnknown> view(helper.get(), IID(5634));
    target->SetTarget(qgm::ToHandle(capture.get()));
    ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
    EXPECT_TRUE(drawer->Draw(UIDRef(db, UID(item)), &context, 0));
    return group;
  }

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IDocument> fDoc;
};

TEST_F(TextDrawingTest, RunsAreTextLeavesInTheirFontsSizesAndColours) {
  // "Hi 一 " in black, then "there" in Red at 50% and 80% wide, DejaVu Sans 12 pt.
  IDataBase* db = Open("glyphs.qdoc");
  ASSERT_TRUE(db);
  qgm::Ref<qgm::Graphic> group = Draw(db, 20);
  EXPECT_EQ(qgm::Outline(*group), (std::vector<std::string>{"text 4 glyphs CMYK(0 0 0 1)", "text 6 glyphs CMYK(0 0.5 0.5 0)"}));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"push 20", "story 50", "run 0+4 #0", "end run", "run 4+7 #1", "end run",
                                               "end story", "pop"}));
  ASSERT_EQ(group->Children().size(), 2u);
  const auto* first = static_cast<const qgm::Text*>(group->Children()[0]->Leaf().path->Text());
  const auto* second = static_cast<const qgm::Text*>(group->Children()[1]->Leaf().path->Text());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetFont()->Facts().postScriptName, "DejaVuSans");
  EXPECT_FLOAT_EQ(first->CharMatrix().a, 12);
  EXPECT_FLOAT_EQ(first->CharMatrix().d, 12);
  EXPECT_FLOAT_EQ(second->CharMatrix().a, 9.6f);
  // The glyphs are the face's own; the one the font lacks is its notdef glyph, marked lacking.
  const hostfont::FontLookup face = hostfont::FindFont("DejaVu Sans", "Book");
  ASSERT_TRUE(face.face);
  EXPECT_EQ(first->Glyphs()[0].glyph, face.face->GlyphOf(U'H'));
  EXPECT_FALSE(first->Lacks(0));
  EXPECT_EQ(first->Glyphs()[3].glyph, face.face->Facts().notdefGlyph);
  EXPECT_TRUE(first->Lacks(3));
  // Glyphs lie in the frame where the composer set them, and render from their outlines.
  QRRect bounds;
  ASSERT_TRUE(group->Children()[0]->Leaf().path->Bounds(qgm::ToQRMatrix(group->Children()[0]->Leaf().pathMatrix), &bounds));
  EXPECT_GT(bounds.Left(), 35);
  EXPECT_LT(bounds.Right(), 337);
  qgm::Ref<qgm::Image> image = qgm::RenderMark(*group->Children()[0], QRMatrix(), false);
  ASSERT_TRUE(image);
  size_t inked = 0;
  for (uint64 i = 0; i < image->Buffer()->Size(); i += 4) inked += image->Buffer()->Data()[i + 3] > 0;
  EXPECT_GT(inked, 20u) << "the glyph outlines cover pixels";
}

TEST_F(TextDrawingTest, EachRunTakesItsOwnColourWhenTheFrameAndItsCellsDiffer) {
  // The frame's text is Red throughout; the table between its paragraphs has a Blue cell and one of
  // no colour (black). The cells' runs take their own colours and the frame's last paragraph is Red
  // again, in drawing order.
  IDataBase* db = Open("cell-colours.qdoc");
  ASSERT_TRUE(db);
  qgm::Ref<qgm::Graphic> group = Draw(db, 20);
  EXPECT_EQ(qgm::Outline(*group), (std::vector<std::string>{
                                      "text 16 glyphs CMYK(0 1 1 0)",
                                      "text 4 glyphs CMYK(1 1 0 0)",
                                      "text 5 glyphs CMYK(0 0 0 1)",
                                      "text 15 glyphs CMYK(0 1 1 0)",
                                  }));
}

TEST_F(TextDrawingTest, TablesAndFootnotesAreContextsOfTheStoryAndEveryBeginIsEnded) {
  IDataBase* db = Open("story.qdoc");
  ASSERT_TRUE(db);
  qgm::Ref<qgm::Graphic> group = Draw(db, 20);
  const std::vector<std::string>& calls = Calls();
  auto at = std::find(calls.begin(), calls.end(), "table 102 in frame");
  ASSERT_NE(at, calls.end());
  // Each cell's runs are drawn inside it: cell text lies in the frame of the table's piece.
  ASSERT_GE(calls.end() - at, 28);
  const std::vector<std::string> table(at, at + 28);
  EXPECT_EQ(table, (std::vector<std::string>{"table 102 in frame", "cell 0,0", "run 710+4 #0", "end run", "end cell",
                                             "cell 0,1", "run 714+5 #0", "end run", "end cell", "cell 1,0",
                                             "run 719+2 #0", "end run", "end cell", "cell 1,1", "run 721+6 #0", "end run",
                                             "end cell", "cell 2,0", "run 727+2 #0", "end run", "end cell", "cell 2,1",
                                             "run 729+5 #0", "end run", "end cell", "borders", "end borders",
                                             "end table"}));
  auto note = std::find(calls.begin(), calls.end(), "footnote");
  ASSERT_NE(note, calls.end());
  EXPECT_EQ(*(note + 1), "run 684+26 #0");
  // Balanced: every begin has its end, in nesting order.
  int depth = 0;
  for (const std::string& c : calls) {
    if (c.rfind("end ", 0) == 0 || c == "pop") --depth;
    else ++depth;
    EXPECT_GE(depth, 0) << c;
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(calls.front(), "push 20");
  EXPECT_EQ(calls.back(), "pop");
  // Each composed text run of the frame that sets glyphs is one text leaf.
  const size_t runs = std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c.rfind("run ", 0) == 0 && c.find(" empty") == std::string::npos;
  });
  size_t texts = 0;
  for (const std::string& l : qgm::Outline(*group)) texts += l.find("text ") != std::string::npos;
  EXPECT_EQ(texts, runs);
}

TEST_F(TextDrawingTest, AdornmentsCellFillsAndTableRulesArePaintedInTheirContexts) {
  // Kenten over red text, ruby, a bullet, text in a gradient, and a table ruled in a spot ink whose
  // cells are filled (one in an overprinted process colour, one in a gradient).
  IDataBase* db = Open("adorned.qdoc");
  ASSERT_TRUE(db);
  qgm::Ref<qgm::Graphic> group = Draw(db, 20);
  const std::string gold = "stroke 2 Separation Gold(1)";
  EXPECT_EQ(qgm::Outline(*group),
            (std::vector<std::string>{"text 4 glyphs CMYK(0 1 1 0)",
                                      "text 4 glyphs CMYK(0 1 1 0)",  // "Dots" and its marks
                                      "text 9 glyphs CMYK(0 0 0 1)",
                                      "text 4 glyphs CMYK(0 0 0 1)",
                                      "text 2 glyphs CMYK(0 0 0 1)",  // "ruby" and its ruby
                                      "text 6 glyphs CMYK(0 0 0 1)",
                                      "text 13 glyphs CMYK(0 0 0 1)",
                                      "text 1 glyphs CMYK(0 0 0 1)",  // the line and its bullet
                                      "text 8 glyphs axial CMYK 2 stops",
                                      "fill CMYK(1 0 0 0) overprint",
                                      "text 1 glyphs CMYK(0 0 0 1)",  // cell 0,0
                                      "text 1 glyphs CMYK(0 0 0 1)",
                                      gold,  // cell 0,1 and its left edge
                                      "text 1 glyphs CMYK(0 0 0 1)",
                                      gold + " overprint",  // cell 1,0 and its top edge
                                      "fill axial CMYK 2 stops",
                                      "text 1 glyphs CMYK(0 0 0 1)",
                                      gold,
                                      gold,  // cell 1,1
                                      gold + " overprint",
                                      gold,
                                      gold,
                                      gold,  // the border: top first
                                      "text 3 glyphs CMYK(0 0 0 1)"}));
  const std::vector<std::string>& calls = Calls();
  auto at = std::find(calls.begin(), calls.end(), "table 60 in frame");
  ASSERT_GE(calls.end() - at, 32);
  EXPECT_EQ(std::vector<std::string>(at, at + 32),
            (std::vector<std::string>{
                "table 60 in frame", "cell 0,0",         "cell fill",        "end cell fill", "run 53+2 #0",
                "end run",           "end cell",         "cell 0,1",         "run 55+2 #0",   "end run",
                "cell strokes",      "end cell strokes", "end cell",         "cell 1,0",      "run 57+2 #0",
                "end run",           "cell strokes",     "end cell strokes", "end cell",      "cell 1,1",
                "cell fill",         "end cell fill",    "run 59+2 #0",      "end run",       "cell strokes",
                "end cell strokes",  "end cell",         "borders",          "end borders",   "end table",
                "run 48+1 empty #1", "end run"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "footnote"), 0) << "cells are no footnotes";
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.begin() + 12),
            (std::vector<std::string>{"run 0+4 #0", "adorned 0+4", "end adorned", "end run", "run 4+9 #1",
                                      "end run", "run 13+4 #2", "ruby 13+4", "end adorned", "end run"}));

  // Where the marks lie: kenten above its characters, ruby above its base, the bullet before its
  // line; the cells and rules on the table's grid of 60 + 80 points.
  const auto& marks = group->Children();
  ASSERT_EQ(marks.size(), 24u);
  const auto bounds = [&](size_t i) {
    QRRect b;
    EXPECT_TRUE(marks[i]->Leaf().path->Bounds(qgm::ToQRMatrix(marks[i]->Leaf().pathMatrix), &b)) << i;
    return b;
  };
  EXPECT_LT(bounds(1).Bottom(), bounds(0).Top() + 3) << "kenten sit above the text";
  EXPECT_GE(bounds(1).Left(), bounds(0).Left() - 1);
  EXPECT_LE(bounds(1).Right(), bounds(0).Right() + 1);
  EXPECT_LT(bounds(4).Bottom(), bounds(3).Top() + 3) << "ruby sits above its base";
  EXPECT_LE(bounds(7).Right(), bounds(6).Left()) << "the bullet comes before its line";
  const QRRect cell00 = bounds(9), cell11 = bounds(15);
  EXPECT_NEAR(cell00.Width(), 60, 1e-6);
  EXPECT_NEAR(cell11.Width(), 80, 1e-6);
  EXPECT_NEAR(cell11.Height(), 24, 1e-6);
  EXPECT_NEAR(cell11.Left(), cell00.Right(), 1e-6);
  EXPECT_NEAR(cell11.Top(), cell00.Bottom(), 1e-6);
  EXPECT_GE(cell00.Top(), bounds(8).Bottom()) << "the table stands below the text before it";
  // The border's top runs along the table's top over both columns (half the weight each side).
  const QRRect top = bounds(19);
  EXPECT_NEAR(top.Left(), cell00.Left() - 1, 1e-6);
  EXPECT_NEAR(top.Right(), cell11.Right() + 1, 1e-6);
  EXPECT_NEAR(top.Top(), cell00.Top() - 1, 1e-6);
  // A gradient spans its cell, the text's the frame (in the frame's inner coordinates).
  const QRMatrix m = qgm::ToQRMatrix(marks[15]->Leaf().colorMatrix);
  const qgm::Paint* cellSky = marks[15]->Leaf().colorPaint.get();
  EXPECT_NEAR(m.A() * cellSky->Coords()[0] + m.Tx(), cell11.Left(), 1e-4);
  EXPECT_NEAR(m.A() * cellSky->Coords()[2] + m.Tx(), cell11.Right(), 1e-4);
  EXPECT_FLOAT_EQ(marks[8]->Leaf().colorPaint->Coords()[0], 36);
  EXPECT_FLOAT_EQ(marks[8]->Leaf().colorPaint->Coords()[2], 336);
}

TEST_F(TextDrawingTest, ATableSplitOverTwoFramesDrawsEachPieceInItsFrame) {
  // Eight rows of 20 pt: the first frame holds some below its heading, the second frame the rest
  // at its top, where none of its lines holds the table's run.
  IDataBase* db = Open("split-table.qdoc");
  ASSERT_TRUE(db);
  const auto cellsOf = [&](uint32 frame) {
    Calls().clear();
    qgm::Ref<qgm::Graphic> group = Draw(db, frame);
    std::vector<std::string> cells;
    for (const std::string& c : Calls())
      if ((c.rfind("cell ", 0) == 0 && std::isdigit(static_cast<unsigned char>(c[5]))) || c.rfind("table ", 0) == 0)
        cells.push_back(c);
    size_t rules = 0;
    for (const std::string& l : qgm::Outline(*group)) rules += l.rfind("stroke ", 0) == 0;
    return std::make_pair(cells, rules);
  };
  const auto [first, firstRules] = cellsOf(20);
  const auto [second, secondRules] = cellsOf(21);
  ASSERT_GE(first.size(), 2u);
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(first.front(), "table 60 in frame");
  EXPECT_EQ(second.front(), "table 60 in frame");
  EXPECT_EQ(first.size() - 1 + second.size() - 1, 8u) << "each row is drawn once, in one of the frames";
  EXPECT_EQ(second.back(), "cell 7,0");
  EXPECT_EQ(first[1], "cell 0,0");
  EXPECT_EQ(second[1], "cell " + std::to_string(first.size() - 1) + ",0");
  // Each piece is ruled round and between its rows.
  EXPECT_EQ(firstRules, 4 + (first.size() - 2));
  EXPECT_EQ(secondRules, 4 + (second.size() - 2));
}

}  // namespace
}  // namespace drawtest
