// The text examples hold what their README says: garden.qdoc one of each text problem, its clean
// copy none, both with threaded stories, a table split over two frames and footnotes.
#include <gtest/gtest.h>

#include <memory>

#include "TextTestSupport.h"
#include "host/IConditionPrefs.h"
#include "host/IFootnote.h"
#include "host/IFrameList.h"
#include "host/IKentenAttributes.h"
#include "host/IMissingFontList.h"
#include "host/IOwnedItem.h"
#include "host/IOwnedItemStrand.h"
#include "host/IParcelList.h"
#include "host/ISpellingStrand.h"
#include "host/ISpellingUtils.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/ITextVariable.h"
#include "host/ITextVariableInstance.h"
#include "host/ITextVariableTable.h"
#include "host/ITrackedChangeUtils.h"
#include "host/IStringData.h"
#include "host/IVariableInstanceUtils.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "host/IXRefUtils.h"
#include "host/Session.h"
#include "host/TextIDs.h"

namespace texttest {
namespace {

// Opens each of two example documents in turn, composes it and asks the text interfaces what it
// holds, gathering the answers in one struct that the parameterised test compares with fixed
// values. Open does the asking and works on the document kept in fDoc and fDB, which Model also
// reads, so Open has to come first. Composition precedes the questions, because overset text and
// the frames a table lies in depend on laid-out text. The numbers here are UIDs inside the example
// documents: stories, a table model and the guide's two text frames. They must change together
// with those files.
constexpr uint32 kGuide = 100, kRecipes = 110, kQuote = 125, kCaption = 130, kTable = 140;
constexpr uint32 kGuide1 = 21, kGuide2 = 30;

// What one example holds, as the text model answers it.
struct Findings {
  int32 missingFonts = 0;
  std::vector<std::string> misspellings;  // words of spelling states 2 to 6 in shown text of every story
  bool trackedChanges = false;
  bool hiddenText = false;
  // Stays -1 until the condition preferences have been read.
  int32 indicatorMode = -1;
  bool captionResolves = false;
  std::string captionText;
  bool crossReferenceUpToDate = false;
  bool oversetQuote = false;
  bool kentenFontMissing = false;
  std::vector<UID> tableFrames;  // the text frames the table's rows lie in
  int32 footnotes = 0;
  int32 recipeFrames = 0;
};

// The parameter picks the document: true opens the clean copy, false the one with the problems.
class TextExamplesTest : public testing::TestWithParam<bool> {
 protected:
  void TearDown() override {
    // The reference goes before the documents are closed, so that fDoc never points at a closed
    // one.
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }
  Findings Open(const char* name) {
    Findings f;
    IDocument* raw = nullptr;
    const hostdoc::DocStatus st = hostdoc::OpenDocument(
        QLFile(std::string(QUILL_SOURCE_DIR) + "/examples/text/" + name), hostdoc::OpenMode::kNormal, &raw);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
    // open the default findings go back, and their empty tableFrames fails the test as well.
    EXPECT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    if (!fDoc) return f;
    fDB = fDoc->GetDocDataBase();
    InterfacePtr<ITextComposer> composer(fDoc, kTextComposerIID);
    composer->ComposeDocument();

    InterfacePtr<IMissingFontList> missing(static_cast<IMissingFontList*>(fDB->Instantiate(fDB->GetRootUID(), kMissingFontListIID)));
    // Also bounds the kenten loop further down, so it has to be read before that.
    f.missingFonts = missing->GetMissingFontCount(0);

    InterfacePtr<ISpellingUtils> spelling(UtilsBoss::QueryUtils<ISpellingUtils>());
    InterfacePtr<IStoryList> stories(fDoc, kStoryListIID);
    for (int32 i = 0; i < stories->GetStoryCount(); ++i) {
      InterfacePtr<ITextModel> model = Model(stories->GetNthStoryUID(i).Get());
      InterfacePtr<ISpellingStrand> strand(static_cast<ISpellingStrand*>(model->QueryStrand(kSpellingStrand, kSpellingStrandIID)));
      int32 start = 0, length = 0;
      // Steps from run to run: GetRunState sets start and length, and the next position is the
      // run's end. A run at 12 of length 7 leads to 19; one of length 0 leads to 13, so the loop
      // still advances.
      for (int32 at = 0; at < model->TotalLength(); at = start + std::max(length, 1)) {
        const int32 state = strand->GetRunState(at, &start, &length);
        // A result of 0 from TestTextPosition counts as shown text, so a misspelling in hidden
        // text is left out here.
        if (state >= ISpellingStrand::kMisspelled && state <= ISpellingStrand::kUnknownCase &&
            spelling->TestTextPosition(model, start, 0, length) == 0) {
          InterfacePtr<ITextScanner> words(model, kTextScannerIID);
          WideString word;
          words->CopyText(start, length, &word);
          // The state is appended to the word, so "Tomatos" in state 2 is listed as "Tomatos (2)"
          // and the test checks both at once.
          f.misspellings.push_back(word.GetUTF8String() + " (" + std::to_string(state) + ")");
        }
        if (state == ISpellingStrand::kEnd) break;
      }
      // Hidden text: the story's own text before any overset that shows on no page.
      InterfacePtr<IParcelList> parcels(model, kParcelListIID);
      uint32 overset = kNoOversetIndex;
      // With overset text the search stops at the first index that found no room, otherwise at the
      // end of the story's own thread. Text missing from the page merely for lack of space is thus
      // not taken for hidden.
      const int32 end = parcels->IsOverset(&overset) ? int32(overset) : model->GetPrimaryStoryThreadSpan();
      // Tests one character at a time, and stops asking once a hidden one is found. This i shadows
      // the story index, which keeps its value.
      for (int32 i = 0; i < end; ++i) f.hiddenText = f.hiddenText || spelling->TestTextPosition(model, i, 0, 1) != 0;
    }
    InterfacePtr<ITrackedChangeUtils> changes(UtilsBoss::QueryUtils<ITrackedChangeUtils>());
    for (uint32 s : {kGuide, kRecipes}) f.trackedChanges = f.trackedChanges || changes->HasTrackedChanges(UIDRef(fDB, UID(s)));
    InterfacePtr<IConditionPrefs> prefs(static_cast<IConditionPrefs*>(Model(kGuide)->QueryPreferences(kConditionPrefsIID)));
    f.indicatorMode = prefs->GetIndicatorMode();

    // The caption's variable instance, through the variable utilities and the owned-item strand.
    InterfacePtr<ITextModel> caption = Model(kCaption);
    InterfacePtr<IVariableInstanceUtils> variables(UtilsBoss::QueryUtils<IVariableInstanceUtils>());
    std::vector<int32> at;
    // Exactly one instance is expected. With none or several, captionResolves stays false and
    // captionText empty, which fails the clean copy.
    if (variables->CollectVariableInstances(caption, 0, caption->GetPrimaryStoryThreadSpan(), &at) == 1) {
      InterfacePtr<IOwnedItemStrand> owned(static_cast<IOwnedItemStrand*>(caption->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
      InterfacePtr<IOwnedItem> item(static_cast<IOwnedItem*>(owned->QueryOwnedItem(at[0], kOwnedItemIID)));
      InterfacePtr<ITextVariableInstance> instance(static_cast<ITextVariableInstance*>(item->QueryOwnedObject(kTextVariableInstanceIID)));
      InterfacePtr<IStringData> name(instance, kVariableNameIID);
      InterfacePtr<ITextVariableTable> table(static_cast<ITextVariableTable*>(fDoc->GetDocWorkSpace().Instantiate(kTextVariableTableIID)));
      // The instance carries only the name looked up here; the variable found in the document's
      // table does the resolving.
      InterfacePtr<ITextVariable> variable(static_cast<ITextVariable*>(table->QueryVariableByName(name->GetString())));
      QRString shown;
      // An empty return value counts as success; the text to display comes back separately through
      // shown.
      f.captionResolves = variable->ResolveInstance(UIDRef(fDB, ::GetUID(instance.get())), &shown).IsEmpty();
      f.captionText = shown.GetUTF8String();
    }

    InterfacePtr<IXRefUtils> xrefs(UtilsBoss::QueryUtils<IXRefUtils>());
    UIDList sources;
    xrefs->GetSourcesInRange(Model(kGuide), 0, Model(kGuide)->GetPrimaryStoryThreadSpan(), &sources);
    if (sources.UIDs().size() == 1) {
      InterfacePtr<IXRefSource> source(static_cast<IXRefSource*>(fDB->Instantiate(sources.UIDs()[0], kXRefSourceIID)));
      InterfacePtr<IXRefDestination> dest(static_cast<IXRefDestination*>(fDB->Instantiate(source->GetDestinationUID(), kXRefDestinationIID)));
      // Both conditions are needed: the destination has to be resolved, and the source must not
      // lag behind it.
      f.crossReferenceUpToDate = dest->GetState() == IXRefDestination::kResolved && !dest->IsOutOfDate(source);
    }

    InterfacePtr<IParcelList> quote(static_cast<IParcelList*>(fDB->Instantiate(UID(kQuote), kParcelListIID)));
    uint32 first = 0;
    f.oversetQuote = quote->IsOverset(&first);

    // The kenten of the recipes' "moist".
    InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(fDB->Instantiate(UID(kRecipes), kTextScannerIID)));
    WideString text;
    scanner->CopyText(0, Model(kRecipes)->GetPrimaryStoryThreadSpan(), &text);
    // The copy starts at index 0, so an offset in the string is also a text index in the story.
    const size_t moist = text.Units().find(u"moist");
    InterfacePtr<IQRUnknown> set(scanner->QueryAttributeSetAt(int32(moist), 0));
    InterfacePtr<IKentenAttributes> kenten(set, kKentenAttributesIID);
    // Runs only if the word has a kenten of a kind other than 0. In the clean copy missingFonts is
    // 0, so the body never runs and the finding stays false.
    for (int32 i = 0; kenten && kenten->GetKind() != 0 && i < f.missingFonts; ++i) {
      UID family;
      QRString style;
      missing->GetMissingFont(i, &family, &style, nullptr, nullptr);
      // Fonts are matched by family UID alone; the style is fetched but not compared.
      f.kentenFontMissing = f.kentenFontMissing || family == kenten->GetFontFamilyUID();
    }

    InterfacePtr<ITableModel> table(static_cast<ITableModel*>(fDB->Instantiate(UID(kTable), kTableModelIID)));
    for (int32 i = 0; table && i < table->GetFrameCount(); ++i) {
      InterfacePtr<ITableFrame> piece(static_cast<ITableFrame*>(fDB->Instantiate(table->GetNthFrameUID(i), kTableFrameIID)));
      // Table frames without content are skipped, so the list names only text frames that hold
      // part of the table, in table order.
      if (piece->HasContent()) f.tableFrames.push_back(piece->GetOwningFrame().GetUID());
    }
    InterfacePtr<IOwnedItemStrand> owned(static_cast<IOwnedItemStrand*>(Model(kGuide)->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
    UIDList items;
    owned->GetOwnedItems(0, Model(kGuide)->GetPrimaryStoryThreadSpan(), &items);
    // The strand can own other things than footnotes. An item without the footnote interface gives
    // a null pointer and adds 0.
    for (UID uid : items.UIDs()) f.footnotes += InterfacePtr<IFootnote>(static_cast<IFootnote*>(fDB->Instantiate(uid, kFootnoteIID))) ? 1 : 0;
    InterfacePtr<IFrameList> recipeFrames(Model(kRecipes)->QueryFrameList());
    // Counts text frames, not columns, so 2 means that the story is threaded through two frames.
    f.recipeFrames = recipeFrames->GetTextFrameCount();
    return f;
  }
  // Needs fDB, so it works only after Open has succeeded.
  InterfacePtr<ITextModel> Model(uint32 story) {
    return InterfacePtr<ITextModel>(static_cast<ITextModel*>(fDB->Instantiate(UID(story), kTextModelIID)));
  }
  // Declared first, so it is constructed before fDoc and destroyed after it.
  hostkernel::ScopedSession fSession;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

TEST_P(TextExamplesTest, HoldsWhatTheReadmeSays) {
  const bool clean = GetParam();
  const Findings f = Open(clean ? "garden-clean.qdoc" : "garden.qdoc");
  // Both: threaded stories, the table split over the guide's two frames, two footnotes.
  EXPECT_EQ(f.tableFrames, (std::vector<UID>{UID(kGuide1), UID(kGuide2)}));
  EXPECT_EQ(f.footnotes, 2);
  EXPECT_EQ(f.recipeFrames, 2);
  if (clean) {
    EXPECT_EQ(f.missingFonts, 0);
    EXPECT_EQ(f.misspellings, std::vector<std::string>());
    EXPECT_FALSE(f.trackedChanges);
    EXPECT_FALSE(f.hiddenText);
    EXPECT_TRUE(f.captionResolves);
    EXPECT_EQ(f.captionText, "cover-rgb.png");
    EXPECT_TRUE(f.crossReferenceUpToDate);
    EXPECT_FALSE(f.oversetQuote);
    EXPECT_FALSE(f.kentenFontMissing);
  } else {
    EXPECT_EQ(f.missingFonts, 2) << "the sidebar's font and the kenten's";
    // Compares the whole list, so one more misspelling in any story fails too.
    EXPECT_EQ(f.misspellings, std::vector<std::string>{"Tomatos (2)"});
    EXPECT_TRUE(f.trackedChanges);
    EXPECT_TRUE(f.hiddenText);
    EXPECT_EQ(f.indicatorMode, IConditionPrefs::kShowAndPrintIndicators);
    EXPECT_FALSE(f.captionResolves);
    EXPECT_FALSE(f.crossReferenceUpToDate);
    EXPECT_TRUE(f.oversetQuote);
    EXPECT_TRUE(f.kentenFontMissing);
  }
}

// The lambda turns the parameter into the test name's suffix, so the runs end in /withProblems and
// /clean. GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Examples, TextExamplesTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "clean" : "withProblems"; });

}  // namespace
}  // namespace texttest
