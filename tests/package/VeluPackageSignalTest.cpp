// The package signals around a document run: the start signal before any folder is made and the end
// signal after the package is whole; a refusal of the start ends the run at once (12, or 1 when the
// user cancelled) with nothing made and no end signal; a document without a file is refused (11)
// before any signal.
#include <unistd.h>

#include <filesystem>

#include "PackageTestSession.h"
#include "host/CResponder.h"
#include "host/ErrorCode.h"
#include "host/IServiceRegistry.h"
#include "host/ISignalMgr.h"
#include "kernel/Kernel.h"
#include "package/IVeluPackage.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

// Drives the packaging engine with a responder registered for two signals and checks what it
// hears. The responder boss pairs a provider, which names both signals, with a responder, which
// logs each one into the global gHeard. The tests reach the responder only through gHeard: they
// set its refusal there before a run and read the log afterwards. SetUp therefore resets gHeard
// for each test, and a test that runs the engine repeatedly clears the log itself.
constexpr ServiceID kBeforeSignal{0x13A01}, kAfterSignal{0x13A02};
constexpr ImplementationID kResponderImpl{0x7F600201}, kProviderImpl{0x7F600202};
constexpr ClassID kResponderBoss{0x7F600210};

// What the test responder heard, whether the package folder existed then, and how it answers.
struct Heard {
  // Signal number paired with whether brochure.qdoc was in the package folder at that moment, in
  // order of arrival.
  std::vector<std::pair<uint32, bool>> signals;
  fs::path folder;
  // kSuccess lets the run go on; another code is raised as the global error code at the start
  // signal.
  ErrorCode refuseStartWith = kSuccess;
};
Heard gHeard;

class TestResponder final : public CResponder {
 public:
  using CResponder::CResponder;
  void Respond(ISignalMgr* mgr) override {
    const ServiceID s = mgr->GetSignal();
    // Logged before the refusal below, so a refused start still leaves its entry.
    gHeard.signals.emplace_back(s.Get(), fs::exists(gHeard.folder / "brochure.qdoc"));
    // Limited to the start signal, so a refusal that is set never raises an error at the end
    // signal.
    if (s == kBeforeSignal && gHeard.refuseStartWith != kSuccess)
      ErrorUtils::QRSetGlobalErrorCode(gHeard.refuseStartWith);
  }
};

class TestProvider final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString(std::string_view("TestPackageResponder"));
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kBeforeSignal;
    return kBeforeSignal;
  }
  bool HasMultipleIDs() const override { return true; }
  // Both signals are listed here, since GetServiceID can give just the first.
  void GetServiceIDs(std::vector<ServiceID>& ids) override {
    ids.push_back(kBeforeSignal);
    ids.push_back(kAfterSignal);
  }
};

class VeluPackageSignalTest : public PackageTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    using hostkernel::MakeHostImplementation;
    set.implementations.push_back(
        MakeHostImplementation<TestResponder>(kResponderImpl, "TestPackageResponderImpl"));
    set.implementations.push_back(
        MakeHostImplementation<TestProvider>(kProviderImpl, "TestPackageProviderImpl"));
    set.classes.push_back(
        {kResponderBoss,
         "TestPackageResponderBoss",
         {},
         {{IZorpServiceProvider::kDefaultIID, kProviderImpl}, {kResponderIID, kResponderImpl}}});
  }
  void SetUp() override {
    PackageTest::SetUp();
    char name[] = "/tmp/velu-signals-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    fTemp = name;
    fs::create_directories(fTemp / "src");
    // The brochure's links name files in the sibling folders, so these are copied beside it.
    for (const char* folder : {"brochure", "images", "art"})
      fs::copy(ExamplePath(folder), fTemp / "src" / folder, fs::copy_options::recursive);
    // The reset must come before the folder is set, because it also empties the folder path.
    gHeard = Heard{};
    gHeard.folder = fTemp / "pkg";
    fEngine.reset(static_cast<IVeluPackage*>(CreateObject(kVeluPackageBoss, kVeluPackageIID)));
    ASSERT_TRUE(fEngine);
    // With both exports off, the outcome rests on the document run and the signals alone.
    fEngine->SetIncludePDF(kFalse);
    fEngine->SetIncludeQLML(kFalse);
    fEngine->SetPackageFolder(QLFile(gHeard.folder));
  }
  void TearDown() override {
    fEngine.reset();
    PackageTest::TearDown();
    std::error_code ec;
    fs::remove_all(fTemp, ec);
  }
  fs::path fTemp;
  InterfacePtr<IVeluPackage> fEngine;
};

TEST_F(VeluPackageSignalTest, StartBeforeAnythingIsMadeAndEndAfterThePackageIsWhole) {
  fEngine->SetDocument(Open(fTemp / "src" / "brochure" / "brochure.qdoc"));
  ASSERT_EQ(fEngine->Package(), package::kPackageSuccess);
  // False then true: the copy was missing at the start signal and present at the end signal.
  EXPECT_EQ(gHeard.signals, (std::vector<std::pair<uint32, bool>>{{0x13A01, false}, {0x13A02, true}}));
}

TEST_F(VeluPackageSignalTest, ARefusedStartEndsTheRunWithNothingMadeAndNoEndSignal) {
  const struct {
    ErrorCode refusal;
    int32 result;
  } cases[] = {{kFailure, package::kPackageSignalRefused}, {kCancel, package::kPackageCancelled}};
  fEngine->SetDocument(Open(fTemp / "src" / "brochure" / "brochure.qdoc"));
  for (const auto& c : cases) {
    // Without this the second case would also see the first case's entry and fail the one-entry
    // comparison.
    gHeard.signals.clear();
    gHeard.refuseStartWith = c.refusal;
    EXPECT_EQ(fEngine->Package(), c.result);
    EXPECT_EQ(gHeard.signals, (std::vector<std::pair<uint32, bool>>{{0x13A01, false}}));
    EXPECT_FALSE(fs::exists(gHeard.folder));
  }
}

TEST_F(VeluPackageSignalTest, ADocumentWithoutAFileIsRefusedBeforeAnySignal) {
  fEngine->SetDocument(
      Build(R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})", "Untitled-1"));
  // The package folder was set in SetUp, so the missing document file is what the refusal is
  // about.
  EXPECT_EQ(fEngine->Package(), package::kPackageDocumentRefused);
  EXPECT_TRUE(gHeard.signals.empty());
  EXPECT_FALSE(fs::exists(gHeard.folder));
}

}  // namespace
}  // namespace packagetest
