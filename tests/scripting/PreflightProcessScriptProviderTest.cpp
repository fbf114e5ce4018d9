// Process scripting: the processes as elements of the application, their properties and methods with
// their error codes, and the faults mended (closed documents, reports not written, book reports without
// a file, the session's switches left alone, preflight runs refused inside a rule's visit).
#include "ScriptingTestSupport.h"
#include "book/BookIDsInternal.h"
#include "engine/IPreflightBookData.h"
#include "host/BookIDs.h"
#include "host/ScriptReentry.h"
#include "rules/IPreflightProfile.h"
#include "script/ScriptRequest.h"
#include "scripting/IPreflightAggregatedResultsExport.h"

namespace scriptingtest {
namespace {

class PreflightProcessScriptProviderTest : public ScriptingTest {
 protected:
  void SetUp() override {
    ScriptingTest::SetUp();
    if (HasFatalFailure()) return;
    SetScriptFolder(FolderKeys::kApplicationScripts, ShippedReportScripts("scripts"));
    fDocument = OpenDocument(Chapter(2));
    ASSERT_TRUE(fDocument);
    fProfile = ScriptOf(InterfacePtr<IPreflightProfile>(SessionProfiles()->QueryNthProfile(0)));
    ASSERT_TRUE(fProfile);
    ASSERT_EQ(fProfile->GetObjectType(ScriptInfo()), codes::kProfileType);
  }
  void TearDown() override {
    fProfile.reset();
    fDocument.reset();
    ScriptingTest::TearDown();
  }

  ScriptResult Create(IDocument* document) {
    return fClient.Create(App(), codes::kProcessType,
                          {{codes::kTarget, ScriptData::Object(ScriptOf(document).get())},
                           {codes::kProfile, ScriptData::Object(fProfile.get())}});
  }
  InterfacePtr<IScript> NewProcess() {
    const ScriptResult made = Create(fDocument);
    EXPECT_TRUE(made.ok()) << made.message;
    return ObjectOf(made);
  }
  InterfacePtr<IPreflightProcess> ProcessOf(IScript* object) {
    const ScriptResult id = fClient.Get(object, ScriptCodes::kIDProperty);
    return InterfacePtr<IPreflightProcess>(Processes()->QueryProcess(uint32(id.value.GetInt32())));
  }
  // Runs a process object to its end.
  void Finish(IScript* process) {
    const ScriptResult r = fClient.Call(process, codes::kWaitForProcess);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.value, ScriptData(int16(0), int16(1)));
  }
  ScriptResult SaveReport(IScript* process, const fs::path& file, bool open = false) {
    return fClient.Call(process, codes::kSaveReport,
                        {{ScriptCodes::kFileParameter, ScriptData::File(QLFile(file))},
                         {codes::kOpenAfterCreate, ScriptData::Boolean(open)}});
  }

  InterfacePtr<IDocument> fDocument;
  InterfacePtr<IScript> fProfile;
};

// "crel" makes a process for the document with the profile; the process is not the document's live
// one; its object names it by its ID; the collection counts, lists and finds it.
TEST_F(PreflightProcessScriptProviderTest, CreatedProcessesAreElementsOfTheApplication) {
  const int32 before = Processes()->GetProcessCount();
  InterfacePtr<IScript> object = NewProcess();
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetObjectType(ScriptInfo()), codes::kProcessType);
  InterfacePtr<IPreflightProcess> process = ProcessOf(object);
  ASSERT_TRUE(process);
  EXPECT_NE(process->GetTargetClass(), kLiveDocPreflightBoss);
  EXPECT_EQ(process->GetDocumentID(),
            InterfacePtr<IPreflightManager>(Hub()->QueryPreflightManager())->GetDocumentIDOf(fDocument));
  EXPECT_EQ(GetBossOf(InterfacePtr<IPreflightProfile>(process->GetProfile()).get()),
            GetBossOf(fProfile.get()));

  EXPECT_EQ(fClient.Count(App(), codes::kProcessType).value, ScriptData::Int32(before + 1));
  const ScriptResult last = fClient.Nth(App(), codes::kProcessType, before);
  ASSERT_TRUE(last.ok()) << last.message;
  EXPECT_EQ(fClient.Get(ObjectOf(last), ScriptCodes::kIDProperty).value,
            ScriptData::Int32(int32(process->GetProcessID())));
  EXPECT_EQ(fClient.IndexOf(object).value, ScriptData::Int32(before));
  EXPECT_EQ(fClient.All(App(), codes::kProcessType).value.GetList().size(), size_t(before + 1));
  EXPECT_TRUE(
      fClient.ByID(App(), codes::kProcessType, ScriptData::Int32(int32(process->GetProcessID()))).ok());
  // Kept as the engine answers: an ID no process has gives 1; an index past the end 30614.
  EXPECT_EQ(fClient.ByID(App(), codes::kProcessType, ScriptData::Int32(99999)).code, kFailure);
  EXPECT_EQ(fClient.Nth(App(), codes::kProcessType, before + 1).code, kInvalidScriptObjectError);
}

// "crel" reads its parameters before it makes anything; missing ones give the read's error, objects
// of the wrong kind 30614.
TEST_F(PreflightProcessScriptProviderTest, CreateRefusesMissingAndWrongParameters) {
  const ScriptData doc = ScriptData::Object(ScriptOf(fDocument).get());
  const ScriptData profile = ScriptData::Object(fProfile.get());
  const ScriptData app = ScriptData::Object(App().get());
  struct Case {
    const char* what;
    ScriptParameters parameters;
    ErrorCode code;
  };
  const Case cases[] = {
      {"no target", {{codes::kProfile, profile}}, kMissingScriptParameterError},
      {"no profile", {{codes::kTarget, doc}}, kMissingScriptParameterError},
      {"target not a document",
       {{codes::kTarget, app}, {codes::kProfile, profile}},
       kInvalidScriptObjectError},
      {"profile not a profile", {{codes::kTarget, doc}, {codes::kProfile, doc}}, kInvalidScriptObjectError},
      {"options not options",
       {{codes::kTarget, doc}, {codes::kProfile, profile}, {codes::kOptions, doc}},
       kInvalidScriptObjectError},
      {"target not an object",
       {{codes::kTarget, ScriptData::Int32(1)}, {codes::kProfile, profile}},
       kInvalidScriptValueError},
  };
  const int32 before = Processes()->GetProcessCount();
  for (const Case& c : cases) {
    EXPECT_EQ(fClient.Create(App(), codes::kProcessType, c.parameters).code, c.code) << c.what;
  }
  EXPECT_EQ(Processes()->GetProcessCount(), before);
  // The options of a preflight-options object are taken as that object's database's.
  const ScriptResult options = fClient.Get(ScriptOf(fDocument), codes::kPreflightOptions);
  ASSERT_TRUE(options.ok());
  EXPECT_TRUE(
      fClient
          .Create(App(), codes::kProcessType,
                  {{codes::kTarget, doc}, {codes::kProfile, profile}, {codes::kOptions, options.value}})
          .ok());
}

// The texts, target and profile of a process; every property is read-only; a deleted process's object
// gives 30614 from every property and method.
TEST_F(PreflightProcessScriptProviderTest, PropertiesAreReadOnlyAndGoWithTheProcess) {
  InterfacePtr<IScript> object = NewProcess();
  Finish(object);
  InterfacePtr<IPreflightProcess> process = ProcessOf(object);
  QRString status;
  process->GetStatusText(&status);
  EXPECT_EQ(fClient.Get(object, codes::kResultsStatusText).value, ScriptData::String(status));
  EXPECT_EQ(
      fClient.Get(object, codes::kDiagnosticText).value.GetQRString().GetUTF8String().rfind("State: ", 0),
      0u);
  EXPECT_EQ(fClient.Get(object, codes::kTreeText).value.GetType(), ScriptData::kString);
  EXPECT_EQ(GetBossOf(ObjectOf(fClient.Get(object, codes::kTarget)).get()), GetBossOf(fDocument.get()));
  EXPECT_EQ(GetBossOf(ObjectOf(fClient.Get(object, codes::kProfile)).get()), GetBossOf(fProfile.get()));
  for (ScriptID code : {codes::kDiagnosticText, codes::kResultsStatusText, codes::kTreeText, codes::kTarget,
                        codes::kProfile, codes::kAggregatedResults})
    EXPECT_EQ(fClient.Set(object, code, ScriptData::Int32(1)).code, kReadOnlyScriptPropertyError);

  process.reset();
  ASSERT_TRUE(fClient.Call(object, ScriptCodes::kDeleteMethod).ok());
  EXPECT_TRUE(object->HasBeenDeleted(ScriptInfo()));
  // The host refuses requests to an object that says it is gone; the provider, asked straight, too.
  EXPECT_EQ(fClient.Get(object, codes::kResultsStatusText).code, kInvalidScriptObjectError);
  InterfacePtr<IScriptProvider> provider(
      static_cast<IScriptProvider*>(CreateObject(kPreflightProcessScriptProviderBoss, kScriptProviderIID)));
  ASSERT_TRUE(provider);
  for (ScriptID code : {codes::kDiagnosticText, codes::kResultsStatusText, codes::kTreeText, codes::kTarget,
                        codes::kProfile, codes::kAggregatedResults}) {
    hostscript::ScriptRequest get(hostscript::RequestKind::kGet, ScriptInfo());
    EXPECT_EQ(provider->AccessProperty(code, &get, object), kInvalidScriptObjectError);
  }
  for (ScriptID code : {ScriptCodes::kDeleteMethod, codes::kWaitForProcess, codes::kSaveReport}) {
    hostscript::ScriptRequest call(hostscript::RequestKind::kMethod, ScriptInfo());
    EXPECT_EQ(provider->HandleMethod(code, &call, object), kInvalidScriptObjectError);
  }
}

// "PrWP" with a time-out of nothing returns at once with the process still working; without one it
// runs the process to its end and answers false.
TEST_F(PreflightProcessScriptProviderTest, WaitRunsTheProcessInTheCall) {
  InterfacePtr<IScript> object = NewProcess();
  const ScriptResult soon =
      fClient.Call(object, codes::kWaitForProcess, {{codes::kWaitTime, ScriptData::Real(0.0)}});
  ASSERT_TRUE(soon.ok()) << soon.message;
  EXPECT_TRUE(soon.value.GetBoolean());
  EXPECT_NE(PreflightProcessState(ProcessOf(object)->GetState()), PreflightProcessState::kResultsComplete);
  const ScriptResult done = fClient.Call(object, codes::kWaitForProcess);
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(done.value, ScriptData(int16(0), int16(1)));
  EXPECT_EQ(PreflightProcessState(ProcessOf(object)->GetState()), PreflightProcessState::kResultsComplete);
  EXPECT_EQ(
      fClient.Call(object, codes::kWaitForProcess, {{codes::kWaitTime, ScriptData::String(QRString("x"))}})
          .code,
      kInvalidScriptValueError);
}

// "PrWP" leaves every preflight switch as it was: a document switched off stays off, the session stays
// on, and other documents keep their live processes.
TEST_F(PreflightProcessScriptProviderTest, WaitLeavesEveryDocumentsSwitchAlone) {
  InterfacePtr<IDocument> other = OpenDocument(Chapter(1));
  IDataBase* otherDB = ::GetDataBase(other.get());
  IDataBase* db = ::GetDataBase(fDocument.get());
  TheFacade()->SetDocPreflightOff(otherDB);
  ASSERT_FALSE(TheFacade()->IsDocPreflightOn(otherDB));
  InterfacePtr<IPreflightProcess> live = LiveProcess(db);
  ASSERT_TRUE(live);
  const uint32 liveID = live->GetProcessID();
  InterfacePtr<IScript> object = NewProcess();
  Finish(object);
  EXPECT_TRUE(TheFacade()->IsDocPreflightOn(nullptr));
  EXPECT_FALSE(TheFacade()->IsDocPreflightOn(otherDB));
  EXPECT_FALSE(LiveProcess(otherDB));
  ASSERT_TRUE(LiveProcess(db));
  EXPECT_EQ(LiveProcess(db)->GetProcessID(), liveID);
}

// Methods that run preflight are refused while a rule's visit is on the stack.
TEST_F(PreflightProcessScriptProviderTest, PreflightRunsAreRefusedInsideARuleVisit) {
  InterfacePtr<IScript> object = NewProcess();
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  RuleVisitScope visiting;
  EXPECT_EQ(fClient.Call(object, codes::kWaitForProcess).code, kScriptReentryError);
  EXPECT_EQ(fClient
                .Call(ScriptOf(book), codes::kSaveBookReport,
                      {{ScriptCodes::kFileParameter, ScriptData::File(QLFile(fDir / "b.txt"))}})
                .code,
            kScriptReentryError);
  EXPECT_FALSE(fs::exists(fDir / "b.txt"));
}

// "PAgR": the results as [document, profile, entries]; the default profile's name translated;
// 80399 while the process works.
TEST_F(PreflightProcessScriptProviderTest, ResultsAreAListOnceComplete) {
  InterfacePtr<IScript> object = NewProcess();
  EXPECT_EQ(fClient.Get(object, codes::kAggregatedResults).code, 80399);
  Finish(object);
  const ScriptResult r = fClient.Get(object, codes::kAggregatedResults);
  ASSERT_TRUE(r.ok()) << r.message;
  const ScriptData::List& list = r.value.GetList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].GetQRString().GetUTF8String(), "chapter-2.qdoc");
  EXPECT_EQ(list[1].GetQRString().GetUTF8String(), "[Basic] (working)");
  ASSERT_FALSE(list[2].GetList().empty());
  EXPECT_EQ(list[2].GetList()[0].GetList()[1].GetQRString().GetUTF8String(), "Links (1)");

  // A process with nothing to do (no profile to check with) has no entries.
  InterfacePtr<IScript> idle = NewProcess();
  ProcessOf(idle)->SetProfile(nullptr);
  ProcessOf(idle)->Process(nullptr, kTrue);
  ASSERT_EQ(PreflightProcessState(ProcessOf(idle)->GetState()), PreflightProcessState::kNothingToDo);
  EXPECT_EQ(fClient.Get(idle, codes::kAggregatedResults).value,
            ScriptData::ListOf({ScriptData::String(QRString("chapter-2.qdoc")),
                                ScriptData::String(QRString("")), ScriptData::ListOf({})}));
}

// The document of a process that has closed: its results, its report and its target are refused.
TEST_F(PreflightProcessScriptProviderTest, AProcessWhoseDocumentClosedIsRefusedWhatNeedsTheDocument) {
  InterfacePtr<IScript> object = NewProcess();
  Finish(object);
  // A process kept when its document closes (as book preflight keeps them).
  ProcessOf(object)->SetOptionB(kFalse);
  IDocument* raw = fDocument.get();
  fDocument.reset();
  ASSERT_TRUE(hostdoc::CloseDocument(raw).ok());
  ASSERT_FALSE(object->HasBeenDeleted(ScriptInfo()));
  EXPECT_EQ(fClient.Get(object, codes::kTarget).code, kInvalidScriptObjectError);
  EXPECT_EQ(fClient.Get(object, codes::kAggregatedResults).code, kInvalidScriptObjectError);
  EXPECT_EQ(SaveReport(object, fDir / "closed.txt").code, kInvalidScriptObjectError);
  EXPECT_FALSE(fs::exists(fDir / "closed.txt"));
}

// "svPR": nothing before the results are complete; then the report; the book flag refuses; missing and
// unreadable files are the request utilities' errors; a report not written is the export's failure.
TEST_F(PreflightProcessScriptProviderTest, SaveReportWritesTheReportOrSaysWhyNot) {
  InterfacePtr<IScript> object = NewProcess();
  const fs::path early = fDir / "early.txt";
  EXPECT_EQ(SaveReport(object, early).code, kSuccess);
  EXPECT_FALSE(fs::exists(early));
  Finish(object);
  EXPECT_EQ(fClient.Call(object, codes::kSaveReport).code, kMissingScriptParameterError);
  EXPECT_EQ(
      fClient.Call(object, codes::kSaveReport, {{ScriptCodes::kFileParameter, ScriptData::Int32(3)}}).code,
      kInvalidScriptValueError);
  const fs::path out = fDir / "report.txt";
  ASSERT_EQ(SaveReport(object, out, true).code, kSuccess);
  EXPECT_EQ(Read(out).rfind("Preflight report\nDocument: chapter-2.qdoc\nProfile: [Basic] (working)\n", 0),
            0u)
      << Read(out);
  EXPECT_EQ(hostscript::TakeRecordedOpens(), std::vector<fs::path>{out});

  // The report script missing: the export's 260, and no file.
  fs::create_directories(fDir / "empty");
  SetScriptFolder(FolderKeys::kApplicationScripts, fDir / "empty");
  EXPECT_EQ(SaveReport(object, fDir / "missing.txt").code, kPreflightReportScriptMissingError);
  EXPECT_FALSE(fs::exists(fDir / "missing.txt"));
  // A report script that fails: its error.
  SetScriptFolder(FolderKeys::kApplicationScripts, ReportScripts("failing", "throw {number: 4321};"));
  EXPECT_EQ(SaveReport(object, fDir / "failed.txt").code, 4321);

  ProcessOf(object)->SetOptionA(kTrue);
  EXPECT_EQ(SaveReport(object, out).code, kInvalidScriptObjectError);
}

// "PRVu" on a book reports its documents under the book's name; on one document of the book only
// that document; without a file it runs nothing; a missing report script is its failure.
TEST_F(PreflightProcessScriptProviderTest, BookReportsCoverTheBookOrOneDocument) {
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"}, "guide-copy.qbook");
  ASSERT_TRUE(book);
  InterfacePtr<IScript> bookObject = ScriptOf(book);
  const auto saveBook = [&](IScript* target, const fs::path& out) {
    return fClient.Call(target, codes::kSaveBookReport,
                        {{ScriptCodes::kFileParameter, ScriptData::File(QLFile(out))}});
  };

  // No file: the missing-parameter error before the book runs (no record is made for any document).
  EXPECT_EQ(fClient.Call(bookObject, codes::kSaveBookReport).code, kMissingScriptParameterError);
  InterfacePtr<IPreflightBookData> data(BookUtils()->QueryBookDataForObject(book));
  UIDList recorded;
  if (data) data->GetContentUIDs(&recorded);
  EXPECT_TRUE(recorded.IsEmpty());

  const fs::path whole = fDir / "book.txt";
  ASSERT_EQ(saveBook(bookObject, whole).code, kSuccess);
  const std::string text = Read(whole);
  EXPECT_EQ(text.rfind("Preflight report\nBook: guide-copy\n", 0), 0u) << text;
  EXPECT_NE(text.find("chapter-1"), std::string::npos) << text;
  EXPECT_NE(text.find("chapter-2"), std::string::npos) << text;

  const ScriptResult second = fClient.Nth(bookObject, ScriptCodes::kBookContentType, 1);
  ASSERT_TRUE(second.ok()) << second.message;
  const fs::path one = fDir / "one.txt";
  ASSERT_EQ(saveBook(ObjectOf(second), one).code, kSuccess);
  const std::string oneText = Read(one);
  EXPECT_EQ(oneText.rfind("Preflight report\nBook: guide-copy\n", 0), 0u) << oneText;
  EXPECT_EQ(oneText.find("chapter-1"), std::string::npos) << oneText;
  EXPECT_NE(oneText.find("chapter-2"), std::string::npos) << oneText;

  fs::create_directories(fDir / "empty");
  SetScriptFolder(FolderKeys::kApplicationScripts, fDir / "empty");
  EXPECT_EQ(saveBook(bookObject, fDir / "none.txt").code, kPreflightReportScriptMissingError);
  EXPECT_FALSE(fs::exists(fDir / "none.txt"));
}

// A book object without preflight data (a book boss no book preflight knows) gives 30614 instead of
// reading a nil result.
TEST_F(PreflightProcessScriptProviderTest, ABookWithoutPreflightDataIsRefused) {
  constexpr ClassID kBareBookBoss{0x7F310001};
  hostkernel::DefinitionSet set;
  set.source = "bare book";
  set.classes.push_back({kBareBookBoss,
                         "kBareBookBoss",
                         {},
                         {{kScriptIID, kProxyScriptImpl}, {kBookContentIID, hostbook::kBookContentImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(set).ok());
  InterfacePtr<IScript> target(static_cast<IScript*>(CreateObject(kBareBookBoss, kScriptIID)));
  ASSERT_TRUE(target);
  InterfacePtr<IScriptProvider> provider(
      static_cast<IScriptProvider*>(CreateObject(kPreflightProcessScriptProviderBoss, kScriptProviderIID)));
  hostscript::ScriptRequest call(hostscript::RequestKind::kMethod, ScriptInfo());
  call.SetValue(ScriptCodes::kFileParameter, ScriptData::File(QLFile(fDir / "bare.txt")));
  EXPECT_EQ(provider->HandleMethod(codes::kSaveBookReport, &call, target), kInvalidScriptObjectError);
  EXPECT_FALSE(fs::exists(fDir / "bare.txt"));
}

// "PDAp" of a document: its live process; 80400 when its preflight is off; 30614 on what is not a
// document.
TEST_F(PreflightProcessScriptProviderTest, ADocumentsLiveProcess) {
  IDataBase* db = ::GetDataBase(fDocument.get());
  InterfacePtr<IPreflightProcess> live = LiveProcess(db);
  ASSERT_TRUE(live);
  const ScriptResult r = fClient.Get(ScriptOf(fDocument), codes::kDocumentProcess);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(fClient.Get(ObjectOf(r), ScriptCodes::kIDProperty).value,
            ScriptData::Int32(int32(live->GetProcessID())));
  TheFacade()->SetDocPreflightOff(db);
  EXPECT_EQ(fClient.Get(ScriptOf(fDocument), codes::kDocumentProcess).code, 80400);
  InterfacePtr<IScriptProvider> provider(
      static_cast<IScriptProvider*>(CreateObject(kPreflightProcessScriptProviderBoss, kScriptProviderIID)));
  hostscript::ScriptRequest get(hostscript::RequestKind::kGet, ScriptInfo());
  EXPECT_EQ(provider->AccessProperty(codes::kDocumentProcess, &get, App()), kInvalidScriptObjectError);
}

}  // namespace
}  // namespace scriptingtest
