// The text edit commands change the story, tell the document's observers which frames changed, leave
// only what they touched to compose again, and undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "TextTestSupport.h"
#include "host/AttributeBossList.h"
#include "host/CmdUtils.h"
#include "host/IAttributeStrand.h"
#include "host/IFootnote.h"
#include "host/IGeometry.h"
#include "host/IItemVisibilityUtils.h"
#include "host/ILayoutUtils.h"
#include "host/IPageItemUtils.h"
#include "host/IParcelList.h"
#include "host/IRelatedObjects.h"
#include "host/IStyleGroupManager.h"
#include "host/ISubject.h"
#include "host/ITextColumn.h"
#include "host/ITextContent.h"
#include "host/ITextModel.h"
#include "host/ITextRunAttributes.h"
#include "host/ITextScanner.h"
#include "host/ITransform.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxStrand.h"
#include "host/Session.h"
#include "host/document/Recording.h"
#include "text/TextCommands.h"

namespace texttest {
namespace {

using doctest::Log;
using doctest::Whats;

constexpr uint32 kMain = 100;

class TextCommandsTest : public TextDocumentTest {
 protected:
  TextCommandsTest() : TextDocumentTest() {}
  void SetUp() override {
    ASSERT_TRUE(doctest::DefineRecorders().ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    OpenFixture("story.qdoc");
    fObserver.reset(static_cast<doctest::RecordingObserver*>(
        static_cast<IObserver*>(CreateObject(doctest::kRecordingObserverBoss, kObserverIID))));
    fSubject = InterfacePtr<ISubject>(fDoc, kSubjectIID);
    for (IID p : kProtocols) fObserver->Watch(fSubject, p);
    Log().clear();
  }
  void TearDown() override {
    if (fObserver) {
      for (IID p : kProtocols) fObserver->Unwatch(fSubject, p);
    }
    fObserver.reset();
    fSubject.reset();
    TextDocumentTest::TearDown();
  }

  std::u16string Text(int32 start, int32 length) {
    InterfacePtr<ITextScanner> s = At<ITextScanner>(UID(kMain));
    WideString w;
    s->CopyText(start, length, &w);
    return w.Units();
  }
  bool Pending() {
    InterfacePtr<IStoryList> list(fDoc, kStoryListIID);
    return list->IsCompositionPending();
  }
  // The keys of the main story's column parcels, frame A's two then frame B's.
  std::vector<ParcelKey> ColumnKeys() {
    std::vector<ParcelKey> keys;
    for (uint32 frame : {20u, 21u}) {
      InterfacePtr<IRelatedObjects> r = At<IRelatedObjects>(UID(frame), kRelatedObjectsIID);
      InterfacePtr<IRelatedObjects> content = At<IRelatedObjects>(r->GetChildUID(r->GetChildCount() - 1), kRelatedObjectsIID);
      for (int32 i = 0; i < content->GetChildCount(); ++i)
        keys.push_back(At<ITextColumn>(content->GetChildUID(i))->GetParcelKey());
    }
    return keys;
  }

  static constexpr IID kProtocols[] = {hosttext::kFrameTextChangedProtocol, hosttext::kStoryListChangedProtocol,
                                       hosttext::kTrackedChangesProtocol};
  InterfacePtr<doctest::RecordingObserver> fObserver;
  InterfacePtr<ISubject> fSubject;
};

TEST_F(TextCommandsTest, TypingDamagesOnlyItsParcelAndUndoes) {
  // A word typed into the first column tells the frames' and the story list's protocols, leaves the
  // first column's parcel (and none after it) to compose again, and undoes and redoes.
  const std::u16string before = Text(0, 12);
  ASSERT_EQ(before, U("Garden notes"));
  ASSERT_EQ(hosttext::InsertStoryText(Story(kMain), 7, U("herb ")), kSuccess);
  EXPECT_EQ(Text(0, 17), U("Garden herb notes"));
  ASSERT_EQ(Whats(), (std::vector<std::string>{"5837:5837", "568:568"}));
  EXPECT_EQ(Log()[0].items.UIDs(), (std::vector<UID>{UID(20), UID(21)})) << "the story's frames changed";
  EXPECT_TRUE(Pending());
  InterfacePtr<IParcelList> parcels = At<IParcelList>(UID(kMain));
  const std::vector<ParcelKey> keys = ColumnKeys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_TRUE(parcels->IsParcelDamaged(keys[0]));
  EXPECT_FALSE(parcels->IsParcelDamaged(keys[1]));
  EXPECT_FALSE(parcels->IsParcelDamaged(keys[2]));
  Compose();
  EXPECT_FALSE(Pending());
  EXPECT_FALSE(parcels->IsParcelDamaged(keys[0]));
  EXPECT_EQ(parcels->GetParcelFirstIndex(keys[0]), 0);

  Log().clear();
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Text(0, 12), before);
  EXPECT_TRUE(Log().empty()) << "undo sends nothing itself";
  EXPECT_TRUE(Pending()) << "the composition notices the story changed back";
  Compose();
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Text(0, 17), U("Garden herb notes"));
}

TEST_F(TextCommandsTest, ComposedRunObjectsLastAsLongAsTheirLayout) {
  // The runs of a composed line are the same objects to every walk of the wax while the layout
  // stands; an edit lays the story out again, and the walks after it see the new runs while a run
  // held from before still answers as it did.
  InterfacePtr<IQRUnknown> holder(At<ITextModel>(UID(kMain))->QueryWaxStrand());
  InterfacePtr<IWaxStrand> wax(holder, kWaxStrandIID);
  ASSERT_TRUE(wax);
  auto firstRun = [&] {
    std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
    IWaxLine* line = it->GetFirstWaxLine(0);
    return InterfacePtr<IWaxRun>(line ? static_cast<IWaxRun*>(line->QueryRun(0)) : nullptr);
  };
  InterfacePtr<IWaxRun> before = firstRun();
  ASSERT_TRUE(before);
  const int32 length = before->GetLength();
  EXPECT_EQ(firstRun().get(), before.get());
  InterfacePtr<ITextRunAttributes> attributes(before, kTextRunAttributesIID);
  ASSERT_TRUE(attributes);
  InterfacePtr<IQRFont> font(attributes->QueryFont());
  ASSERT_TRUE(font);
  InterfacePtr<IQRFont> again(attributes->QueryFont());
  EXPECT_EQ(again->GetFamilyName().GetUTF8String(), font->GetFamilyName().GetUTF8String());

  ASSERT_EQ(hosttext::InsertStoryText(Story(kMain), 2, U("xyz")), kSuccess);
  InterfacePtr<IWaxRun> shifted = firstRun();
  ASSERT_TRUE(shifted);
  EXPECT_NE(shifted.get(), before.get()) << "the edit laid the story out again";
  Compose();
  InterfacePtr<IWaxRun> after = firstRun();
  ASSERT_TRUE(after);
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(after->GetLength(), length + 3);
  EXPECT_EQ(before->GetLength(), length) << "a run held from before keeps its answers";
  EXPECT_EQ(firstRun().get(), after.get());

  // A change of attributes alone gives runs read with the new attributes, composed or not.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  Compose();
  InterfacePtr<IWaxRun> undone = firstRun();
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->GetLength(), length);
  hosttext::AttrSet overprint;
  overprint.Set(kTextAttrOverprintFill, true);
  ASSERT_EQ(hosttext::ApplyCharacterAttributes(Story(kMain), 0, length, overprint), kSuccess);
  Compose();
  InterfacePtr<ITextRunAttributes> set(firstRun(), kTextRunAttributesIID);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetOverprint(0), 1);
  EXPECT_EQ(InterfacePtr<ITextRunAttributes>(undone, kTextRunAttributesIID)->GetOverprint(0), 0);
}

// What a composed run answers, to compare a held run with what it answered when it was handed out.
struct RunAnswers {
  int32 first = 0, length = 0, adornments = 0, overprint = 0;
  double x = 0, baseline = 0, width = 0;
  UID frame;
  ParcelKey parcel;
  std::vector<std::tuple<uint32, int32, double, double, double>> glyphs;
  friend bool operator==(const RunAnswers&, const RunAnswers&) = default;
};
RunAnswers AnswersOf(const IWaxRun* run) {
  RunAnswers a;
  a.first = run->GetFirstIndex(), a.length = run->GetLength(), a.adornments = run->GetAdornments(nullptr);
  a.x = run->GetX(), a.baseline = run->GetBaseline(), a.width = run->GetWidth();
  a.frame = run->GetFrameUID(), a.parcel = run->GetParcelKey();
  InterfacePtr<ITextRunAttributes> attributes(run, kTextRunAttributesIID);
  a.overprint = attributes ? attributes->GetOverprint(0) : -1;
  std::vector<WaxGlyph> glyphs;
  run->GetGlyphs(&glyphs);
  for (const WaxGlyph& g : glyphs) a.glyphs.emplace_back(g.glyphId, g.textIndex, g.x, g.y, g.advance);
  return a;
}

TEST_F(TextCommandsTest, HeldRunsAnswerAsComposedThroughEditsUndoAndClosing) {
  // Every run of the story (its own thread and its footnote's) held while the story is edited,
  // composed again, undone and its document closed answers what it answered when it was handed out,
  // wherever it lies (runs after an edit are moved by it); so does a run asked of a line held over
  // the edit. The walks after each change see the runs of the text as it is.
  InterfacePtr<IQRUnknown> holder(At<ITextModel>(UID(kMain))->QueryWaxStrand());
  InterfacePtr<IWaxStrand> wax(holder, kWaxStrandIID);
  ASSERT_TRUE(wax);
  struct Held {
    InterfacePtr<IWaxRun> run;
    RunAnswers answers;
  };
  auto walk = [&] {
    std::vector<Held> out;
    std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
    for (IWaxLine* line = it->GetFirstWaxLine(0); line; line = it->GetNextWaxLine()) {
      for (int32 i = 0; i < line->GetRunCount(); ++i) {
        InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(line->QueryRun(i)));
        if (run) out.push_back({run, AnswersOf(run.get())});
      }
    }
    return out;
  };
  auto expectKept = [](const std::vector<Held>& held, const std::string& when) {
    for (size_t i = 0; i < held.size(); ++i)
      EXPECT_EQ(AnswersOf(held[i].run.get()), held[i].answers) << "run " << i << " " << when;
  };
  hosttext::AttrSet overprint;
  overprint.Set(kTextAttrOverprintFill, true);
  struct Case {
    const char* name;
    std::function<ErrorCode()> edit;
  };
  const Case cases[] = {
      {"typed at the start", [&] { return hosttext::InsertStoryText(Story(kMain), 2, U("xyz")); }},
      {"deleted at the start", [&] { return hosttext::DeleteStoryText(Story(kMain), 0, 3); }},
      {"attributes", [&] { return hosttext::ApplyCharacterAttributes(Story(kMain), 0, 6, overprint); }},
  };
  std::vector<std::vector<Held>> kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Held> held = walk();
    ASSERT_GT(held.size(), 2u);
    std::unique_ptr<IWaxIterator> lineHolder(wax->NewWaxIterator());
    IWaxLine* lastLine = lineHolder->GetFirstWaxLine(held.back().answers.first);
    ASSERT_TRUE(lastLine);
    ASSERT_EQ(c.edit(), kSuccess);
    expectKept(held, "after the edit");
    InterfacePtr<IWaxRun> fromLine(static_cast<IWaxRun*>(lastLine->QueryRun(lastLine->GetRunCount() - 1)));
    ASSERT_TRUE(fromLine);
    EXPECT_EQ(AnswersOf(fromLine.get()), held.back().answers) << "a line held over the edit";
    Compose();
    expectKept(held, "composed again");
    const std::vector<Held> now = walk();
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now.front().answers, held.front().answers) << "the walk sees the edited text";
    ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
    Compose();
    expectKept(held, "undone");
    EXPECT_EQ(walk().front().answers, held.front().answers);
    kept.push_back(std::move(held));
  }
  fDoc.reset();
  hostdoc::CloseAllDocuments();
  for (const auto& held : kept) expectKept(held, "the document closed");
}

TEST_F(TextCommandsTest, FramesTextFollowsEditsUndoAndRedo) {
  // Each frame's text content starts where its first column's parcel starts and spans to the end of
  // its last; a frame left without text starts where the text before it ends. Asked again after an
  // edit (before and after composing it), an undo and a redo, both give what the parcels now hold.
  auto content = [&](uint32 frame) {
    InterfacePtr<IRelatedObjects> r = At<IRelatedObjects>(UID(frame), kRelatedObjectsIID);
    return At<ITextContent>(r->GetChildUID(r->GetChildCount() - 1));
  };
  InterfacePtr<ITextContent> a = content(20), b = content(21);
  ASSERT_TRUE(a && b);
  InterfacePtr<IParcelList> parcels = At<IParcelList>(UID(kMain));
  auto expect = [&](const std::string& when) {
    const std::vector<ParcelKey> keys = ColumnKeys();
    ASSERT_EQ(keys.size(), 3u);
    auto first = [&](ParcelKey k) { return parcels->GetParcelFirstIndex(k); };
    auto end = [&](ParcelKey k) { return first(k) + parcels->GetParcelTextSpan(k); };
    EXPECT_EQ(a->GetTextStart(), first(keys[0])) << when;
    EXPECT_EQ(a->GetTextSpan(), end(keys[1]) - first(keys[0])) << when;
    const bool bHasText = parcels->GetParcelTextSpan(keys[2]) > 0;
    EXPECT_EQ(b->GetTextStart(), bHasText ? first(keys[2]) : end(keys[1])) << when;
    EXPECT_EQ(b->GetTextSpan(), bHasText ? end(keys[2]) - first(keys[2]) : 0) << when;
  };
  expect("as opened");
  const int32 bStart = b->GetTextStart();
  ASSERT_GT(bStart, 0);
  std::u16string lots;
  for (int i = 0; i < 150; ++i) lots += U("more words to set ");
  struct Case {
    const char* name;
    std::function<ErrorCode()> edit;
    bool fillsB;  // the edit sets text in frame B
  };
  const Case cases[] = {
      {"typed in the first frame", [&] { return hosttext::InsertStoryText(Story(kMain), 2, U("xyz")); },
       false},
      {"deleted in the first frame", [&] { return hosttext::DeleteStoryText(Story(kMain), 0, 4); }, false},
      {"typed into the second frame", [&] { return hosttext::InsertStoryText(Story(kMain), 2, lots); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.edit(), kSuccess);
    expect("edited");
    Compose();
    expect("composed");
    EXPECT_EQ(b->GetTextSpan() > 0, c.fillsB);
    ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
    expect("undone");
    Compose();
    expect("undone and composed");
    EXPECT_EQ(b->GetTextStart(), bStart);
    ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
    Compose();
    expect("redone");
    ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
    Compose();
  }
}

TEST_F(TextCommandsTest, DeletingAPlaceholderTakesItsFootnoteAndUndoBringsItBack) {
  // Deleting the text that holds the footnote's reference deletes the footnote with its thread;
  // undo brings both back.
  InterfacePtr<ITextModel> model = At<ITextModel>(UID(kMain));
  const int32 total = model->TotalLength();
  ASSERT_TRUE(fDB->IsValidUID(UID(101)));
  ASSERT_EQ(hosttext::DeleteStoryText(Story(kMain), 24, 8), kSuccess);  // "warmth\ufffc a"
  EXPECT_FALSE(fDB->IsValidUID(UID(101)));
  EXPECT_EQ(model->FindStoryThreadStart(UID(101), 0), -1);
  EXPECT_EQ(model->TotalLength(), total - 8 - 26);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_TRUE(fDB->IsValidUID(UID(101)));
  EXPECT_EQ(model->TotalLength(), total);
  InterfacePtr<IFootnote> fn = At<IFootnote>(UID(101));
  ASSERT_TRUE(fn);
  EXPECT_EQ(fn->GetReferenceIndex(), 30);
  EXPECT_EQ(fn->GetNumber(), 1);
}

TEST_F(TextCommandsTest, StylesAndAttributesApplyToTheirRuns) {
  // A character style replaces the runs' style and overrides; paragraph attributes go to whole
  // paragraphs; both undo.
  InterfacePtr<IStyleGroupManager> chars(
      static_cast<IStyleGroupManager*>(fDoc->GetDocWorkSpace().Instantiate(kCharStyleGroupManagerIID)));
  const UID emphasis = chars->FindStyleByName(QRString("Emphasis"));
  ASSERT_TRUE(emphasis.IsValid());
  InterfacePtr<IAttributeStrand> strand(static_cast<IAttributeStrand*>(
      At<ITextModel>(UID(kMain))->QueryStrand(kCharAttrStrand, kAttributeStrandIID)));
  ASSERT_TRUE(strand);
  EXPECT_EQ(strand->GetStyleUID(0), chars->GetRootStyleUID());
  ASSERT_EQ(hosttext::ApplyCharacterAttributes(Story(kMain), 0, 6, {}, emphasis), kSuccess);
  int32 start = -1, length = -1;
  EXPECT_EQ(strand->GetStyleUID(2, &start, &length), emphasis);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 6);
  hosttext::AttrSet indent;
  indent.Set(kParaAttrLeftIndent, 9.0);
  ASSERT_EQ(hosttext::ApplyParagraphAttributes(Story(kMain), 3, 2, indent), kSuccess);
  InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
      At<ITextModel>(UID(kMain))->QueryStrand(kParaAttrStrand, kAttributeStrandIID)));
  AttributeBossList overrides;
  paras->GetLocalOverrides(0, &overrides, &start, &length);
  EXPECT_EQ(overrides.CountBosses(), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 13) << "the whole heading paragraph";
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(strand->GetStyleUID(0), chars->GetRootStyleUID());
}

TEST_F(TextCommandsTest, EditsThatWouldBreakTheStoryAreRefused) {
  // A placeholder cannot be typed, a deletion cannot take a thread's closing paragraph end or cross
  // into another thread, a style of another kind is not a character style; nothing is sent.
  InterfacePtr<ITextModel> model = At<ITextModel>(UID(kMain));
  const int32 own = model->GetPrimaryStoryThreadSpan();
  EXPECT_EQ(hosttext::InsertStoryText(Story(kMain), 3, U("\xEF\xBF\xBC")), kInvalidParameterError);
  EXPECT_EQ(hosttext::DeleteStoryText(Story(kMain), own - 3, 3), kInvalidParameterError);
  EXPECT_EQ(hosttext::DeleteStoryText(Story(kMain), own - 3, 10), kInvalidParameterError);
  EXPECT_EQ(hosttext::InsertStoryText(Story(kMain), model->TotalLength(), U("x")), kInvalidParameterError);
  InterfacePtr<IStyleGroupManager> paras(
      static_cast<IStyleGroupManager*>(fDoc->GetDocWorkSpace().Instantiate(kParaStyleGroupManagerIID)));
  EXPECT_EQ(hosttext::ApplyCharacterAttributes(Story(kMain), 0, 2, {}, paras->FindStyleByName(QRString("Body"))),
            kInvalidParameterError);
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(CmdUtils::CanUndo(fDB));
}

TEST_F(TextCommandsTest, FrameColumnsAndThreadsChangeTheLayout) {
  // Giving frame B two columns makes a column more and composes again; threading frame B out of the
  // story leaves frame A's columns alone to hold it.
  ASSERT_EQ(hosttext::SetTextFrameColumns(UIDRef(fDB, UID(21)), 2, 8), kSuccess);
  EXPECT_EQ(ColumnKeys().size(), 4u);
  EXPECT_TRUE(Pending());
  Compose();
  ASSERT_EQ(hosttext::SetTextFrameStory(UIDRef(fDB, UID(21)), kInvalidUID, 0), kSuccess);
  Compose();
  InterfacePtr<IParcelList> parcels = At<IParcelList>(UID(kMain));
  EXPECT_EQ(parcels->GetParcelCount(), 2) << "frame A's columns alone";
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  Compose();
  EXPECT_EQ(ColumnKeys().size(), 3u);
  EXPECT_EQ(parcels->GetParcelCount(), 3);
}

TEST_F(TextCommandsTest, FramePartsStandWhereTheirFrameIsThroughColumnChangesAndUndo) {
  // The content and the columns of a frame are page items below it: their parents lead to the
  // frame, and the spread, layer, page, pasteboard place and visibility are the frame's.
  InterfacePtr<IPageItemUtils> items(UtilsBoss::QueryUtils<IPageItemUtils>());
  InterfacePtr<IItemVisibilityUtils> vis(UtilsBoss::QueryUtils<IItemVisibilityUtils>());
  InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
  auto check = [&](size_t columns) {
    InterfacePtr<IRelatedObjects> frame = At<IRelatedObjects>(UID(21), kRelatedObjectsIID);
    const UID contentUID = frame->GetChildUID(frame->GetChildCount() - 1);
    InterfacePtr<IRelatedObjects> content = At<IRelatedObjects>(contentUID, kRelatedObjectsIID);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->GetParentUID(), UID(21));
    ASSERT_EQ(content->GetChildCount(), int32(columns));
    EXPECT_EQ(content->GetDescendants(kTextColumnIID, 0).UIDs().size(), columns);
    InterfacePtr<IGeometry> frameGeometry = At<IGeometry>(UID(21), kGeometryIID);
    std::vector<UID> parts{contentUID};
    for (int32 i = 0; i < content->GetChildCount(); ++i) parts.push_back(content->GetChildUID(i));
    for (UID part : parts) {
      SCOPED_TRACE(part.Get());
      InterfacePtr<IRelatedObjects> r = At<IRelatedObjects>(part, kRelatedObjectsIID);
      if (part != contentUID) {
        EXPECT_EQ(r->GetParentUID(), contentUID);
        EXPECT_EQ(r->GetChildCount(), 0);
      }
      EXPECT_EQ(r->GetSpreadUID(), frame->GetSpreadUID());
      EXPECT_EQ(r->GetLayerUID(), frame->GetLayerUID());
      EXPECT_TRUE(At<ITransform>(part, kTransformIID)->GetInnerToParentMatrix().IsIdentity());
      EXPECT_EQ(At<IGeometry>(part, kGeometryIID)->GetInnerToPasteboardMatrix(),
                frameGeometry->GetInnerToPasteboardMatrix());
      EXPECT_TRUE(items->IsPageItem(UIDRef(fDB, part)));
      EXPECT_FALSE(items->IsTextFrame(UIDRef(fDB, part)));
      EXPECT_EQ(bool(vis->IsItemVisible(UIDRef(fDB, part))), bool(vis->IsItemVisible(UIDRef(fDB, UID(21)))));
      EXPECT_EQ(layout->GetOwnerPageUID(UIDRef(fDB, part), 1),
                layout->GetOwnerPageUID(UIDRef(fDB, UID(21)), 1));
    }
  };
  check(1);
  ASSERT_EQ(hosttext::SetTextFrameColumns(UIDRef(fDB, UID(21)), 3, 8), kSuccess);
  check(3);
  ASSERT_EQ(hosttext::SetTextFrameColumns(UIDRef(fDB, UID(21)), 2, 8), kSuccess);
  check(2);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  check(3);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  check(1);
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  check(3);
}

}  // namespace
}  // namespace texttest
