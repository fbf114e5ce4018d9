// The text rules in a live preflight with the built plug-in module: an edit of text through the
// host's commands (typing into an overset frame's story, applying a character style, fixing a
// misspelt word) re-queues only the spread of the touched story's frames (and, through the spell
// watch, the document's spelling), and undo and redo re-queue the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/Binder.h"
#include "host/CmdUtils.h"
#include "host/IClock.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IIdleTask.h"
#include "host/IStoryList.h"
#include "host/IStringData.h"
#include "host/IStyleGroupManager.h"
#include "host/ITextModel.h"
#include "host/IUIDData.h"
#include "host/IWorkspaceOwner.h"
#include "host/IdleDriver.h"
#include "host/IdleTimer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightSpellState.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "text/TextCommands.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32 kSettleMs = 60000;

bool IsSettled(const IPreflightProcess* p) {
  const uint32 state = p->GetState();
  return state == 5 || state == 0;
}

class TextRulesLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZIBTesting::Reset();
    const fs::path module = fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
    ASSERT_TRUE(fs::exists(module)) << module;
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(module);
    ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
    const hostkernel::Status started = hostkernel::FinishStartup();
    ASSERT_TRUE(started.ok()) << started.message;
    fHub.reset(UtilsBoss::QueryUtils<IPreflightUtils>());
    ASSERT_TRUE(fHub);
    // The spelling rule joins the five of the working profile.
    SwitchOn("TRVO_SpellCheck");
    fDir = fs::temp_directory_path() / ("text-rules-live-" + std::to_string(::getpid()));
    fs::create_directories(fDir);
  }
  void TearDown() override {
    fProcess.reset();
    fHub.reset();
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  ~TextRulesLiveTest() override { ZIBTesting::Reset(); }

  void SwitchOn(const char* ruleID, int32 state = kRuleStateOn) {
    InterfacePtr<IPreflightProfile> working(fHub->QueryWorkingProfile());
    ASSERT_TRUE(working);
    InterfacePtr<IPreflightProfileRules> rules(working, kPreflightProfileRulesIID);
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRuleByID(WideString(ruleID)));
    ASSERT_TRUE(rule) << ruleID;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kChangeProfileRuleInfoCmdBoss));
    InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(working);
    InterfacePtr<IStringData>(cmd.get(), kCommandStringDataIID)->Set(QRString(ruleID));
    InterfacePtr<IPreflightRuleInfo> info(cmd.get(), kPreflightRuleInfoIID);
    info->CopyFrom(rule.get());
    info->SetRuleState(state);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  }

  void OpenFixture(const std::string& name, const std::string& folder = "tests/rules/builtin/fixtures") {
    fs::copy_file(fs::path(QUILL_SOURCE_DIR) / folder / name, fDir / name,
                  fs::copy_options::overwrite_existing);
    IDocument* raw = nullptr;
    const hostdoc::DocStatus st =
        hostdoc::OpenDocument(QLFile((fDir / name).string()), hostdoc::OpenMode::kNormal, &raw);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
    fProcess.reset(fHub->QueryDocumentProcess(fDB));
    ASSERT_TRUE(fProcess);
    Settle();
  }

  void Settle() {
    ASSERT_TRUE(IdleDriver::RunUntil([&] { return IsSettled(fProcess); }, kSettleMs));
  }

  // The objects queued to be expanded again, as "OTSpread:12", in queue order.
  std::vector<std::string> Queued() const {
    ZorpVector<uint32> heads;
    fProcess->GetLinkTargets(fProcess->GetDatabaseRootNode(), &heads);
    std::vector<std::string> out;
    if (heads.empty()) return out;
    ZorpVector<uint32> queued;
    fProcess->GetLinkTargets(heads[0], &queued);
    for (uint32 node : queued) {
      PreflightObjectID object;
      fProcess->GetNodeObjectID(node, &object);
      const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(object.GetClassID());
      out.push_back(std::string(row ? row->name : "?") + ":" +
                    std::to_string(objectinstance::ReadUID(object).Get()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The spreads of the document in order, as "OTSpread:<uid>".
  std::string Spread(int index) const {
    const qdoc::DocumentFile described = hostdoc::DescribeDocument(fDB);
    return "OTSpread:" + std::to_string(described.spreads.at(size_t(index)).uid);
  }

  // Every node name and information line of the results, one line per node.
  std::string Results() const {
    InterfacePtr<IPreflightAggregatedResults> tree(fProcess->CreateAggregatedResults());
    std::string out;
    if (tree) Write(tree, tree->GetRootNode(), &out);
    return out;
  }
  static void Write(IPreflightAggregatedResults* tree, uint32 node, std::string* out) {
    for (uint32 child = tree->GetFirstChild(node); child; child = tree->GetNextSibling(child)) {
      InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(child));
      if (info) {
        QRString name = info->GetName();
        name.Translate();
        out->append(name.GetUTF8String());
        ZorpVector<QRStringPair> lines;
        info->GetInfoList(lines);
        for (const QRStringPair& line : lines) {
          QRString value = line.Value();
          value.Translate();
          out->append(" | " + value.GetUTF8String());
        }
      }
      out->append("\n");
      Write(tree, child, out);
    }
  }

  // One look of the spell watch.
  static void Watch() {
    InterfacePtr<IIdleTask> watch(GetExecutionContextSession(), IID(80482));
    ASSERT_TRUE(watch);
    HostIdleTimer timer(50);
    watch->RunTask(IIdleTask::kNoFlags, &timer);
  }

  UID StyleNamed(const char* name) const {
    InterfacePtr<IQRUnknown> workspace(fDoc->GetDocWorkSpace().Instantiate(kWorkspaceIID));
    InterfacePtr<IStyleGroupManager> styles(workspace, kCharStyleGroupManagerIID);
    return styles ? styles->FindStyleByName(QRString(name)) : kInvalidUID;
  }

  ManualClock fClock;
  ScopedClock fClockInstalled{&fClock};
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IPreflightUtils> fHub;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  InterfacePtr<IPreflightProcess> fProcess;
  fs::path fDir;
};

TEST_F(TextRulesLiveTest, TypingIntoAnOversetStoryRequeuesItsSpreadAndUndoRedoReplayIt) {
  OpenFixture("text-rules.qdoc");
  EXPECT_NE(Results().find("375 characters of text do not fit."), std::string::npos) << Results();
  const std::vector<std::string> expected{Spread(0)};

  // A character typed into the overset text, before the story's closing paragraph end.
  InterfacePtr<ITextModel> story(static_cast<ITextModel*>(fDB->Instantiate(UID(200), kTextModelIID)));
  ASSERT_TRUE(story);
  ASSERT_EQ(hosttext::InsertStoryText(UIDRef(fDB, UID(200)), story->GetPrimaryStoryThreadSpan() - 1, u"x"),
            kSuccess);
  EXPECT_EQ(Queued(), expected);
  // The run waits for the edit's composition: a slice leaves it waiting while the story list says
  // composition is pending.
  InterfacePtr<IStoryList> composition(fDoc, kStoryListIID);
  ASSERT_TRUE(composition && composition->IsCompositionPending());
  EXPECT_EQ(fProcess->GetState(), 2u);
  HostIdleTimer slice(50);
  fProcess->Process(&slice, false);
  EXPECT_EQ(fProcess->GetState(), 2u);
  Settle();
  EXPECT_FALSE(composition->IsCompositionPending());
  EXPECT_NE(Results().find("376 characters of text do not fit."), std::string::npos) << Results();

  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Queued(), expected);
  Settle();
  EXPECT_NE(Results().find("375 characters of text do not fit."), std::string::npos) << Results();

  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Queued(), expected);
  Settle();
  EXPECT_NE(Results().find("376 characters of text do not fit."), std::string::npos) << Results();
}

TEST_F(TextRulesLiveTest, ApplyingACharacterStyleRequeuesOnlyThatStorysSpread) {
  OpenFixture("text-rules.qdoc");
  const UID emphasis = StyleNamed("Emphasis");
  ASSERT_NE(emphasis, kInvalidUID);
  // Story 203 lies in a frame of the second spread.
  ASSERT_EQ(hosttext::ApplyCharacterAttributes(UIDRef(fDB, UID(203)), 0, 5, {}, emphasis), kSuccess);
  EXPECT_EQ(Queued(), (std::vector<std::string>{Spread(1)}));
  Settle();
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Queued(), (std::vector<std::string>{Spread(1)}));
  Settle();
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Queued(), (std::vector<std::string>{Spread(1)}));
}

TEST_F(TextRulesLiveTest, AMisspeltWordAndItsFixRequeueTheSpellingThroughTheWatch) {
  OpenFixture("text-clean.qdoc");
  EXPECT_EQ(Results(), "");
  const std::string spelling = "OTSpelling:" + std::to_string(::GetUID(fDoc).Get());

  ASSERT_EQ(hosttext::InsertStoryText(UIDRef(fDB, UID(300)), 0, u"Teh "), kSuccess);
  EXPECT_EQ(Queued(), (std::vector<std::string>{Spread(0)}));
  // The watch's look (once a second in the idle loop, here at once): the first misspelling
  // re-queues the spelling object, and nothing else.
  Watch();
  EXPECT_EQ(Queued(), (std::vector<std::string>{spelling, Spread(0)}));
  Settle();
  Watch();
  EXPECT_EQ(Queued(), (std::vector<std::string>{})) << "nothing changed since the last look";
  EXPECT_NE(Results().find("The document has misspelled words."), std::string::npos) << Results();

  // Fixing the word: the text's spread at once, the spelling at the watch's next look.
  ASSERT_EQ(hosttext::DeleteStoryText(UIDRef(fDB, UID(300)), 0, 4), kSuccess);
  EXPECT_EQ(Queued(), (std::vector<std::string>{Spread(0)}));
  Watch();
  EXPECT_EQ(Queued(), (std::vector<std::string>{spelling, Spread(0)}));
  Settle();
  EXPECT_EQ(Results(), "");
}

TEST_F(TextRulesLiveTest, TheWatchNoticesAnExcusedMisspellingThatAFrameMadeLargerShows) {
  // A misspelt word in overset text is excused. While the spelling stamp stays, the watch's looks ask
  // only the stories whose misspellings were excused, and still see the word once the frame made
  // larger (a layout change, which leaves the stamp) shows it.
  OpenFixture("text-clean.qdoc");
  const UIDRef frame(fDB, UID(20));
  ASSERT_EQ(hostdoc::ResizeItem(frame, QRRect(36, 36, 536, 56)), kSuccess);
  InterfacePtr<ITextModel> story(static_cast<ITextModel*>(fDB->Instantiate(UID(300), kTextModelIID)));
  ASSERT_TRUE(story);
  ASSERT_EQ(hosttext::InsertStoryText(UIDRef(fDB, UID(300)), story->TotalLength() - 1, u" Teh"), kSuccess);
  Settle();
  Watch();
  Settle();
  EXPECT_NE(Results().find("characters of text do not fit."), std::string::npos) << Results();
  EXPECT_EQ(Results().find("misspelled"), std::string::npos) << Results();
  Watch();
  EXPECT_EQ(Queued(), (std::vector<std::string>{})) << "nothing changed since the last look";

  ASSERT_EQ(hostdoc::ResizeItem(frame, QRRect(36, 36, 536, 400)), kSuccess);
  Settle();
  Watch();
  Settle();
  EXPECT_EQ(Results().find("do not fit"), std::string::npos) << Results();
  EXPECT_NE(Results().find("The document has misspelled words."), std::string::npos) << Results();
}

TEST_F(TextRulesLiveTest, AProfileWithoutTheSpellingRuleLeavesTheWatchsWalkUntilOneAsks) {
  // Without the spelling rule nobody asks whether the document has misspelled words: the watch's
  // looks leave the walk over the stories (and the dictionary it loads) undone, and re-queue
  // nothing a result could depend on.
  SwitchOn("TRVO_SpellCheck", kRuleStateOff);
  OpenFixture("text-clean.qdoc");
  InterfacePtr<IPreflightSpellState> state(fDoc, kPreflightSpellStateIID);
  ASSERT_TRUE(state);
  ASSERT_TRUE(state->IsInitialized()) << "the watch looked while the document was checked";
  EXPECT_TRUE(state->IsHasSpellingErrorsDeferred());
  ASSERT_EQ(hosttext::InsertStoryText(UIDRef(fDB, UID(300)), 0, u"Teh "), kSuccess);
  Watch();
  EXPECT_EQ(Queued(), (std::vector<std::string>{Spread(0)}));
  EXPECT_TRUE(state->IsHasSpellingErrorsDeferred());
  Settle();
  EXPECT_EQ(Results().find("Spelling"), std::string::npos) << Results();

  // The rule switched on asks, and gets the answer of the text as it is now; the next look, with
  // nothing changed, re-queues nothing.
  SwitchOn("TRVO_SpellCheck");
  Settle();
  EXPECT_FALSE(state->IsHasSpellingErrorsDeferred());
  EXPECT_NE(Results().find("The document has misspelled words."), std::string::npos) << Results();
  Watch();
  EXPECT_EQ(Queued(), (std::vector<std::string>{}));

  // A look that re-queues the spelling anyway (a forced re-check) leaves the walk to the rule again,
  // and the rule's question finds the word fixed.
  ASSERT_EQ(hosttext::DeleteStoryText(UIDRef(fDB, UID(300)), 0, 4), kSuccess);
  state->SetForceRecheck(kTrue);
  Watch();
  EXPECT_TRUE(state->IsHasSpellingErrorsDeferred());
  Settle();
  EXPECT_FALSE(state->IsHasSpellingErrorsDeferred());
  EXPECT_EQ(Results(), "");
}

TEST_F(TextRulesLiveTest, TheTextExampleBreaksEveryTextRuleAndItsCleanCopyNone) {
  // The example embeds "Text checks", every text rule on; each rule's criteria appear with the
  // objects the example was made to show.
  OpenFixture("text-rules.qdoc", "examples/text-rules");
  const std::string results = Results();
  for (const char* criteria :
       {"Overset text\n", "Missing fonts\n", "Unresolved caption variables\n", "Style overrides\n",
        "Spelling | ", "Cross-references out of date\n", "Unresolved cross-references\n",
        "Conditional text indicators\n", "Tracked changes | ", "Span columns\n"})
    EXPECT_NE(results.find(criteria), std::string::npos) << criteria << results;
  for (const char* object :
       {"Text \u201cLost\u201d (4 characters) | ", "Kenten | ", "Ruby | ", "Bullets and Numbering | ",
        "Text \u201cthree words here\u201d (16 characters) | ", "Cross-reference Gone | ",
        "Text \u201cShown\u201d (5 characters) | ", "Text \u201cSpanning cell text\u201d (18 characters) | "})
    EXPECT_NE(results.find(object), std::string::npos) << object;
  fProcess.reset();
  hostdoc::CloseAllDocuments();
  OpenFixture("text-rules-clean.qdoc", "examples/text-rules");
  EXPECT_EQ(Results(), "");
}

}  // namespace
