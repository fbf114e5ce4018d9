// The artwork model in a live preflight with the built plug-in module: with the OPI rule on in the
// working profile, opening the placed-files example draws its spread into artwork and the report
// names the placed EPS whose OPI context and mark were found; with it off, no artwork rule runs and nothing
// is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/DocumentModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/Binder.h"
#include "host/CmdUtils.h"
#include "host/IClock.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "host/IdleDriver.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32 kSettleMs = 60000;

class ArtworkLiveTest : public ::testing::Test {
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
  }
  void TearDown() override {
    fProcess.reset();
    fHub.reset();
    hostdoc::CloseAllDocuments();
  }
  ~ArtworkLiveTest() override { ZIBTesting::Reset(); }

  void SetRule(const char* ruleID, int32 state) {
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

  // Opens the example and runs its process to its results; answers every node name, one a line.
  std::string PreflightExample() {
    IDocument* raw = nullptr;
    const hostdoc::DocStatus st =
        hostdoc::OpenDocument(QLFile(std::string(QUILL_SOURCE_DIR) + "/examples/placed/placed.qdoc"),
                              hostdoc::OpenMode::kNormal, &raw);
    EXPECT_TRUE(st.ok()) << st.message;
    if (!st.ok()) return {};
    fDoc.reset(raw);
    fProcess.reset(fHub->QueryDocumentProcess(fDoc->GetDocDataBase()));
    EXPECT_TRUE(fProcess);
    if (!fProcess) return {};
    EXPECT_TRUE(IdleDriver::RunUntil([&] { return fProcess->GetState() == 5; }, kSettleMs));
    InterfacePtr<IPreflightAggregatedResults> tree(fProcess->CreateAggregatedResults());
    std::string out;
    if (tree) Write(tree.get(), tree->GetRootNode(), &out);
    return out;
  }
  static void Write(IPreflightAggregatedResults* tree, uint32 node, std::string* out) {
    for (uint32 child = tree->GetFirstChild(node); child; child = tree->GetNextSibling(child)) {
      InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(child));
      if (info) {
        QRString name = info->GetName();
        name.Translate();
        out->append(name.GetUTF8String());
      }
      out->append("\n");
      Write(tree, child, out);
    }
  }

  ManualClock fClock;
  ScopedClock fClockInstalled{&fClock};
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IPreflightUtils> fHub;
  InterfacePtr<IDocument> fDoc;
  InterfacePtr<IPreflightProcess> fProcess;
};

TEST_F(ArtworkLiveTest, TheOPIRuleReportsTheExamplesOPIImage) {
  SetRule("TRVO_OPI", kRuleStateOn);
  // The OPI context and the EPS mark drawn for the placed EPS, merged onto the page item that drew
  // them; of the working profile's other rules only the missing-fonts rule reports, the Helvetica
  // that the placed PDF and EPS need and this machine lacks.
  EXPECT_EQ(PreflightExample(),
            "Links\nOPI\nlogo-opi.eps\nText\nMissing fonts\nHelvetica\nspot-layers.pdf\nlogo-opi.eps\n");
}

TEST_F(ArtworkLiveTest, WithoutARuleOnArtworkNoSpreadIsDrawn) {
  SetRule("TRVO_OPI", kRuleStateOff);
  ASSERT_TRUE(ZIBTesting::FailProcedure("QGMNewGraphicGroup.NewGroup", 1000000));
  const std::string results = PreflightExample();
  EXPECT_EQ(results.find("OPI\n"), std::string::npos) << results;
  EXPECT_EQ(ZIBTesting::CallCount("QGMNewGraphicGroup.NewGroup"), 0);
}

}  // namespace
