// The package method "PAVu" of documents and books (its provider lives in package/; it is tested
// here, where the instructions writer's classes are defined), over the packaging engines: the
// options set from the parameters, the instructions written after a run that made a package, and a
// false answer with nothing written after a run that failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ReportTestSession.h"
#include "book/BookModel.h"
#include "host/IBookContent.h"
#include "host/IBookList.h"
#include "host/IPDFExportPrefs.h"
#include "host/ISaveUtils.h"
#include "host/IScript.h"
#include "host/IScriptProvider.h"
#include "host/IScriptRequestData.h"
#include "host/IScriptUtils.h"
#include "host/PreferenceUtils.h"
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

constexpr ClassID kDocAddOnScriptProviderBoss{80691};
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
  void SetUp() override {
    ReportTest::SetUp();
    for (const char* folder : {"brochure", "book", "images", "art"})
      fs::copy(ExamplePath(folder), TempFolder() / folder, fs::copy_options::recursive);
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

// Whether `calls` holds `wanted` in this order, other calls between them allowed.
bool InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const std::string& c : calls)
    if (next < wanted.size() && c == wanted[next]) ++next;
  return next == wanted.size();
}

TEST_F(DocAddOnScriptProviderTest, PackagesTheDocumentAndWritesItsInstructions) {
  const fs::path out = TempFolder() / "pkg";
  (void)VersionCalls();
  EXPECT_EQ(Call(out, {{Code("rQLM"), ScriptData::Boolean(true)},
                       {Code("rPDF"), ScriptData::Boolean(true)},
                       {Code("rSty"), ScriptData::String(QRString("[Smallest File Size]"))},
                       {Code("rLIN"), ScriptData::Boolean(false)}}),
            std::optional<bool>(true));
  EXPECT_TRUE(fs::exists(out / "brochure.qdoc"));
  const std::string text = ReadBytes(out / "Instructions.txt");
  EXPECT_EQ(text.rfind("PRINTING INSTRUCTIONS\r\n", 0), 0u);
  // The file list names what the run wrote: the copy and both exports, then the font.
  EXPECT_NE(text.find("\r\n1. brochure.qdoc; File Type: Quillane publication"), std::string::npos);
  EXPECT_NE(text.find("\r\n2. brochure.qlml; File Type: QLML"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n3. brochure.pdf; File Type: PDF"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n4. DejaVuSans.ttf; File Type: Font"), std::string::npos) << text;
  // The parameters became the session's package options; those not given took their defaults.
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  EXPECT_TRUE(prefs->GetIncludeQLML());
  EXPECT_TRUE(prefs->GetIncludePDF());
  EXPECT_FALSE(prefs->GetCopyLinkedGraphics());
  EXPECT_TRUE(prefs->GetCopyFonts());
  EXPECT_TRUE(prefs->GetIncludeHiddenContent());
  InterfacePtr<IPDFExportPrefs> pdf(
      static_cast<IPDFExportPrefs*>(QuerySessionPreferences(kPDFExportPrefsIID)));
  EXPECT_EQ(pdf->GetPresetName().GetUTF8String(), "[Smallest File Size]");
  // The file-version utility saw the mode, the instructions file and the end of the check-in.
  EXPECT_TRUE(InOrder(
      VersionCalls(),
      {"SetVersionMode 0", "VersionFile " + (out / "Instructions.txt").string() + " Package version. 2",
       "VersionFolderDone " + out.string(), "VersionFolderNote " + out.string() + " ", "VersionDone"}));
  // An unknown preset name leaves the current one; no exports asked for turns both options off.
  EXPECT_EQ(Call(TempFolder() / "again", {{Code("rPDF"), ScriptData::Boolean(true)},
                                          {Code("rSty"), ScriptData::String(QRString("No such preset"))}}),
            std::optional<bool>(true));
  EXPECT_EQ(pdf->GetPresetName().GetUTF8String(), "[Smallest File Size]");
  EXPECT_EQ(Call(TempFolder() / "plain", {}), std::optional<bool>(true));
  EXPECT_FALSE(prefs->GetIncludeQLML());
  EXPECT_FALSE(prefs->GetIncludePDF());
}

TEST_F(DocAddOnScriptProviderTest, TheFileListNamesTheExportAsTheRunNamedIt) {
  // A PDF of the plain name is already in the folder: the run writes the next free name, and the
  // instructions list that file, not the first candidate.
  const fs::path out = TempFolder() / "named";
  fs::create_directories(out);
  std::ofstream(out / "brochure.pdf") << "an older export";
  EXPECT_EQ(Call(out, {{Code("rPDF"), ScriptData::Boolean(true)}}), std::optional<bool>(true));
  EXPECT_EQ(ReadBytes(out / "brochure.pdf"), "an older export");
  ASSERT_TRUE(fs::exists(out / "brochure.pdf1.pdf"));
  const std::string text = ReadBytes(out / "Instructions.txt");
  EXPECT_NE(text.find("\r\n2. brochure.pdf1.pdf; File Type: PDF"), std::string::npos) << text;
  EXPECT_EQ(text.find("brochure.pdf; "), std::string::npos) << text;
}

TEST_F(DocAddOnScriptProviderTest, ARunThatFailsAnswersFalseAndWritesNothing) {
  // A file at the package path: the run cannot make its folder; nothing is written anywhere.
  const fs::path out = TempFolder() / "taken";
  std::ofstream(out) << "a file";
  (void)VersionCalls();
  EXPECT_EQ(Call(out, {}), std::optional<bool>(false));
  EXPECT_EQ(ReadBytes(out), "a file");
  EXPECT_FALSE(fs::exists(TempFolder() / "Instructions.txt"));
  EXPECT_FALSE(fs::exists(TempFolder() / "brochure.qdoc"));
  // The check-in is finished all the same.
  EXPECT_TRUE(InOrder(VersionCalls(), {"VersionFolderDone " + out.string(), "VersionDone"}));
  // A refused run (the document's file is gone, so it cannot be packaged) makes nothing either.
  fs::remove(TempFolder() / "brochure" / "brochure.qdoc");
  const fs::path refused = TempFolder() / "refused";
  EXPECT_EQ(Call(refused, {}), std::optional<bool>(false));
  EXPECT_FALSE(fs::exists(refused));
}

TEST_F(DocAddOnScriptProviderTest, RefusalsBeforeAnyRun) {
  // No folder: the missing-parameter error and no answer. A publication that is not clean with
  // problems not to be ignored: false without a run. Without instructions asked: none written.
  ErrorCode code = kSuccess;
  EXPECT_EQ(Call({}, {}, &code), std::nullopt);
  EXPECT_EQ(code, kMissingScriptParameterError);
  EXPECT_EQ(Call(TempFolder() / "strict", {{Code("rIPE"), ScriptData::Boolean(false)}}),
            std::optional<bool>(false));
  EXPECT_FALSE(fs::exists(TempFolder() / "strict")) << "the brochure has a missing link: no run";
  EXPECT_EQ(Call(TempFolder() / "quiet", {{Code("rREP"), ScriptData::Boolean(false)}}),
            std::optional<bool>(true));
  EXPECT_TRUE(fs::exists(TempFolder() / "quiet" / "brochure.qdoc"));
  EXPECT_FALSE(fs::exists(TempFolder() / "quiet" / "Instructions.txt"));
}

TEST_F(DocAddOnScriptProviderTest, PackagesTheBookAndWritesItsInstructions) {
  // The book's run made a package: its instructions follow; the book is the inventory's source only
  // while the method runs. A failed book run answers false and writes nothing.
  IBookContent* raw = nullptr;
  ASSERT_TRUE(hostbook::OpenBook(QLFile(TempFolder() / "book" / "guide.qbook"), &raw).ok());
  InterfacePtr<IBookContent> book(raw);
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  InterfacePtr<IScript> target(utils->QueryScriptObject(book));
  ASSERT_TRUE(target);
  const fs::path out = TempFolder() / "bookpkg";
  EXPECT_EQ(Call(out, {}, nullptr, target), std::optional<bool>(true));
  for (const char* f : {"guide.qbook", "chapter-1.qdoc", "chapter-2.qdoc"})
    EXPECT_TRUE(fs::exists(out / f)) << f;
  const std::string text = ReadBytes(out / "Instructions.txt");
  EXPECT_NE(text.find("Publication Name: guide\r\nPagination Options: "), std::string::npos)
      << text.substr(0, 120);
  EXPECT_NE(text.find("Number of Documents: 2\r\n"), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find("\r\n1. guide.qbook; File Type: Quillane publication"), std::string::npos);
  EXPECT_NE(text.find("\r\n2. chapter-1.qdoc; "), std::string::npos);
  InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>();
  EXPECT_EQ(source->GetObject(), nullptr);
  EXPECT_EQ(source->GetValue(), 0u) << "a later document report is a document report";
  const fs::path taken = TempFolder() / "booktaken";
  std::ofstream(taken) << "a file";
  EXPECT_EQ(Call(taken, {}, nullptr, target), std::optional<bool>(false));
  EXPECT_EQ(ReadBytes(taken), "a file");
  EXPECT_FALSE(fs::exists(TempFolder() / "Instructions.txt"));
  book.reset();
  InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
  InterfacePtr<IBookContent> open(books->QueryCurrentBook());
  if (open) (void)hostbook::CloseBook(open);
}

}  // namespace
