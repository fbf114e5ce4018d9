// The settings observers with the built plug-in: the records each kind of profile change broadcasts,
// their inverted replay on undo and plain replay on redo, and what the records do downstream: a renamed
// or deleted profile reaches the document and book options that name it, changed rule data restarts the
// live processes that use it, and undo and redo restart them again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightSettingsChangeInfo.h"
#include "engine/PreflightGlobalObserver.h"
#include "engine/PreflightSettingsChangeInfo.h"
#include "host/CmdUtils.h"
#include "rules/IDeletePreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

using moduletest::ModuleTest;

QRString Text(const std::string& s) { return QRString(std::string_view(s)); }

// One broadcast as a listener reads it.
struct Told {
  uint32 message;
  uint32 kind;
  std::string oldValue;
  std::string newValue;
  bool fromDocument;
  friend bool operator==(const Told&, const Told&) = default;
};
std::ostream& operator<<(std::ostream& os, const Told& t) {
  return os << "{" << t.message << ", kind " << t.kind << ", \"" << t.oldValue << "\", \"" << t.newValue
            << "\"" << (t.fromDocument ? ", document" : "") << "}";
}

constexpr uint32 kChanged = 80599;
constexpr uint32 kUndone = 80600;
constexpr uint32 kRedone = 80601;

class PreflightSettingsObserverTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    InterfacePtr<ISubject> workspace(Hub()->QueryWorkspaceSubject(nullptr));
    fListener = std::make_unique<moduletest::Listener>(
        workspace, std::vector<IID>{kPreflightSettingsProtocol},
        [this](ChangeID change, ISubject*, PMIID, void* changedBy) {
          const auto* info = static_cast<const IPreflightSettingsChangeInfo*>(changedBy);
          if (!info) return;
          fTold.push_back({change.Get(), info->GetKind(), info->GetOldValue().GetUTF8String(),
                           info->GetNewValue().GetUTF8String(), info->GetObject() != nullptr});
        });
  }
  void TearDown() override {
    fListener.reset();
    ModuleTest::TearDown();
  }

  UIDRef NewProfile(const std::string& name, bool allRules = true) {
    UID uid;
    EXPECT_EQ(TheFacade()->NewSessionProfile(Text(name), Text(""), allRules ? kTrue : kFalse, &uid),
              kSuccess);
    return UIDRef(SessionDataBase(), uid);
  }
  std::vector<Told> Take() { return std::exchange(fTold, {}); }

  std::vector<Told> fTold;
  std::unique_ptr<moduletest::Listener> fListener;
};

TEST_F(PreflightSettingsObserverTest, EachSessionChangeBroadcastsItsRecordsAndUndoRedoReplayThem) {
  // Per kind of change of the session's profiles: what is broadcast, then what undo and redo replay
  // (undo: last first, kinds exchanged for their partners, names moved; redo: as recorded).
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<Told> told, undone, redone;
  };
  const UIDRef a = NewProfile("A");
  const UIDRef b = NewProfile("B");
  const UIDRef c = NewProfile("C");
  const UIDRef rule(SessionDataBase(), TheFacade()->FindProfileRule(a, WideString("TRVO_PageCount")));
  Take();
  const Case cases[] = {
      {"rename",
       [&] { TheFacade()->SetProfileName(a, Text("A2")); },
       {{kChanged, 1, "A", "A2", false}},
       {{kUndone, 1, "A2", "A", false}},
       {{kRedone, 1, "A", "A2", false}}},
      {"rule data",
       [&] { TheFacade()->SetProfileRuleDataValue(rule, Text("comparison_value"), ScriptData::Int32(5)); },
       {{kChanged, 2, "", "", false}},
       {{kUndone, 2, "", "", false}},
       {{kRedone, 2, "", "", false}}},
      {"rule state",
       [&] { TheFacade()->SetProfileRuleEnabled(rule, kTrue); },
       {{kChanged, 2, "", "", false}},
       {{kUndone, 2, "", "", false}},
       {{kRedone, 2, "", "", false}}},
      {"new profile",
       [&] { NewProfile("D", false); },
       {{kChanged, 4, "", "D", false}, {kChanged, 5, "", "D", false}},
       {{kUndone, 6, "D", "", false}, {kUndone, 7, "D", "", false}},
       {{kRedone, 4, "", "D", false}, {kRedone, 5, "", "D", false}}},
      {"delete three",
       [&] {
         ICommandSequence* all = CmdUtils::BeginCommandSequence();
         InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kDeletePreflightProfileCmdBoss));
         InterfacePtr<IDeletePreflightProfileCmdData> data(cmd, kDeletePreflightProfileCmdDataIID);
         UIDList three(SessionDataBase());
         for (const UIDRef& p : {b, c, a}) three.Append(p.GetUID());
         data->SetProfiles(three);
         (void)CmdUtils::ProcessCommand(cmd);
         (void)CmdUtils::EndCommandSequence(all);
       },
       {{kChanged, 6, "B", "", false},
        {kChanged, 6, "C", "", false},
        {kChanged, 6, "A2", "", false},
        {kChanged, 7, "", "", false},
        {kChanged, 7, "", "", false},
        {kChanged, 7, "", "", false}},
       {{kUndone, 4, "", "", false},
        {kUndone, 4, "", "", false},
        {kUndone, 4, "", "", false},
        {kUndone, 5, "", "A2", false},
        {kUndone, 5, "", "C", false},
        {kUndone, 5, "", "B", false}},
       {{kRedone, 6, "B", "", false},
        {kRedone, 6, "C", "", false},
        {kRedone, 6, "A2", "", false},
        {kRedone, 7, "", "", false},
        {kRedone, 7, "", "", false},
        {kRedone, 7, "", "", false}}},
  };
  for (const Case& test : cases) {
    test.change();
    EXPECT_EQ(Take(), test.told) << test.what;
    ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess) << test.what;
    EXPECT_EQ(Take(), test.undone) << test.what;
    ASSERT_EQ(CmdUtils::Redo(SessionDataBase()), kSuccess) << test.what;
    EXPECT_EQ(Take(), test.redone) << test.what;
  }
}

TEST_F(PreflightSettingsObserverTest, DocumentChangesAreRecordedByTheDocumentsObserver) {
  // Embedding into a document without a profile (8), embedding in place of that one (11 for the old,
  // 10 for the new), un-embedding (9); the undo of the replacement tells 11 for the new one first, then
  // 10 for the old one. The records name the document.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  const UIDRef first = NewProfile("First", false);
  const UIDRef second = NewProfile("Second", false);
  Take();

  ASSERT_EQ(TheFacade()->EmbedProfile(db, first, nullptr), kSuccess);
  EXPECT_EQ(Take(), (std::vector<Told>{{kChanged, 8, "First", "", true}}));
  ASSERT_EQ(TheFacade()->EmbedProfile(db, second, nullptr), kSuccess);
  EXPECT_EQ(Take(),
            (std::vector<Told>{{kChanged, 11, "First", "", true}, {kChanged, 10, "Second", "", true}}));
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  EXPECT_EQ(Take(), (std::vector<Told>{{kUndone, 11, "", "Second", true}, {kUndone, 10, "", "First", true}}));
  ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
  EXPECT_EQ(Take(), (std::vector<Told>{{kRedone, 11, "First", "", true}, {kRedone, 10, "Second", "", true}}));
  ASSERT_EQ(TheFacade()->UnembedProfile(db, kFalse), kSuccess);
  EXPECT_EQ(Take(), (std::vector<Told>{{kChanged, 9, "Second", "", true}}));
}

TEST_F(PreflightSettingsObserverTest, RenamingReachesTheDocumentAndBookOptionsAndUndoRedoFollow) {
  // A session profile named by a document's options and by a book's options: a rename moves both
  // names, undo moves them back, redo forward again.
  const UIDRef profile = NewProfile("Press");
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  TheFacade()->UseProfileForDocument(db, profile);
  IBookContent* book = OpenBook({"chapter-2.qdoc"});
  InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
  InterfacePtr<IPreflightBookData> data(ref->CreateBookData());
  InterfacePtr<IPreflightBookOptions> bookOptions(data->QueryBookOptions());
  bookOptions->SetProfileName(Text("Press"));
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;
  };
  const Step steps[] = {
      {"rename", [&] { TheFacade()->SetProfileName(profile, Text("Print")); }, "Print"},
      {"undo", [&] { CmdUtils::Undo(SessionDataBase()); }, "Press"},
      {"redo", [&] { CmdUtils::Redo(SessionDataBase()); }, "Print"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(OptionsOf(db)->GetProfileName().GetUTF8String(), step.expected) << step.what;
    EXPECT_EQ(bookOptions->GetProfileName().GetUTF8String(), step.expected) << step.what;
    InterfacePtr<IPreflightProcess> process = LiveProcess(db);
    ASSERT_TRUE(process);
    InterfacePtr<IPreflightProfile> used(process->GetProfile());
    EXPECT_EQ(used->GetName().GetUTF8String(), step.expected) << step.what;
  }
}

TEST_F(PreflightSettingsObserverTest, DeletingReachesEveryProcessAndTheOptionsThatNameIt) {
  // Deleting the profile two documents and a book use: both processes go over to the working profile,
  // both documents' options and the book's options name it.
  const UIDRef profile = NewProfile("Gone");
  InterfacePtr<IDocument> one = OpenDocument(Chapter(1));
  InterfacePtr<IDocument> two = OpenDocument(Chapter(2));
  for (IDocument* doc : {one.get(), two.get()})
    TheFacade()->UseProfileForDocument(::GetDataBase(doc), profile);
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
  InterfacePtr<IPreflightBookData> data(ref->CreateBookData());
  InterfacePtr<IPreflightBookOptions> bookOptions(data->QueryBookOptions());
  bookOptions->SetProfileName(Text("Gone"));

  ASSERT_EQ(TheFacade()->DeleteProfile(profile), kSuccess);
  for (IDocument* doc : {one.get(), two.get()}) {
    IDataBase* db = ::GetDataBase(doc);
    EXPECT_EQ(OptionsOf(db)->GetProfileName().GetUTF8String(), "kDefaultProfileName");
    InterfacePtr<IPreflightProcess> process = LiveProcess(db);
    ASSERT_TRUE(process);
    InterfacePtr<IPreflightProfile> used(process->GetProfile());
    ASSERT_TRUE(used);
    EXPECT_EQ(used->GetName().GetUTF8String(), "kDefaultProfileName");
  }
  EXPECT_EQ(bookOptions->GetProfileName().GetUTF8String(), "kDefaultProfileName");
}

TEST_F(PreflightSettingsObserverTest, ChangedRuleDataRestartsTheProcessesAndUndoRedoRestartThemAgain) {
  // A document of three pages checked with a page-count rule on: a minimum of 10 pages reports it,
  // undo (which sends no notification of its own) brings the minimum back and the report goes, redo
  // brings it back; each time through the replayed record.
  const UIDRef profile = NewProfile("Counting");
  const UIDRef rule(SessionDataBase(), TheFacade()->FindProfileRule(profile, WideString("TRVO_PageCount")));
  ASSERT_EQ(TheFacade()->SetProfileRuleEnabled(rule, kTrue), kSuccess);
  InterfacePtr<IDocument> one = OpenDocument(Chapter(1));
  InterfacePtr<IDocument> two = OpenDocument(Chapter(2));
  std::vector<IDataBase*> dbs{::GetDataBase(one.get()), ::GetDataBase(two.get())};
  for (IDataBase* db : dbs) TheFacade()->UseProfileForDocument(db, profile);
  const auto problems = [&](IDataBase* db) {
    InterfacePtr<IPreflightProcess> process = LiveProcess(db);
    EXPECT_TRUE(Settle(process));
    ScriptData::List out;
    TheFacade()->GetDocumentPreflightResults(db, out);
    return out.size() == 3 && !out[2].GetList().empty();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool reported;
  };
  const Step steps[] = {
      {"before", [] {}, false},
      {"minimum 10",
       [&] { TheFacade()->SetProfileRuleDataValue(rule, Text("comparison_value"), ScriptData::Int32(10)); },
       true},
      {"undo", [&] { CmdUtils::Undo(SessionDataBase()); }, false},
      {"redo", [&] { CmdUtils::Redo(SessionDataBase()); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    for (IDataBase* db : dbs) EXPECT_EQ(problems(db), step.reported) << step.what;
  }
}

TEST_F(PreflightSettingsObserverTest, AClosedDocumentsObserverLeavesNothingBehindItsUndoSteps) {
  // A document with recorded settings steps closes: its observer, handler and cookies go in whatever
  // order the host takes them, and later session changes are still told once.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  const UIDRef profile = NewProfile("Kept", false);
  ASSERT_EQ(TheFacade()->EmbedProfile(::GetDataBase(doc.get()), profile, nullptr), kSuccess);
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();
  Take();
  ASSERT_EQ(TheFacade()->SetProfileName(profile, Text("Kept2")), kSuccess);
  EXPECT_EQ(Take(), (std::vector<Told>{{kChanged, 1, "Kept", "Kept2", false}}));
}

TEST(PreflightSettingsChangeInfoTest, ARecordIsDeletedWholeThroughItsBase) {
  // The base's destructor is virtual: a record deleted through it frees its texts (the leak checker
  // of the test build would report them otherwise).
  std::unique_ptr<IPreflightSettingsChangeInfo> record =
      std::make_unique<PreflightSettingsChangeInfo>(80441, nullptr, true);
  static_cast<PreflightSettingsChangeInfo*>(record.get())->oldValue = QRString(std::string(200, 'o'));
  static_cast<PreflightSettingsChangeInfo*>(record.get())->newValue = QRString(std::string(200, 'n'));
  EXPECT_EQ(record->GetOldValue().CharCount(), 200);
  record.reset();
}

}  // namespace
