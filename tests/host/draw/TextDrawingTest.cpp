// Text frames drawn into a recording: each composed run a text leaf of its glyphs in its font, size
// and scaling, with its colours; the dynamic-documents context's calls around the drawn items, the
// story's text, each run and each table piece with its cells and borders; glyphs a font lacks drawn
// as notdef and marked so; a text mark rendered from its glyph outlines.
#include <gtest/gtest.h>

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

TEST_F(TextDrawingTest, TablesAndFootnotesAreContextsOfTheStoryAndEveryBeginIsEnded) {
  IDataBase* db = Open("story.qdoc");
  ASSERT_TRUE(db);
  qgm::Ref<qgm::Graphic> group = Draw(db, 20);
  const std::vector<std::string>& calls = Calls();
  auto at = std::find(calls.begin(), calls.end(), "table 102 in frame");
  ASSERT_NE(at, calls.end());
  const std::vector<std::string> table(at, at + 16);
  EXPECT_EQ(table, (std::vector<std::string>{"table 102 in frame", "cell 0,0", "end cell", "cell 0,1", "end cell",
                                             "cell 1,0", "end cell", "cell 1,1", "end cell", "cell 2,0", "end cell",
                                             "cell 2,1", "end cell", "borders", "end borders", "end table"}));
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

}  // namespace
}  // namespace drawtest
