// The preflight facade with the built plug-in: each operation's effect on the stored options, profiles
// and rules and its error code, profile import from documents with its error codes and alerts, the
// live results, and the non-zero answer of the rule operations when the host cannot make their command.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlugInTestSession.h"
#include "document/DocumentModel.h"
#include "host/CAlert.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/IDocumentList.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "scripting/IPreflightAggregatedResultsExport.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;

constexpr const char* kPageCountRule = "TRVO_PageCount";
constexpr const char* kMissingGraphicsRule = "TRVO_MissingModifiedGraphics";

QRString Text(const char* s) { return QRString(std::string_view(s)); }

class PreflightFacadeTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    fFacade = TheFacade();
    ASSERT_TRUE(fFacade);
    AlertRecorder::Clear();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  }
  void TearDown() override {
    fFacade.reset();
    ModuleTest::TearDown();
  }

  // A new session profile with every rule, as the facade makes it.
  UIDRef NewProfile(const char* name) {
    UID uid;
    EXPECT_EQ(fFacade->NewSessionProfile(Text(name), Text(""), kTrue, &uid), kSuccess);
    return UIDRef(SessionDataBase(), uid);
  }
  UIDRef RuleOf(const UIDRef& profile, const char* ruleID) {
    return UIDRef(profile.GetDataBase(), fFacade->FindProfileRule(profile, WideString(ruleID)));
  }
  // A copy of chapter 1 that carries a copy of `profile` as its embedded profile, saved and closed.
  fs::path DocumentWithEmbeddedProfile(const UIDRef& profile, const char* name) {
    InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
    IDataBase* db = ::GetDataBase(doc.get());
    EXPECT_EQ(fFacade->EmbedProfile(db, profile, nullptr), kSuccess);
    const fs::path file = fDir / "book" / name;
    EXPECT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(file)).ok());
    EXPECT_TRUE(hostdoc::CloseDocument(doc).ok());
    return file;
  }
  static int32 OpenDocumentCount() {
    InterfacePtr<IQRUnknown> application(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocumentList> list(application, kDocumentListIID);
    return list ? list->GetDocCount() : -1;
  }

  InterfacePtr<Facade::IPreflightFacade> fFacade;
};

TEST_F(PreflightFacadeTest, OptionOperationsChangeTheSessionsOrTheDocumentsOptionsThroughTheCommand) {
  // Each option operation, for the session (nil) and for a document: the getter reads what the setter
  // stored, and a document's live process receives the change with its options.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  struct Case {
    const char* what;
    std::function<void(IDataBase*)> set;
    std::function<int64(IDataBase*)> get;
    int64 expected;
  };
  const Case cases[] = {
      {"layers", [&](IDataBase* d) { fFacade->SetDocScope(d, 0); },
       [&](IDataBase* d) { return fFacade->GetDocScope(d); }, 0},
      {"pasteboard", [&](IDataBase* d) { fFacade->SetDocOptionPB(d, kTrue); },
       [&](IDataBase* d) { return int64(fFacade->GetDocOptionPB(d)); }, 1},
      {"non-printing", [&](IDataBase* d) { fFacade->SetDocOptionNp(d, kTrue); },
       [&](IDataBase* d) { return int64(fFacade->GetDocOptionNp(d)); }, 1},
      {"page scope", [&](IDataBase* d) { fFacade->SetDocTransientTarget(d, 1, nullptr); },
       [&](IDataBase* d) { return int64(fFacade->GetDocTransientID(d)); }, 1},
  };
  for (IDataBase* target : {static_cast<IDataBase*>(nullptr), db}) {
    for (const Case& c : cases) {
      c.set(target);
      EXPECT_EQ(c.get(target), c.expected) << c.what << (target ? " (document)" : " (session)");
    }
  }
  InterfacePtr<IPreflightProcess> process = LiveProcess(db);
  ASSERT_TRUE(process);
  InterfacePtr<IPreflightOptions> own(process->QueryOptions());
  EXPECT_EQ(own->GetScope(), 0);
  EXPECT_TRUE(own->GetOptionPB());
  EXPECT_EQ(own->GetTransientID(), 1u);

  // The session's two own options.
  fFacade->SetSessionOptionEm(kTrue);
  EXPECT_TRUE(fFacade->GetSessionOptionEm());
  fFacade->SetSessionOptionInt(int32(PreflightProfilePolicy::kWorkingProfile));
  EXPECT_EQ(fFacade->GetSessionOptionInt(), int32(PreflightProfilePolicy::kWorkingProfile));
}

TEST_F(PreflightFacadeTest, ATransientTargetWithoutTextKeepsTheStoredPageRange) {
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  const QRString range = Text("2-3");
  fFacade->SetDocTransientTarget(db, 1, &range);
  fFacade->SetDocTransientTarget(db, 0, nullptr);
  QRString text;
  fFacade->GetDocTransientText(db, text);
  EXPECT_EQ(text.GetUTF8String(), "2-3");
  EXPECT_EQ(fFacade->GetDocTransientID(db), 0u);
}

TEST_F(PreflightFacadeTest, SwitchingTheSessionOffReachesEveryOpenDocumentWhoseSettingDiffers) {
  // Two open documents, one already off. The session switch turns the other off through its own
  // options command (its process goes); the one already off hears no command.
  InterfacePtr<IDocument> on = OpenDocument(Chapter(1));
  InterfacePtr<IDocument> off = OpenDocument(Chapter(2));
  fFacade->SetDocPreflightOff(::GetDataBase(off.get()));
  EXPECT_FALSE(LiveProcess(::GetDataBase(off.get())));
  EXPECT_TRUE(fFacade->IsDocPreflightOn(nullptr)) << "switching one document leaves the session";
  int told = 0;
  InterfacePtr<ISubject> offSubject(OptionsOf(::GetDataBase(off.get())), kSubjectIID);
  moduletest::Listener listener(offSubject, {kPreflightOptionsIID},
                                [&](ChangeID, ISubject*, PMIID, void*) { ++told; });

  fFacade->SetDocPreflightOff(nullptr);
  EXPECT_FALSE(fFacade->IsDocPreflightOn(nullptr));
  EXPECT_FALSE(fFacade->IsDocPreflightOn(::GetDataBase(on.get())));
  EXPECT_FALSE(LiveProcess(::GetDataBase(on.get())));
  EXPECT_EQ(told, 0);

  fFacade->SetDocPreflightOn(::GetDataBase(on.get()));
  EXPECT_TRUE(LiveProcess(::GetDataBase(on.get())));
  EXPECT_FALSE(fFacade->IsDocPreflightOn(nullptr));
  EXPECT_FALSE(fFacade->IsDocPreflightOn(::GetDataBase(off.get())));
}

TEST_F(PreflightFacadeTest, UseProfileForDocumentAndGetProfileForDocument) {
  // A session profile clears the embedded flag, the document's own embedded profile sets it; options
  // naming a profile the session no longer has give the first session profile.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  const UIDRef checks = NewProfile("Checks");
  UID embedded;
  ASSERT_EQ(fFacade->EmbedProfile(db, checks, &embedded), kSuccess);
  ASSERT_TRUE(embedded.IsValid());

  fFacade->UseProfileForDocument(db, UIDRef(db, embedded));
  EXPECT_TRUE(OptionsOf(db)->GetTransientFlag());
  EXPECT_EQ(fFacade->GetProfileForDocument(db), UIDRef(db, embedded));

  fFacade->UseProfileForDocument(db, checks);
  EXPECT_FALSE(OptionsOf(db)->GetTransientFlag());
  EXPECT_EQ(OptionsOf(db)->GetProfileName().GetUTF8String(), "Checks");
  EXPECT_EQ(fFacade->GetProfileForDocument(db), checks);

  ASSERT_EQ(fFacade->DeleteProfile(checks), kSuccess);
  OptionsOf(db)->SetProfileName(Text("Checks"));
  EXPECT_EQ(fFacade->GetProfileForDocument(db),
            UIDRef(SessionDataBase(), SessionProfiles()->GetNthProfileUID(0)));
}

TEST_F(PreflightFacadeTest, ProfileOperations) {
  // New (unique names), duplicate (named as copies are), rename, describe and delete, each with its
  // result, and the list of session profiles that follows them.
  const UIDRef first = NewProfile("Print");
  const UIDRef second = NewProfile("Print");
  QRString name;
  fFacade->GetProfileName(second, name);
  EXPECT_NE(name.GetUTF8String(), "Print") << "a taken name is made unique";

  UID copy;
  EXPECT_EQ(fFacade->DuplicateProfile(SessionDataBase(), first, &copy), kSuccess);
  ASSERT_TRUE(copy.IsValid());
  EXPECT_EQ(fFacade->SetProfileName(UIDRef(SessionDataBase(), copy), Text("Press")), kSuccess);
  EXPECT_EQ(fFacade->SetProfileDescription(UIDRef(SessionDataBase(), copy), Text("for the press")), kSuccess);
  fFacade->GetProfileName(UIDRef(SessionDataBase(), copy), name);
  EXPECT_EQ(name.GetUTF8String(), "Press");
  QRString description;
  fFacade->GetProfileDescription(UIDRef(SessionDataBase(), copy), description);
  EXPECT_EQ(description.GetUTF8String(), "for the press");

  UIDList before;
  fFacade->GetSessionProfileList(before);
  EXPECT_TRUE(before.Contains(copy));
  EXPECT_EQ(before.GetDataBase(), SessionDataBase());
  EXPECT_EQ(fFacade->DeleteProfile(UIDRef(SessionDataBase(), copy)), kSuccess);
  UIDList after;
  fFacade->GetSessionProfileList(after);
  EXPECT_FALSE(after.Contains(copy));
  EXPECT_EQ(after.Length(), before.Length() - 1);
}

TEST_F(PreflightFacadeTest, EmbeddingAndUnembedding) {
  // Embedding copies the profile into the document; un-embedding with keep copies it back into the
  // session first, in one step named "kUnembedPreflightProfileCmd"; with the name already in the
  // session it only un-embeds. A profile that cannot be found is refused, not taken as un-embedding.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  const UIDRef profile = NewProfile("Mine");
  UID embedded;
  ASSERT_EQ(fFacade->EmbedProfile(db, profile, &embedded), kSuccess);
  InterfacePtr<IPreflightProfileManager> own(Hub()->QueryProfileManager(db));
  ASSERT_EQ(own->GetProfileCount(), 1);
  EXPECT_EQ(own->GetNthProfileUID(0), embedded);

  EXPECT_EQ(fFacade->EmbedProfile(db, UIDRef(nullptr, UID(9999)), nullptr), kInvalidParameterError);
  EXPECT_EQ(own->GetProfileCount(), 1) << "the embedded profile stays";

  // The session has "Mine": un-embedding with keep copies nothing.
  const int32 sessionSteps = CmdUtils::GetUndoStepCount(SessionDataBase());
  EXPECT_EQ(fFacade->UnembedProfile(db, kTrue), kSuccess);
  EXPECT_EQ(own->GetProfileCount(), 0);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(SessionDataBase()), sessionSteps);

  // Without it in the session, the copy comes back first.
  ASSERT_EQ(fFacade->EmbedProfile(db, profile, nullptr), kSuccess);
  ASSERT_EQ(fFacade->DeleteProfile(profile), kSuccess);
  const int32 count = SessionProfiles()->GetProfileCount();
  EXPECT_EQ(fFacade->UnembedProfile(db, kTrue), kSuccess);
  EXPECT_EQ(own->GetProfileCount(), 0);
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), count + 1);
  EXPECT_EQ(CmdUtils::GetUndoName(SessionDataBase()).GetUTF8String(), "kUnembedPreflightProfileCmd");
}

TEST_F(PreflightFacadeTest, RuleOperations) {
  const UIDRef profile = NewProfile("Rules");
  const int32 count = fFacade->GetProfileRuleCount(profile);
  ASSERT_GT(count, 0);
  const UIDRef pages = RuleOf(profile, kPageCountRule);
  ASSERT_TRUE(pages.GetUID().IsValid());
  EXPECT_EQ(fFacade->GetRuleID(pages).GetUTF8String(), kPageCountRule);
  EXPECT_FALSE(fFacade->GetRuleName(pages).IsEmpty());
  EXPECT_EQ(fFacade->GetRuleCategory(pages).GetUTF8String(), "kDocumentRuleCategory");
  ZorpVector<QRString> categories;
  fFacade->GetRuleCategories(categories);
  EXPECT_NE(std::find(categories.begin(), categories.end(), Text("kDocumentRuleCategory")), categories.end());
  ZorpVector<WideString> inDocument;
  fFacade->GetRulesInCategory(Text("kDocumentRuleCategory"), inDocument);
  EXPECT_NE(std::find(inDocument.begin(), inDocument.end(), WideString(kPageCountRule)), inDocument.end());

  // Indexes: negative and past the end find nothing; a valid one finds its rule.
  struct IndexCase {
    int16 index;
    bool found;
  };
  for (const IndexCase& c : {IndexCase{-1, false}, IndexCase{int16(count), false}, IndexCase{0, true},
                             IndexCase{int16(count - 1), true}})
    EXPECT_EQ(fFacade->GetNthProfileRule(profile, c.index).IsValid(), c.found) << c.index;
  EXPECT_FALSE(fFacade->GetNthProfileRule(UIDRef(nullptr, profile.GetUID()), 0).IsValid());
  EXPECT_FALSE(
      fFacade->FindProfileRule(UIDRef(nullptr, profile.GetUID()), WideString(kPageCountRule)).IsValid());

  // Enabling and disabling keep the rest of the rule.
  const QRString nameBefore = fFacade->GetRuleName(pages);
  EXPECT_EQ(fFacade->SetProfileRuleEnabled(pages, kTrue), kSuccess);
  InterfacePtr<IPreflightRuleInfo> info(
      static_cast<IPreflightRuleInfo*>(pages.Instantiate(kPreflightRuleInfoIID)));
  EXPECT_EQ(info->GetRuleState(), kRuleStateOn);
  EXPECT_TRUE(fFacade->IsRuleEnabled(pages));
  EXPECT_EQ(fFacade->SetProfileRuleEnabled(pages, kFalse), kSuccess);
  EXPECT_EQ(info->GetRuleState(), kRuleStateOff);
  EXPECT_EQ(fFacade->GetRuleName(pages), nameBefore);

  // Rule data: set, read back, an absent key, a rule without data.
  EXPECT_EQ(fFacade->SetProfileRuleDataValue(pages, Text("comparison_value"), ScriptData::Int32(7)),
            kSuccess);
  ScriptData value;
  bool16 found = kFalse;
  EXPECT_EQ(fFacade->GetProfileRuleDataValue(pages, Text("comparison_value"), value, &found), kSuccess);
  EXPECT_TRUE(found);
  EXPECT_EQ(value.GetInt32(), 7);
  EXPECT_EQ(fFacade->GetProfileRuleDataValue(pages, Text("no_such_key"), value, &found), kSuccess);
  EXPECT_FALSE(found);
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(fFacade->GetProfileRuleDataValue(profile, Text("comparison_value"), value, &found), kFailure)
      << "a profile has no rule data";
  EXPECT_FALSE(found);

  // Adding: a new rule boss, refused twice and for an unknown ID; removing keeps the boss; removing
  // all deletes every boss.
  EXPECT_EQ(fFacade->RemoveProfileRule(pages), kSuccess);
  EXPECT_FALSE(fFacade->FindProfileRule(profile, WideString(kPageCountRule)).IsValid());
  EXPECT_TRUE(SessionDataBase()->IsValidUID(pages.GetUID())) << "a removed rule's boss stays";
  UID added;
  EXPECT_EQ(fFacade->AddProfileRule(profile, WideString(kPageCountRule), &added), kSuccess);
  EXPECT_EQ(added, fFacade->FindProfileRule(profile, WideString(kPageCountRule)));
  EXPECT_EQ(fFacade->AddProfileRule(profile, WideString(kPageCountRule), nullptr),
            kPreflightRuleAlreadyInProfileError);
  EXPECT_EQ(fFacade->AddProfileRule(profile, WideString("TRVO_NoSuchRule"), nullptr),
            kPreflightUnknownRuleError);
  const UID missing = fFacade->FindProfileRule(profile, WideString(kMissingGraphicsRule));
  EXPECT_EQ(fFacade->RemoveAllProfileRules(profile), kSuccess);
  EXPECT_EQ(fFacade->GetProfileRuleCount(profile), 0);
  EXPECT_FALSE(SessionDataBase()->IsValidUID(missing)) << "removing all rules deletes their bosses";

  UIDList profiles(SessionDataBase());
  profiles.Append(profile.GetUID());
  EXPECT_EQ(fFacade->UpdateProfilesAllRulesData(profiles), kSuccess);
}

TEST_F(PreflightFacadeTest, ImportFromADocumentAndItsErrorCodes) {
  // Each way an import from a document ends: its result, the global error code left afterwards (kept
  // without alerts, cleared with them), the alert shown, and whether a document stays open.
  const UIDRef source = NewProfile("Shipped");
  const fs::path withProfile = DocumentWithEmbeddedProfile(source, "with-profile.qdoc");
  const fs::path active = Chapter(2);
  InterfacePtr<IDocument> activeDoc = OpenDocument(active);
  struct Case {
    const char* what;
    fs::path file;
    bool alerts;
    ErrorCode result;
    ErrorCode globalAfter;
    const char* alert;  // nil: none
  };
  const Case cases[] = {
      {"missing, quiet", fDir / "book/gone.qdoc", false, kPreflightProfileImportError,
       kPreflightProfileImportError, nullptr},
      {"missing, with alerts", fDir / "book/gone.qdoc", true, kPreflightProfileImportError, kSuccess,
       "The document to load the profile from could not be opened."},
      {"active, quiet", active, false, kPreflightImportActiveDocError, kPreflightImportActiveDocError,
       nullptr},
      {"active, with alerts", active, true, kPreflightImportActiveDocError, kSuccess,
       "A profile cannot be loaded from the active document."},
      {"no embedded profile", Chapter(1), true, kPreflightImportNoEmbeddedProfileError, kSuccess,
       "The document has no embedded profile to load."},
      {"embedded profile", withProfile, true, kSuccess, kSuccess, nullptr},
  };
  for (const Case& c : cases) {
    AlertRecorder::Clear();
    const int32 open = OpenDocumentCount();
    const int32 profiles = SessionProfiles()->GetProfileCount();
    UID imported(12345);
    EXPECT_EQ(fFacade->ImportProfile(QLFile(c.file), &imported, c.alerts ? kTrue : kFalse), c.result)
        << c.what;
    EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), c.globalAfter) << c.what;
    const auto records = AlertRecorder::GetRecords();
    if (c.alert) {
      ASSERT_EQ(records.size(), 1u) << c.what;
      EXPECT_EQ(records[0].kind, CAlert::Kind::kWarning);
      EXPECT_EQ(records[0].text, c.alert);
    } else {
      EXPECT_TRUE(records.empty()) << c.what;
    }
    EXPECT_EQ(OpenDocumentCount(), open) << c.what << ": a document opened here is closed again";
    EXPECT_EQ(imported.IsValid(), c.result == kSuccess) << c.what;
    EXPECT_EQ(SessionProfiles()->GetProfileCount(), profiles + (c.result == kSuccess ? 1 : 0)) << c.what;
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  }
  // The imported profile is a copy named as copies are named.
  UID imported;
  ASSERT_EQ(fFacade->ImportProfile(QLFile(withProfile), &imported, kFalse), kSuccess);
  QRString name;
  fFacade->GetProfileName(UIDRef(SessionDataBase(), imported), name);
  EXPECT_NE(name.GetUTF8String(), "Shipped");
  EXPECT_NE(name.GetUTF8String().find("Shipped"), std::string::npos);
}

TEST_F(PreflightFacadeTest, AProfileFileExtensionInAnyCaseIsReadAsAProfileFile) {
  // A document renamed to the profile extension in upper case is taken as a profile file, not opened
  // as a document: it is no profile snippet, and the refusal is the import's answer.
  const UIDRef source = NewProfile("Shipped");
  const fs::path document = DocumentWithEmbeddedProfile(source, "with-profile.qdoc");
  const fs::path renamed = fDir / "book/with-profile.QPF";
  fs::copy_file(document, renamed);
  UID imported;
  EXPECT_EQ(fFacade->ImportProfile(QLFile(renamed), &imported, kFalse), kNotProfileSnippetError);
  EXPECT_FALSE(imported.IsValid());
  EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(PreflightFacadeTest, LiveResultsOnlyWhenComplete) {
  // Before the document's process completes the results are left out; once complete they come as the
  // document's name, the profile's name and the entries; a database that is not a document's adds
  // nothing.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(2));
  IDataBase* db = ::GetDataBase(doc.get());
  InterfacePtr<IPreflightProcess> process = LiveProcess(db);
  ASSERT_TRUE(process);
  ScriptData::List out;
  EXPECT_FALSE(fFacade->IsDocumentPreflightDone(db));
  fFacade->GetDocumentPreflightResults(db, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(Settle(process));
  EXPECT_TRUE(fFacade->IsDocumentPreflightDone(db));
  fFacade->GetDocumentPreflightResults(db, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].GetQRString().GetUTF8String(), "chapter-2.qdoc");
  EXPECT_EQ(out[1].GetQRString().GetUTF8String(), "kDefaultProfileName");
  const ScriptData::List& entries = out[2].GetList();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].GetList()[0].GetInt32(), 1);
  EXPECT_EQ(entries[0].GetList()[1].GetQRString().GetUTF8String(), "Links (1)");

  // A paused process with complete results still counts as done.
  process->SetPaused(kTrue);
  EXPECT_TRUE(fFacade->IsDocumentPreflightDone(db));
  ScriptData::List none;
  fFacade->GetDocumentPreflightResults(SessionDataBase(), none);
  fFacade->GetDocumentPreflightResults(nullptr, none);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(fFacade->IsDocumentPreflightDone(nullptr));
}

// ---- without the rule commands ---------------------------------------------------------------------

// The plug-in's implementations registered from this binary and the boss definitions of the source
// tree, less the four rule-command classes, so that the host cannot make those commands.
class FacadeWithoutRuleCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    std::vector<hostkernel::DefinitionSet> sets;
    for (const char* name : {"engine-managers.json", "rules.json", "facade.json"}) {
      hostkernel::DefinitionSet set;
      const hostkernel::Status read = hostkernel::ReadBossDefinitionsFile(
          fs::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / name, &set);
      ASSERT_TRUE(read.ok()) << read.message;
      // The object-model utilities are not part of this binary; nothing here needs them.
      std::erase_if(set.implementationNames,
                    [](const auto& n) { return n.first == kPreflightObjectModelUtilsImpl; });
      for (hostkernel::AddInDefinition& addIn : set.addIns)
        std::erase_if(addIn.interfaces, [](const hostkernel::InterfaceEntry& e) {
          return e.impl == kPreflightObjectModelUtilsImpl;
        });
      std::erase_if(set.classes, [](const hostkernel::ClassDefinition& c) {
        return c.id == kAddProfileRuleCmdBoss || c.id == kRemoveProfileRuleCmdBoss ||
               c.id == kChangeProfileRuleDataCmdBoss || c.id == kChangeProfileRuleInfoCmdBoss;
      });
      sets.push_back(std::move(set));
    }
    const hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(sets));
    ASSERT_TRUE(applied.ok()) << applied.message;
    const hostkernel::Status started = hostkernel::FinishStartup();
    ASSERT_TRUE(started.ok()) << started.message;
  }

  preflighttest::PlugInTestSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
};

TEST_F(FacadeWithoutRuleCommandsTest, RuleOperationsAnswerAnErrorWhenTheCommandCannotBeMade) {
  // Without their commands the rule operations change nothing and say so, as the option operations do.
  InterfacePtr<Facade::IPreflightFacade> facade(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
  ASSERT_TRUE(facade);
  UID uid;
  ASSERT_EQ(facade->NewSessionProfile(Text("P"), Text(""), kFalse, &uid), kSuccess);
  IDataBase* db = GetExecutionContextSession()->GetWorkspaceDataBase();
  const UIDRef profile(db, uid);
  // A rule of the profile, made as the rule manager makes one.
  InterfacePtr<IPreflightRuleInfo> made(static_cast<IPreflightRuleInfo*>(
      CreateObject(db, kPreflightBuiltInRuleBaseBoss, kPreflightRuleInfoIID)));
  InterfacePtr<IPreflightProfileRules> rules(
      static_cast<IPreflightProfileRules*>(profile.Instantiate(kPreflightProfileRulesIID)));
  ASSERT_TRUE(made && rules);
  made->SetRuleID(WideString("TRVO_PageCount"));
  made->SetProfile(rules);
  rules->AddRule(made);
  InterfacePtr<IPreflightProfile> owner(made->QueryProfile());
  ASSERT_TRUE(owner) << "the operations find the rule's profile; only the command is missing";
  const UIDRef rule(db, facade->GetNthProfileRule(profile, 0));
  ASSERT_TRUE(rule.GetUID().IsValid());
  const int32 count = facade->GetProfileRuleCount(profile);
  EXPECT_NE(facade->AddProfileRule(profile, WideString("TRVO_PageCount"), nullptr), kSuccess);
  EXPECT_NE(facade->RemoveProfileRule(rule), kSuccess);
  EXPECT_NE(facade->RemoveAllProfileRules(profile), kSuccess);
  EXPECT_NE(facade->SetProfileRuleEnabled(rule, kTrue), kSuccess);
  EXPECT_NE(facade->SetProfileRuleDataValue(rule, Text("k"), ScriptData::Int32(1)), kSuccess);
  EXPECT_EQ(facade->GetProfileRuleCount(profile), count);
}

}  // namespace
