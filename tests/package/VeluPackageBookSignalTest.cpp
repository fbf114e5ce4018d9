// The signals around a book run: the start before any folder is made, one pair around each
// document's copy (the engine naming that document meanwhile), the end after the package is whole; a
// refused start ends the run at once (11, or 1 when the user cancelled) with nothing made and no end
// signal; a responder that fails a document stops the documents pass before its copy and takes back
// what the run made.
#include <filesystem>

#include "BookTestSupport.h"
#include "host/CResponder.h"
#include "host/ErrorCode.h"
#include "host/IServiceRegistry.h"
#include "host/ISignalMgr.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPrefs.h"
#include "plugin/PreflightIDs.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

constexpr ImplementationID kResponderImpl{0x7F600301}, kProviderImpl{0x7F600302};
constexpr ClassID kResponderBoss{0x7F600310};

// One signal as the responder heard it: the signal, the file name of the engine's current document
// (empty for none), and whether the package folder existed.
struct Signal {
  uint32 id;
  std::string current;
  bool folderThere;
  friend bool operator==(const Signal&, const Signal&) = default;
};
struct Heard {
  std::vector<Signal> signals;
  fs::path folder;
  uint32 refuse = 0;  // the signal answered with `code`
  ErrorCode code = kSuccess;
};
Heard gHeard;

class BookResponder final : public CResponder {
 public:
  using CResponder::CResponder;
  void Respond(ISignalMgr* mgr) override {
    const uint32 s = mgr->GetSignal().Get();
    InterfacePtr<IVeluPackageBook> engine(mgr, kVeluPackageBookIID);
    IDocument* current = engine ? engine->GetCurrentDocument() : nullptr;
    std::string name;
    if (current) name = current->GetFile().GetPath().filename().string();
    gHeard.signals.push_back({s, name, fs::exists(gHeard.folder)});
    if (s == gHeard.refuse) ErrorUtils::QRSetGlobalErrorCode(gHeard.code);
  }
};

class BookProvider final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString(std::string_view("TestBookPackageResponder"));
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kBeforePackageBookSignal;
    return kBeforePackageBookSignal;
  }
  bool HasMultipleIDs() const override { return true; }
  void GetServiceIDs(std::vector<ServiceID>& ids) override {
    for (ServiceID id : {kBeforePackageBookSignal, kAfterPackageBookSignal, kBeforePackageBookDocumentSignal,
                         kAfterPackageBookDocumentSignal})
      ids.push_back(id);
  }
};

class VeluPackageBookSignalTest : public BookTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    using hostkernel::MakeHostImplementation;
    set.implementations.push_back(
        MakeHostImplementation<BookResponder>(kResponderImpl, "TestBookPackageResponderImpl"));
    set.implementations.push_back(
        MakeHostImplementation<BookProvider>(kProviderImpl, "TestBookPackageProviderImpl"));
    set.classes.push_back(
        {kResponderBoss,
         "TestBookPackageResponderBoss",
         {},
         {{IZorpServiceProvider::kDefaultIID, kProviderImpl}, {kResponderIID, kResponderImpl}}});
  }
  void SetUp() override {
    BookTest::SetUp();
    fs::copy(ExamplePath(""), fRoot / "examples", fs::copy_options::recursive);
    InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
    prefs->SetBookCopyFonts(kTrue);
    prefs->SetBookCopyLinkedGraphics(kTrue);
    prefs->SetBookUpdateGraphicLinks(kTrue);
    prefs->SetIncludeQLML(kFalse);
    prefs->SetIncludePDF(kFalse);
    gHeard = Heard{};
    gHeard.folder = fRoot / "pkg";
  }
  int32 Package() {
    IBookContent* book = MakeBook(
        {fRoot / "examples" / "book" / "chapter-1.qdoc", fRoot / "examples" / "book" / "chapter-2.qdoc"});
    InterfacePtr<IVeluBookPreflight> inventory(
        static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
    inventory->SetBook(book);
    inventory->Preflight();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    InterfacePtr<IVeluPackageBook> engine(
        static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
    engine->SetBook(book);
    engine->SetPackageFolder(QLFile(gHeard.folder));
    const int32 result = engine->Package();
    EXPECT_EQ(engine->GetCurrentDocument(), nullptr);
    return result;
  }
};

constexpr uint32 kStart = 0x13A03, kEnd = 0x13A04, kBeforeDocument = 0x13A0B, kAfterDocument = 0x13A0C;

TEST_F(VeluPackageBookSignalTest, EachDocumentsCopyIsSignalledWithTheEngineNamingIt) {
  ASSERT_EQ(Package(), package::kBookPackageSuccess);
  EXPECT_EQ(gHeard.signals, (std::vector<Signal>{{kStart, "", false},
                                                 {kBeforeDocument, "chapter-1.qdoc", true},
                                                 {kAfterDocument, "chapter-1.qdoc", true},
                                                 {kBeforeDocument, "chapter-2.qdoc", true},
                                                 {kAfterDocument, "chapter-2.qdoc", true},
                                                 {kEnd, "", true}}));
}

TEST_F(VeluPackageBookSignalTest, ARefusedStartEndsTheRunWithNothingMade) {
  const struct {
    ErrorCode code;
    int32 result;
  } cases[] = {{kFailure, package::kBookPackageSignalRefused}, {kCancel, package::kBookPackageCancelled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    gHeard.signals.clear();
    gHeard.refuse = kStart;
    gHeard.code = c.code;
    EXPECT_EQ(Package(), c.result);
    EXPECT_EQ(gHeard.signals, (std::vector<Signal>{{kStart, "", false}}));
    EXPECT_FALSE(fs::exists(gHeard.folder));
    EXPECT_EQ(OpenDocumentCount(), 0);
  }
}

TEST_F(VeluPackageBookSignalTest, AFailedDocumentSignalStopsThePassAndTakesBackTheRun) {
  // The first document's signal fails it: no copy is made, the second document is not reached, and
  // the run (7, or 1 when the code is a cancel) removes the folder it made, book copy included; the
  // end signal still goes out.
  const struct {
    ErrorCode code;
    int32 result;
  } cases[] = {{kFailure, package::kBookPackageDocumentsFailed}, {kCancel, package::kBookPackageCancelled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    gHeard.signals.clear();
    gHeard.refuse = kBeforeDocument;
    gHeard.code = c.code;
    EXPECT_EQ(Package(), c.result);
    EXPECT_EQ(gHeard.signals,
              (std::vector<Signal>{
                  {kStart, "", false}, {kBeforeDocument, "chapter-1.qdoc", true}, {kEnd, "", false}}));
    EXPECT_FALSE(fs::exists(gHeard.folder));
    EXPECT_EQ(OpenDocumentCount(), 0);
  }
}

}  // namespace
}  // namespace packagetest
