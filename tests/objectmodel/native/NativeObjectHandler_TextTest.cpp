// The text handlers: parcels expand into their anchored items, runs and cross-references; runs into
// their adornments; footnotes into their parcels; quotes of text, glyph names, pages and selections.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "NativeModelTestSession.h"
#include "graphics/CapturePort.h"
#include "graphics/Graphic.h"
#include "graphics/Object.h"
#include "host/IDataBase.h"
#include "host/IDrawMgr.h"
#include "host/IDrawTargetPort.h"
#include "host/IDynamicDocumentsContext.h"
#include "host/IOffscreenPort.h"
#include "host/ISelectionManager.h"
#include "host/ISpreadList.h"
#include "host/ITextComposer.h"
#include "host/ITextModel.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "text/TextBuilder.h"
#include "text/TextCommands.h"

namespace {

using nativetest::Describe;

// The tests that use this story rely on fixed text indexes in it, such as 0, 68, 84 and 95, so a
// change to the text of text.qdoc moves what those numbers point at.
constexpr UID kMainStory{100};
// This story sits in no frame. The page test depends on that for its empty page string.
constexpr UID kQuoteStory{110};

// gtest builds a new fixture for each test, so each one opens text.qdoc in a session of its own.
// Identifiers come either from expansion, through Children and ParcelOfFrame, or from the
// utilities, through Range and Run, and several tests compare the two.
class NativeObjectHandler_TextTest : public ::testing::Test {
 protected:
  // The assertions are fatal, so gtest skips the test body when one fails; the tests can use fDoc,
  // fDB and fUtils without checking them.
  void SetUp() override {
    ASSERT_TRUE(fSession.problem().empty()) << fSession.problem();
    fDoc = fSession.Open("text.qdoc");
    ASSERT_NE(fDoc, nullptr) << fSession.problem();
    fDB = ::GetDataBase(fDoc);
    fUtils.reset(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
    ASSERT_TRUE(fUtils);
  }

  // Expands one object by a single level. The result lists the children as strings, while their
  // identifiers go to fAccepted, replacing those of the previous call. An empty wanted set leaves
  // the helper's own choice of types in place.
  std::vector<std::string> Children(const PreflightObjectID& object, std::set<ClassID> wanted = {}) {
    InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
    nativetest::FakeExpansionHelper helper(fSession.Service(), options);
    if (!wanted.empty()) helper.SetWanted(std::move(wanted));
    helper.SetCurrent(object);
    helper.nodes.insert(object);
    fSession.Service()->IterateChildren(&helper);
    fAccepted = helper.accepted;
    return helper.children;
  }

  // The text is translated before it is read, so the tests expect the words shown to a user, such
  // as "Footnote", and not a key.
  std::string Description(const PreflightObjectID& object) {
    QRString text;
    fSession.Service()->GetObjectDescription(&text, object);
    text.Translate();
    return text.GetUTF8String();
  }

  // Unlike Description, this reads the page string without translating it. Text that is on no page
  // gives an empty string.
  std::string Page(const PreflightObjectID& object) {
    QRString text;
    fSession.Service()->GetObjectPageString(&text, object);
    return text.GetUTF8String();
  }

  // The text parcel the first column of the frame shows.
  PreflightObjectID ParcelOfFrame(uint32 frame) {
    // The way goes in two steps, from the frame to its text content item and from there to that
    // item's children. The call to Children also overwrites fAccepted, so identifiers a test still
    // needs must be copied out first.
    const UID content = hosttext::TextContentOf(fDB, UID(frame));
    Children(fSession.ID(fDoc, kOTTextContent, content.Get()));
    for (const PreflightObjectID& child : fAccepted)
      if (child.GetClassID() == kOTTextParcel) return child;
    // A frame without a text parcel gives a nil identifier, which the caller has to check for.
    return {};
  }

  // The length goes to the utility as it is, negative values included; the clamping test needs
  // that.
  PreflightObjectID Range(UID story, int32 start, int32 length) {
    PreflightObjectID id;
    fUtils->MakeTextRangeObjectID(id, UIDRef(fDB, story), start, length);
    return id;
  }

  // Without an adornment class this names the plain run at the index; with one it names that
  // adornment of the run.
  PreflightObjectID Run(UID story, int32 index, ClassID adornment = kInvalidClass) {
    PreflightObjectID id;
    fUtils->MakeWaxRunAdornmentObjectID(id, UIDRef(fDB, story), index, adornment);
    return id;
  }

  // Members are destroyed in reverse order, so the session, declared first, outlives the utilities
  // pointer and the identifiers below it. Keep it first.
  nativetest::NativeModelTestSession fSession;
  // The document and its database are plain pointers that the fixture never releases.
  IDocument* fDoc = nullptr;
  IDataBase* fDB = nullptr;
  InterfacePtr<IPreflightObjectModelUtils> fUtils;
  // Holds the identifiers of the latest Children call, in the order the helper accepted them.
  std::vector<PreflightObjectID> fAccepted;
};

// The quote is cut and folded, but the count tells the length of the range. For {0, 26} the quote
// keeps a to y, drops z and adds an ellipsis, and still says 26 characters; for {26, 3} three
// white-space units show as one space and count as 3. A range of one unit gets no count at all.
TEST_F(NativeObjectHandler_TextTest, QuotesFoldWhitespaceDropIgnorablesAndCutAtTwentyFiveUnits) {
  // The quote story: a-z (0-25), tab return tab (26-28), soft hyphen and zero-width space (29-30),
  // 24 x (31-54), U+1F600 as a pair (55-56), "yz" (57-58), e acute (59), "a  \t b" (60-65).
  struct Case {
    // Both are in UTF-16 units, so {55, 4} takes two units for the emoji and one each for y and z.
    int32 start, length;
    const char* text;
  } cases[] = {
      {0, 26, "Text \u201cabcdefghijklmnopqrstuvwxy\u2026\u201d (26 characters)"},
      {0, 25, "Text \u201cabcdefghijklmnopqrstuvwxy\u201d (25 characters)"},
      {26, 3, "Text \u201c \u201d (3 characters)"},
      {29, 2, "Text (no visible text) (2 characters)"},
      // The 25th unit is the first half of a pair: the cut comes one unit earlier, still cut.
      {31, 27, "Text \u201cxxxxxxxxxxxxxxxxxxxxxxxx\u2026\u201d (27 characters)"},
      {55, 4, "Text \u201c\U0001F600yz\u201d (4 characters)"},
      {60, 6, "Text \u201ca b\u201d (6 characters)"},
      {0, 1, "Text \u201ca\u201d"},
      {0, 0, "Text (no visible text) (0 characters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(Description(Range(kQuoteStory, c.start, c.length)), c.text);
  }
}

// The code point is written in lower-case hexadecimal without padding: U+00E9 ends in e9 and
// U+1F600 in 1f600.
TEST_F(NativeObjectHandler_TextTest, GlyphsAreNamedWithTheirCodePoint) {
  struct Case {
    int32 start, length;
    const char* text;
  } cases[] = {
      {59, 1, "Glyph LATIN SMALL LETTER E WITH ACUTE e9"},
      {55, 2, "Glyph GRINNING FACE 1f600"},
      {0, 1, "Glyph LATIN SMALL LETTER A 61"},
  };
  for (const Case& c : cases) {
    PreflightObjectID id;
    // The utility takes only a start index; the length in the table serves just to pick the case
    // of the pair below.
    fUtils->MakeTextCharacterObjectID(id, UIDRef(fDB, kQuoteStory), c.start);
    // From here on the identifier made above lends only its document number; its range is replaced
    // by one covering units 55 and 56.
    if (c.length == 2) {
      // A pair is one code point: its description is the same from a two-unit character range.
      id = objectinstance::MakeTextRangeObjectID(
          kOTTextCharacter, id.GetDocumentID(),
          preflight::objectmodel::MakeTextBlock(UIDRef(fDB, kQuoteStory), c.start, 2));
    }
    EXPECT_EQ(Description(id), c.text);
  }
}

// The expected order is anchored items first, then the runs in text order, then the
// cross-references.
TEST_F(NativeObjectHandler_TextTest, AParcelOffersItsAnchoredItemsRunsAndCrossReferences) {
  // The first frame holds the heading, the paragraph with the footnote and the table's first rows;
  // the second the rest of the table, the cross-reference and the last paragraphs.
  const PreflightObjectID first = ParcelOfFrame(20);
  ASSERT_FALSE(first.IsNil());
  // The form is type, story, start and length, so this parcel covers the indexes 0 to 40.
  EXPECT_EQ(Describe(first), "OTTextParcel:100@0+41");
  const std::vector<std::string> children = Children(first);
  // Fatal, because the lines below index the first two children and start a range at the third.
  ASSERT_GE(children.size(), 3u);
  EXPECT_EQ(children[0], "OTTextFootnote:101");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The number of the table frame is left open.
  EXPECT_EQ(children[1].rfind("OTTableFrame:", 0), 0u);
  // The runs cover the parcel without a gap: 12 + 14 + 1 + 13 + 1 = 41, and each starts where the
  // one before it ends.
  EXPECT_EQ(std::vector<std::string>(children.begin() + 2, children.end()),
            (std::vector<std::string>{"OTWaxRun:100@0+12", "OTWaxRun:100@12+14", "OTWaxRun:100@26+1",
                                      "OTWaxRun:100@27+13", "OTWaxRun:100@40+1"}));

  // This replaces fAccepted, but the first parcel's children were returned by value and can still
  // be compared below.
  const PreflightObjectID second = ParcelOfFrame(21);
  const std::vector<std::string> rest = Children(second);
  EXPECT_EQ(rest[0].rfind("OTTableFrame:", 0), 0u);
  EXPECT_NE(rest[0], children[1]) << "each piece of the split table is its own frame";
  EXPECT_EQ(rest.back(), "OTXRefInText:105");
  // Runs of the second parcel start where the first parcel's text ended.
  EXPECT_NE(std::find(rest.begin(), rest.end(), "OTWaxRun:100@41+1"), rest.end());
}

TEST_F(NativeObjectHandler_TextTest, ARunOfOneParcelHasTheIdentifierTheUtilitiesBuild) {
  const PreflightObjectID parcel = ParcelOfFrame(20);
  // With only runs wanted, fAccepted holds no footnote or table frame, whose identifiers have no
  // run span to read.
  Children(parcel, {kOTWaxRun});
  ASSERT_FALSE(fAccepted.empty());
  // The loop walks fAccepted itself, so nothing inside it may call Children, which would replace
  // the vector under the iteration.
  for (const PreflightObjectID& run : fAccepted) {
    const nativetext::TextSpan span = nativetext::SpanOf(run);
    EXPECT_EQ(Run(kMainStory, span.start), run) << Describe(run);
  }
}

TEST_F(NativeObjectHandler_TextTest, AnEmptyBlockAndADamagedParcelOfferNoRuns) {
  PreflightObjectID parcel = ParcelOfFrame(20);
  // Copying the block of a real parcel keeps its story, thread and parcel key, so the length alone
  // makes the difference.
  std::optional<objectinstance::TextRangeBlock> block = objectinstance::ReadTextRange(parcel);
  ASSERT_TRUE(block);
  objectinstance::TextRangeBlock empty = *block;
  empty.length = 0;
  EXPECT_TRUE(
      Children(objectinstance::MakeTextRangeObjectID(kOTTextParcel, parcel.GetDocumentID(), empty)).empty());

  // An edit leaves the parcel to be composed again: its anchored items are still offered, its runs
  // not until it is composed.
  ASSERT_EQ(hosttext::InsertStoryText(UIDRef(fDB, kMainStory), 3, u"X"), kSuccess);
  // The identifier dates from before the edit and is used again unchanged. The table frame it
  // offered before is absent here too, which leaves the footnote alone.
  const std::vector<std::string> damaged = Children(parcel);
  EXPECT_EQ(damaged, (std::vector<std::string>{"OTTextFootnote:101"}));
  // Composed again, the runs are back, the heading one unit longer.
  InterfacePtr<ITextComposer> composer(fDoc, kTextComposerIID);
  ASSERT_TRUE(composer);
  composer->ComposeDocument();
  const std::vector<std::string> again = Children(parcel);
  // The X went in at index 3, inside the heading, so its run grows from 0+12 to 0+13.
  EXPECT_NE(std::find(again.begin(), again.end(), "OTWaxRun:100@0+13"), again.end())
      << ::testing::PrintToString(again);
}

// Each index falls in a run with a single adornment. The test goes from the run to the adornment
// by expansion and compares the result with the identifier the utilities build directly.
TEST_F(NativeObjectHandler_TextTest, RunsOfferTheirAdornments) {
  struct Case {
    int32 index;
    ClassID adornment;
    const char* description;
  } cases[] = {
      {68, kKentenAdornmentBoss, "Kenten"},
      {84, kRubyAdornmentBoss, "Ruby"},
      {95, kBulletAdornmentBoss, "Bullets and Numbering"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const PreflightObjectID run = Run(kMainStory, c.index);
    ASSERT_FALSE(run.IsNil());
    const std::vector<std::string> children = Children(run);
    // Fatal, since fAccepted[0] is read right after it.
    ASSERT_EQ(children.size(), 1u) << ::testing::PrintToString(children);
    // The start is read back from the run and not taken from the table.
    EXPECT_EQ(fAccepted[0], Run(kMainStory, nativetext::SpanOf(run).start, c.adornment));
    EXPECT_EQ(Description(fAccepted[0]), c.description);
    // The adornment and its run differ only in the class word and the type.
    std::optional<objectinstance::WaxRunBlock> a = objectinstance::ReadWaxRun(fAccepted[0]);
    std::optional<objectinstance::WaxRunBlock> r = objectinstance::ReadWaxRun(run);
    ASSERT_TRUE(a && r);
    EXPECT_EQ(a->range, r->range);
    EXPECT_EQ(r->adornment, objectinstance::kPlainWaxRunClass);
  }
  // A run without adornments has none; nor does a run when adornments are not wanted.
  EXPECT_TRUE(Children(Run(kMainStory, 0)).empty());
  // The run at 68 does have a kenten adornment, as the first case shows; here the wanted set holds
  // only plain runs, so it is filtered out.
  EXPECT_TRUE(Children(Run(kMainStory, 68), {kOTWaxRun}).empty());
}

TEST_F(NativeObjectHandler_TextTest, FootnotesOfferTheirParcelsAndTakeThePageOfTheirReference) {
  const PreflightObjectID footnote = fSession.ID(fDoc, kOTTextFootnote, 101);
  const std::vector<std::string> children = Children(footnote);
  ASSERT_EQ(children.size(), 1u);
  // fAccepted[0] is still the footnote's parcel, because Description and Page do not touch
  // fAccepted. Its 20 characters are 19 of visible sentence and one closing unit that the quote
  // shows as a space.
  EXPECT_EQ(Description(fAccepted[0]), "Text \u201cA note at the foot. \u201d (20 characters)");
  EXPECT_EQ(Description(footnote), "Footnote");
  EXPECT_EQ(Page(footnote), "1");
  EXPECT_EQ(Page(fAccepted[0]), "1");
}

TEST_F(NativeObjectHandler_TextTest, TextIsPlacedOnThePageOfItsFrame) {
  EXPECT_EQ(Page(Run(kMainStory, 0)), "1");
  // The first frame's text ends at index 40, so 68 belongs to the second frame, which is on page
  // 2.
  EXPECT_EQ(Page(Run(kMainStory, 68)), "2");
  EXPECT_EQ(Page(Range(kQuoteStory, 0, 3)), "") << "a story in no frame is on no page";
  const PreflightObjectID xref = fSession.ID(fDoc, kOTXRefInText, 105);
  EXPECT_EQ(Page(xref), "2");
  EXPECT_EQ(Description(xref), "Cross-reference Heading one");
}

TEST_F(NativeObjectHandler_TextTest, ShowingTextSelectsItAndBulletsAsAnInsertionPoint) {
  InterfacePtr<ISelectionManager> selection(fDoc, kSelectionManagerIID);
  ASSERT_TRUE(selection);
  ASSERT_TRUE(fSession.Service()->ShowObject(Run(kMainStory, 68)));
  EXPECT_EQ(selection->GetSelectionKind(), ISelectionManager::kText);
  const nativetext::TextSpan kenten = nativetext::SpanOf(Run(kMainStory, 68));
  // RangeData takes a start and an end, whereas a span holds a start and a length, hence the sum.
  EXPECT_EQ(selection->GetTextRange(), RangeData(kenten.start, kenten.start + kenten.length));
  const PreflightObjectID bullet = Run(kMainStory, 95, kBulletAdornmentBoss);
  ASSERT_TRUE(fSession.Service()->ShowObject(bullet));
  // The bullet's identifier carries the whole span of its run, yet only the start is used. The
  // result also shows that the second call replaced the kenten selection.
  EXPECT_EQ(selection->GetTextRange(), RangeData::InsertionPoint(nativetext::SpanOf(bullet).start));
}

// Lengths are stored as unsigned 4-byte words, so an unclamped -7 would read back as 4294967289.
TEST_F(NativeObjectHandler_TextTest, TextRangesClampANegativeLengthToZero) {
  const std::optional<objectinstance::TextRangeBlock> block =
      objectinstance::ReadTextRange(Range(kQuoteStory, 3, -7));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->length, 0u);
}

}  // namespace

// ---- one composed run, one identifier ------------------------------------------------------------

namespace {

// What a drawing told of its composed runs and their adornments, as identifiers built from the runs
// it passed, the way the plug-in's dynamic-documents context builds its run markers.
struct DrawnRun {
  // The identifier is built from the live run during drawing. The other fields are what the
  // utilities need to build it again afterwards, so the two can be compared.
  PreflightObjectID id;
  UIDRef story;
  int32 first = 0;
  ClassID adornment;
};
// The kernel creates the collectors from their class, so the test holds no pointer to them; they
// report through this shared list instead. It must be emptied before a drawing starts.
std::vector<DrawnRun>& DrawnRuns() {
  static std::vector<DrawnRun> runs;
  return runs;
}
// Collectors put this number into each identifier, so it has to be set before the first spread is
// drawn.
uint32& DrawnDocument() {
  static uint32 number = 0;
  return number;
}

// Four callbacks record a run: the two for plain runs, the one for adorned runs and the one for
// ruby. Apart from ReleaseGraphicRef, the others just return 0.
class RunCollector : public CQRUnknown<IDynamicDocumentsContext> {
 public:
  using CQRUnknown::CQRUnknown;
  // An object that is not a composed run, or has no text model, is passed over without a record.
  // The return value is 0 in both cases.
  int32 Note(IQRUnknown* run, ClassID adornment) {
    InterfacePtr<IWaxRun> wax(run, kWaxRunIID);
    InterfacePtr<ITextModel> model(wax ? wax->QueryTextModel() : nullptr);
    if (!wax || !model) return 0;
    const objectinstance::WaxRunBlock block = preflight::objectmodel::MakeWaxRunBlock(run, adornment);
    DrawnRuns().push_back({objectinstance::MakeWaxRunObjectID(DrawnDocument(), block), model->GetStoryRef(),
                           wax->GetFirstIndex(), adornment});
    return 0;
  }
  int32 PushDrawnItem(IQRUnknown*) override { return 0; }
  int32 PopDrawnItem() override { return 0; }
  int32 BeginStoryThread(const UIDRef&) override { return 0; }
  int32 EndStoryThread() override { return 0; }
  int32 BeginTextRun(IQRUnknown* run) override { return Note(run, objectinstance::kPlainWaxRunClass); }
  int32 EndTextRun() override { return 0; }
  // The second argument is ignored. A run reported more than once is recorded each time; the
  // test's set drops the repeats.
  int32 BeginTextRunAt(IQRUnknown* run, uint32) override {
    return Note(run, objectinstance::kPlainWaxRunClass);
  }
  int32 EndTextRunAt() override { return 0; }
  // The class of the drawn object becomes the adornment word, which sets this record apart from
  // that of the plain run.
  int32 BeginAdornedTextRun(IQRUnknown* run, uint32, IQRUnknown* object) override {
    return Note(run, ::GetClass(object));
  }
  int32 BeginRubyTextRun(IQRUnknown* run, uint32, IQRUnknown* object) override {
    return Note(run, ::GetClass(object));
  }
  int32 EndAdornedTextRun() override { return 0; }
  int32 BeginInlineGraphic(IQRUnknown*) override { return 0; }
  int32 EndInlineGraphic() override { return 0; }
  int32 BeginTable(const UIDRef&, UID) override { return 0; }
  int32 EndTable() override { return 0; }
  int32 BeginTableBorders(const UIDRef&) override { return 0; }
  int32 EndTableBorders() override { return 0; }
  int32 BeginTableCell(const GridAddress&) override { return 0; }
  int32 EndTableCell() override { return 0; }
  int32 BeginCellFill() override { return 0; }
  int32 EndCellFill() override { return 0; }
  int32 BeginCellStrokes() override { return 0; }
  int32 EndCellStrokes() override { return 0; }
  // This callback has real work to do: it drops the reference it is handed, so that the graphic
  // can be freed. A null reference is skipped.
  int32 ReleaseGraphicRef(ZIBRef ref) override {
    if (ref) qgm::FromHandle(ref)->Release();
    return 0;
  }
  int32 BeginFootnote(const UIDRef&) override { return 0; }
  int32 EndFootnote() override { return 0; }
  int32 BeginTextOnPath(IQRUnknown*) override { return 0; }
  int32 EndTextOnPath() override { return 0; }
  int32 BeginParagraphRule(int32) override { return 0; }
  int32 EndParagraphRule() override { return 0; }
  int32 BeginNoteAnchor(const UIDRef&) override { return 0; }
  int32 EndNoteAnchor() override { return 0; }
};

constexpr ClassID kRunCollectingHelperBoss{81980};
constexpr ImplementationID kRunCollectorImpl{81981};

// The class derives from the offscreen port, so it keeps the port, target and draw manager
// interfaces the test queries, and gets RunCollector as its dynamic-documents context.
hostkernel::DefinitionSet CollectingHelper() {
  hostkernel::DefinitionSet set;
  set.source = "composed-run identity test";
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<RunCollector>(kRunCollectorImpl, "collector"));
  set.classes.push_back({kRunCollectingHelperBoss,
                         "kRunCollectingHelperBoss",
                         hostkernel::ClassRef(kOffscreenPortBoss),
                         {{kDynamicDocumentsContextIID, kRunCollectorImpl}}});
  return set;
}

// This is a plain TEST because its session needs the extra class from the start and a different
// document, which the fixture does not provide.
TEST(ComposedRunIdentity, TheDrawingsRunsTheUtilitiesAndParcelExpansionNameEachRunAlike) {
  // Over the text example (two threaded stories, columns, footnotes, a table split over two frames,
  // kenten): every composed run and adornment the drawing reports has the identifier the utilities
  // build for its index, and parcel expansion offers exactly the text runs and adornments the
  // drawing reports.
  nativetest::NativeModelTestSession session(CollectingHelper());
  ASSERT_TRUE(session.problem().empty()) << session.problem();
  IDocument* doc = session.OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/text/garden.qdoc");
  ASSERT_NE(doc, nullptr) << session.problem();
  IDataBase* db = doc->GetDocDataBase();
  DrawnRuns().clear();
  DrawnDocument() = session.DocumentNumber(doc);
  // Zero is the value before any document is set, so it must not pass for a document number.
  ASSERT_NE(DrawnDocument(), 0u);

  InterfacePtr<ISpreadList> spreads(doc, kSpreadListIID);
  for (int32 i = 0; i < spreads->GetSpreadCount(); ++i) {
    qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
    // The captured graphics are thrown away after each spread; only the callbacks made during
    // drawing count.
    qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
    InterfacePtr<IQRUnknown> helper(CreateObject(kRunCollectingHelperBoss, kOffscreenPortIID));
    InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
    InterfacePtr<IDrawMgr> drawer(helper.get(), kDrawManagerIID);
    ASSERT_TRUE(target && drawer);
    // The port needs its target before Draw is called.
    target->SetTarget(qgm::ToHandle(capture.get()));
    InterfacePtr<IQRUnknown> view(helper.get(), IID(5634));
    ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
    ASSERT_TRUE(drawer->Draw(UIDRef(db, spreads->GetNthSpreadUID(i)), &context, 0));
  }
  const std::vector<DrawnRun> drawn = DrawnRuns();
  // Guards against an empty pass: had the drawing reported nothing, the loop below would check
  // nothing.
  ASSERT_GT(drawn.size(), 50u);

  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  ASSERT_TRUE(utils);
  // Being a set, it reduces runs drawn in several pieces to one entry each, as needed for the
  // comparison with the expansion.
  std::set<PreflightObjectID> fromDrawing;
  size_t adornments = 0;
  for (const DrawnRun& run : drawn) {
    PreflightObjectID id;
    utils->MakeWaxRunAdornmentObjectID(id, run.story, run.first, run.adornment);
    EXPECT_EQ(id, run.id) << Describe(run.id);
    fromDrawing.insert(run.id);
    // Adds 1 for an adornment and 0 for a plain run.
    adornments += run.adornment != objectinstance::kPlainWaxRunClass;
  }
  EXPECT_GT(adornments, 0u) << "the example's kenten are drawn as adorned runs";

  // Every object the native model offers below the document, breadth first.
  InterfacePtr<IPreflightOptions> options = session.NewOptions();
  std::set<PreflightObjectID> seen, fromExpansion;
  std::vector<PreflightObjectID> queue{session.ID(doc, kOTDocument, db->GetRootUID().Get())};
  // The limit ends the walk even if expansion kept offering new objects without end.
  while (!queue.empty() && seen.size() < 200000) {
    const PreflightObjectID object = queue.back();
    queue.pop_back();
    // An object can be offered by more than one parent; it is expanded only the first time, which
    // also keeps cycles from looping.
    if (!seen.insert(object).second) continue;
    // Runs of text: the drawing tells of table and inline runs as tables and inline items.
    const std::optional<objectinstance::WaxRunBlock> wax = objectinstance::ReadWaxRun(object);
    if ((object.GetClassID() == kOTWaxRun || object.GetClassID() == kOTWaxRunAdornment) && wax &&
        wax->runValue == IWaxRunValue::kTextRun)
      fromExpansion.insert(object);
    nativetest::FakeExpansionHelper helper(session.Service(), options);
    helper.SetCurrent(object);
    helper.nodes.insert(object);
    session.Service()->IterateChildren(&helper);
    for (const PreflightObjectID& child : helper.accepted) queue.push_back(child);
  }
  // Both directions are collected by description, so a failure prints which runs are missing and
  // on which side.
  std::vector<std::string> onlyDrawn, onlyExpanded;
  for (const PreflightObjectID& id : fromDrawing)
    if (!fromExpansion.count(id)) onlyDrawn.push_back(Describe(id));
  for (const PreflightObjectID& id : fromExpansion)
    if (!fromDrawing.count(id)) onlyExpanded.push_back(Describe(id));
  EXPECT_TRUE(onlyDrawn.empty()) << ::testing::PrintToString(onlyDrawn);
  EXPECT_TRUE(onlyExpanded.empty()) << ::testing::PrintToString(onlyExpanded);
  EXPECT_EQ(fromExpansion.size(), fromDrawing.size());
}

}  // namespace
