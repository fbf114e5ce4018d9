// The package method "PAVu" of a document (its provider lives in package/; it is tested here, where
// the instructions writer's classes are defined): the options set from the parameters, the
// instructions written after a run that made a package, and a false answer with no instructions
// after a run that failed. The packaging engine is a test stand-in under the engine's class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ReportTestSession.h"
#include "StandIns.h"
#include "book/BookModel.h"
#include "host/IBookContent.h"
#include "host/IBookList.h"
#include "host/ISaveUtils.h"
#include "host/IScript.h"
#include "host/IScriptProvider.h"
#include "host/IScriptRequestData.h"
#include "host/IScriptUtils.h"
#include "host/ScriptCodes.h"
#include "package/IPackageData.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPrefs.h"

namespace {

// What the file-version utility was asked since the last look.
std::vector<std::string> VersionCalls() {
  InterfacePtr<ISaveUtils> utils(UtilsBoss::QueryUtils<ISaveUtils>());
  return utils ? utils->TakeRecordedCalls() : std::vector<std::string>();
}

namespace fs = std::filesystem;
using namespace reportstest;
using ScriptCodes::Code;

constexpr ClassID kDocAddOnScriptProviderBoss{80690};
constexpr ImplementationID kTestEngineImpl{70599};

// What the stand-in engine's next run answers, and what it was last asked.
int32 gRunResult = 0;
int gRuns = 0;

// A package run that, unless told to fail, copies the document into the folder and records it.
class TestEngine final : public CQRUnknown<IVeluPackage> {
 public:
  using CQRUnknown::CQRUnknown;
  ErrorCode SetDocument(IDocument* d) override {
    fDocument = d;
    return kSuccess;
  }
  IDocument* GetDocument() override { return fDocument; }
  bool16 GetCopyFonts() override { return Prefs()->GetCopyFonts(); }
  void SetCopyFonts(bool16 on) override { Prefs()->SetCopyFonts(on); }
  bool16 GetCopyLinkedGraphics() override { return Prefs()->GetCopyLinkedGraphics(); }
  void SetCopyLinkedGraphics(bool16 on) override { Prefs()->SetCopyLinkedGraphics(on); }
  bool16 GetUpdateGraphicLinks() override { return Prefs()->GetUpdateGraphicLinks(); }
  void SetUpdateGraphicLinks(bool16 on) override { Prefs()->SetUpdateGraphicLinks(on); }
  bool16 GetIncludeHiddenContent() override { return Prefs()->GetIncludeHiddenContent(); }
  void SetIncludeHiddenContent(bool16 on) override { Prefs()->SetIncludeHiddenContent(on); }
  bool16 GetViewReport() override { return Prefs()->GetViewReport(); }
  void SetViewReport(bool16 on) override { Prefs()->SetViewReport(on); }
  bool16 GetIncludeQLML() override { return Prefs()->GetIncludeQLML(); }
  void SetIncludeQLML(bool16 on) override { Prefs()->SetIncludeQLML(on); }
  bool16 GetIncludePDF() override { return Prefs()->GetIncludePDF(); }
  void SetIncludePDF(bool16 on) override { Prefs()->SetIncludePDF(on); }
  bool16 GetOverrideHostPreference() override { return Prefs()->GetOverrideHostPreference(); }
  void SetOverrideHostPreference(bool16 on) override { Prefs()->SetOverrideHostPreference(on); }
  const QLFile& GetPackageFolder() override { return fFolder; }
  void SetPackageFolder(const QLFile& f) override { fFolder = f; }
  int32 Package() override {
    ++gRuns;
    InterfacePtr<IPackageData> data(fDocument, kPackageDataIID);
    data->ClearAll();
    std::error_code ec;
    // A file where the folder should be: the folder cannot be made (result 3).
    if (!fs::is_directory(fFolder.GetPath()) && !fs::create_directory(fFolder.GetPath(), ec)) return 3;
    if (gRunResult != 0 && gRunResult != 16) return gRunResult;
    const fs::path copy = fFolder.GetPath() / fDocument->GetFile().GetFileName();
    fs::copy_file(fDocument->GetFile().GetPath(), copy, fs::copy_options::overwrite_existing);
    data->AddItem(QLFile(copy), IPackageData::kPublication);
    return gRunResult;
  }
  void ShowReport() override {}
  const IPackageData::FileList& GetPackagedFonts() override { return Data()->GetFonts(); }
  const IPackageData::FileList& GetPackagedLinks() override { return Data()->GetLinks(); }
  const IPackageData::FileList& GetPackagedProfiles() override { return Data()->GetProfiles(); }

 private:
  IPackageData* Data() {
    InterfacePtr<IPackageData> d(fDocument, kPackageDataIID);
    return d.get();
  }
  InterfacePtr<IVeluPrefs> Prefs() {
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
  }
  IDocument* fDocument = nullptr;
  QLFile fFolder;
};

constexpr ImplementationID kTestBookEngineImpl{70597};

// A book run that, unless told to fail, copies the book's open documents into the folder.
class TestBookEngine final : public CQRUnknown<IVeluPackageBook> {
 public:
  explicit TestBookEngine(IQRBoss* boss) : CQRUnknown(boss) {}
  ErrorCode SetBook(IQRUnknown* book) override {
    fRun.SetBook(book);
    return kSuccess;
  }
  IQRUnknown* GetBook() override { return fRun.GetBook(); }
  bool16 GetBookCopyFonts() override { return fRun.GetBookCopyFonts(); }
  void SetBookCopyFonts(bool16 on) override { fRun.SetBookCopyFonts(on); }
  bool16 GetBookCopyLinkedGraphics() override { return fRun.GetBookCopyLinkedGraphics(); }
  void SetBookCopyLinkedGraphics(bool16 on) override { fRun.SetBookCopyLinkedGraphics(on); }
  bool16 GetBookUpdateGraphicLinks() override { return fRun.GetBookUpdateGraphicLinks(); }
  void SetBookUpdateGraphicLinks(bool16 on) override { fRun.SetBookUpdateGraphicLinks(on); }
  bool16 GetBookIncludeHiddenContent() override { return fRun.GetBookIncludeHiddenContent(); }
  void SetBookIncludeHiddenContent(bool16 on) override { fRun.SetBookIncludeHiddenContent(on); }
  bool16 GetBookViewReport() override { return kFalse; }
  void SetBookViewReport(bool16) override {}
  bool16 GetIncludeQLML() override { return fRun.GetIncludeQLML(); }
  void SetIncludeQLML(bool16 on) override { fRun.SetIncludeQLML(on); }
  bool16 GetIncludePDF() override { return fRun.GetIncludePDF(); }
  void SetIncludePDF(bool16 on) override { fRun.SetIncludePDF(on); }
  bool16 GetBookOverrideHostPreference() override { return kFalse; }
  void SetBookOverrideHostPreference(bool16) override {}
  const QLFile& GetPackageFolder() override { return fRun.GetPackageFolder(); }
  void SetPackageFolder(const QLFile& f) override { fRun.SetPackageFolder(f); }
  int32 Package() override {
    ++gRuns;
    const fs::path folder = fRun.GetPackageFolder().GetPath();
    std::error_code ec;
    if (!fs::is_directory(folder) && !fs::create_directory(folder, ec)) return 3;
    if (gRunResult != 0 && gRunResult != 16) return gRunResult;
    InterfacePtr<IBookContent> book(fRun.GetBook(), kBookContentIID);
    fs::copy_file(book->GetBookFile().GetPath(), folder / book->GetBookFile().GetFileName(),
                  fs::copy_options::overwrite_existing);
    return gRunResult;
  }
  void ShowReport() override {}
  const IPackageBookData::FileList& GetPackagedFonts() override { return fRun.GetPackagedFonts(); }
  const IPackageBookData::FileList& GetPackagedLinks() override { return fRun.GetPackagedLinks(); }
  const IPackageBookData::FileList& GetPackagedProfiles() override { return fRun.GetPackagedProfiles(); }
  const IPackageBookData::FileList& GetPackagedDocuments() override { return fRun.GetPackagedDocuments(); }
  const ZorpVector<uint32>& GetPackagedFileSizes() override { return fRun.GetPackagedFileSizes(); }
  bool16 GetOwnContentListMode() override { return kFalse; }
  void SetOwnContentListMode(bool16) override {}
  IDocument* GetCurrentDocument() override { return nullptr; }

 private:
  reportstest::standins::BookRun fRun;
};

// A method request with its parameters, collecting the answers.
class Request final : public IScriptRequestData {
 public:
  std::map<ScriptID, ScriptData> given;
  std::vector<std::pair<ScriptID, ScriptData>> answers;
  ScriptInfo context;

  bool16 IsPropertyGet() const override { return kFalse; }
  bool16 IsPropertySet() const override { return kFalse; }
  ErrorCode ExtractRequestData(ScriptID code, ScriptData* out) const override {
    auto it = given.find(code);
    if (it == given.end()) return kMissingScriptParameterError;
    *out = it->second;
    return kSuccess;
  }
  void AppendReturnData(IScript*, ScriptID code, const ScriptData& value) override {
    answers.emplace_back(code, value);
  }
  const ScriptInfo& GetRequestContext() const override { return context; }
  ScriptID GetDesiredType() const override { return ScriptID(); }
  ErrorCode GetRequestedID(ScriptData*) const override { return kFailure; }
  ErrorCode GetRequestedName(ScriptData*) const override { return kFailure; }
  void SetErrorText(const std::string&) override {}
};

class DocAddOnScriptProviderTest : public ReportTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<TestEngine>(kTestEngineImpl, "kTestEngineImpl"));
    set.classes.push_back(
        {kVeluPackageBoss, "kVeluPackageBoss (test stand-in)", {}, {{kVeluPackageIID, kTestEngineImpl}}});
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<TestBookEngine>(kTestBookEngineImpl, "kTestBookEngineImpl"));
    set.classes.push_back({kVeluPackageBookBoss,
                           "kVeluPackageBookBoss (test stand-in)",
                           {},
                           {{kVeluPackageBookIID, kTestBookEngineImpl}}});
    set.implementations.push_back(hostkernel::MakeHostImplementation<reportstest::standins::TestBookFacade>(
        reportstest::standins::kTestBookFacadeImpl, "kTestBookFacadeImpl"));
    set.classes.push_back({kVeluBookPreflightBoss,
                           "kVeluBookPreflightBoss (test stand-in)",
                           {},
                           {{kVeluBookPreflightIID, reportstest::standins::kTestBookFacadeImpl}}});
  }
  void SetUp() override {
    ReportTest::SetUp();
    gRunResult = 0;
    gRuns = 0;
    fs::copy(ExamplePath("brochure"), TempFolder() / "brochure", fs::copy_options::recursive);
    fDoc = Open(TempFolder() / "brochure" / "brochure.qdoc");
    ASSERT_TRUE(fDoc);
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    fTarget.reset(utils->QueryScriptObject(fDoc));
    ASSERT_TRUE(fTarget);
    fProvider.reset(
        static_cast<IScriptProvider*>(CreateObject(kDocAddOnScriptProviderBoss, kScriptProviderIID)));
    ASSERT_TRUE(fProvider);
  }
  // Calls the method with the package folder and `more`; the answer, or nullopt when none was given.
  // The target is the document's script object unless another is given.
  std::optional<bool> Call(const fs::path& folder, std::map<ScriptID, ScriptData> more,
                           ErrorCode* code = nullptr, IScript* target = nullptr) {
    Request r;
    r.given = std::move(more);
    if (!folder.empty()) r.given[Code("rLOC")] = ScriptData::File(QLFile(folder));
    const ErrorCode e = fProvider->HandleMethod(Code("PAVu"), &r, target ? target : fTarget.get());
    if (code) *code = e;
    if (r.answers.empty()) return std::nullopt;
    EXPECT_EQ(r.answers.size(), 1u);
    EXPECT_EQ(r.answers[0].first, Code("PAVu"));
    return r.answers[0].second.GetBoolean();
  }

  IDocument* fDoc = nullptr;
  InterfacePtr<IScript> fTarget;
  InterfacePtr<IScriptProvider> fProvider;
};

TEST_F(DocAddOnScriptProviderTest, PackagesTheDocumentAndWritesItsInstructions) {
  const fs::path out = TempFolder() / "pkg";
  (void)VersionCalls();
  EXPECT_EQ(
      Call(out, {{Code("rQLM"), ScriptData::Boolean(true)}, {Code("rFON"), ScriptData::Boolean(false)}}),
      std::optional<bool>(true));
  EXPECT_EQ(gRuns, 1);
  EXPECT_TRUE(fs::exists(out / "brochure.qdoc"));
  const std::string text = ReadBytes(out / "Instructions.txt");
  EXPECT_EQ(text.rfind("PRINTING INSTRUCTIONS\r\n", 0), 0u);
  EXPECT_NE(text.find("1. brochure.qdoc; File Type: Quillane publication"), std::string::npos);
  // The parameters became the session's package options; those not given took their defaults.
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  EXPECT_TRUE(prefs->GetIncludeQLML());
  EXPECT_FALSE(prefs->GetCopyFonts());
  EXPECT_FALSE(prefs->GetIncludePDF());
  EXPECT_TRUE(prefs->GetIncludeHiddenContent());
  // The file-version utility saw the instructions file and the end of the folder's check-in.
  const std::vector<std::string> versions = VersionCalls();
  ASSERT_EQ(versions.size(), 5u);
  EXPECT_EQ(versions[0], "SetVersionMode 0");
  EXPECT_EQ(versions[1], "VersionFile " + (out / "Instructions.txt").string() + " Package version. 2");
  EXPECT_EQ(versions[2], "VersionFolderDone " + out.string());
  EXPECT_EQ(versions[4], "VersionDone");
}

TEST_F(DocAddOnScriptProviderTest, ARunThatFailsAnswersFalseAndWritesNothing) {
  // A file at the package path: the run cannot make its folder; no instructions anywhere.
  const fs::path out = TempFolder() / "taken";
  std::ofstream(out) << "a file";
  EXPECT_EQ(Call(out, {}), std::optional<bool>(false));
  EXPECT_EQ(gRuns, 1);
  EXPECT_EQ(ReadBytes(out), "a file");
  EXPECT_FALSE(fs::exists(TempFolder() / "Instructions.txt"));
  // A run that reports an export error, or a cancelled one, made no package either.
  for (int32 result : {1, 13, 17}) {
    gRunResult = result;
    const fs::path folder = TempFolder() / ("run" + std::to_string(result));
    EXPECT_EQ(Call(folder, {}), std::optional<bool>(false)) << result;
    EXPECT_FALSE(fs::exists(folder / "Instructions.txt")) << result;
  }
  // PDF warnings only still made the package.
  gRunResult = 16;
  EXPECT_EQ(Call(TempFolder() / "warned", {}), std::optional<bool>(true));
  EXPECT_TRUE(fs::exists(TempFolder() / "warned" / "Instructions.txt"));
}

TEST_F(DocAddOnScriptProviderTest, RefusalsBeforeAnyRun) {
  // No folder: the missing-parameter error and no answer. A publication that is not clean with
  // problems not to be ignored: false without a run. Without instructions asked: none written.
  ErrorCode code = kSuccess;
  EXPECT_EQ(Call({}, {}, &code), std::nullopt);
  EXPECT_EQ(code, kMissingScriptParameterError);
  EXPECT_EQ(Call(TempFolder() / "strict", {{Code("rIPE"), ScriptData::Boolean(false)}}),
            std::optional<bool>(false));
  EXPECT_EQ(gRuns, 0) << "the brochure has a missing link";
  EXPECT_EQ(Call(TempFolder() / "quiet", {{Code("rREP"), ScriptData::Boolean(false)}}),
            std::optional<bool>(true));
  EXPECT_FALSE(fs::exists(TempFolder() / "quiet" / "Instructions.txt"));
}

TEST_F(DocAddOnScriptProviderTest, PackagesTheBookAndWritesItsInstructions) {
  // The book's run made a package: its instructions follow; the book is the inventory's source only
  // while the method runs. A failed book run answers false and writes none.
  fs::copy(ExamplePath("book"), TempFolder() / "book", fs::copy_options::recursive);
  IBookContent* raw = nullptr;
  ASSERT_TRUE(hostbook::OpenBook(QLFile(TempFolder() / "book" / "guide.qbook"), &raw).ok());
  InterfacePtr<IBookContent> book(raw);
  ASSERT_TRUE(Open(TempFolder() / "book" / "chapter-1.qdoc"));
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  InterfacePtr<IScript> target(utils->QueryScriptObject(book));
  ASSERT_TRUE(target);
  const fs::path out = TempFolder() / "bookpkg";
  EXPECT_EQ(Call(out, {}, nullptr, target), std::optional<bool>(true));
  EXPECT_EQ(gRuns, 1);
  const std::string text = ReadBytes(out / "Instructions.txt");
  EXPECT_NE(text.find("Publication Name: guide\r\nPagination Options: "), std::string::npos)
      << text.substr(0, 120);
  EXPECT_NE(text.find("1. guide.qbook; File Type: Quillane publication"), std::string::npos);
  InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>();
  EXPECT_EQ(source->GetObject(), nullptr);
  EXPECT_EQ(source->GetValue(), 0u) << "a later document report is a document report";
  gRunResult = 13;
  EXPECT_EQ(Call(TempFolder() / "failed", {}, nullptr, target), std::optional<bool>(false));
  EXPECT_FALSE(fs::exists(TempFolder() / "failed" / "Instructions.txt"));
  book.reset();
  InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
  InterfacePtr<IBookContent> open(books->QueryCurrentBook());
  if (open) (void)hostbook::CloseBook(open);
}

}  // namespace
