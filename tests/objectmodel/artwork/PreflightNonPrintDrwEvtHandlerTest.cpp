// The non-printing draw-event handler with the host's drawing: its watch leaves non-printing items
// (marked so, or on a layer that does not print) out only while a drawing sets the option; the watch
// is off again for the next drawing after a drawing completes, is interrupted or fails; a nested
// drawing has a watch of its own; registration stays once however many drawings there are.
#include <gtest/gtest.h>

#include <vector>

#include "document/DocumentModel.h"
#include "graphics/CapturePort.h"
#include "host/Binder.h"
#include "host/DrawInterrupter.h"
#include "host/ICallback.h"
#include "host/IDocument.h"
#include "host/IDrawMgr.h"
#include "host/IDrawTargetPort.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "kernel/Kernel.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"

namespace {

IDrwEvtDispatcher* Dispatcher() {
  InterfacePtr<IDrwEvtDispatcher> d(GetExecutionContextSession(), kDrawEventDispatcherIID);
  return d.get();
}

// The UIDs a drawing for inspection reports, through a draw helper of the plug-in's class.
class Reported final : public ICallback {
 public:
  explicit Reported(bool watch) {
    fHelper.reset(static_cast<IOffscreenPort*>(CreateObject(kPreflightDrawHelperBoss, kOffscreenPortIID)));
    InterfacePtr<IDrawMgr> options(fHelper.get(), kDrawManagerIID);
    if (options && watch) options->SetDrawOption(kArtworkNonPrintDrawOption, 1);
  }
  void Callback(IQRUnknown* item, const QRMatrix&) override { uids.push_back(::GetUID(item).Get()); }
  IQRUnknown* QueryDrawPort() const override {
    return fHelper ? InterfacePtr<IOffscreenPort>::Share(fHelper.get()).forget() : nullptr;
  }
  IOffscreenPort* Helper() const { return fHelper.get(); }
  std::vector<uint32> uids;

 private:
  InterfacePtr<IOffscreenPort> fHelper;
};

class Stop final : public DrawInterrupter {
 public:
  int32 CheckForUserInput() override { return 1; }
};

class PreflightNonPrintDrwEvtHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    PluginID id = kVeluPluginID;
    ThePlugIn().RegisterImplementations(id);
    hostkernel::DefinitionSet set;
    ASSERT_TRUE(hostkernel::ReadBossDefinitionsFile(
                    std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / "artwork-drawing.json", &set)
                    .ok());
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    IDocument* doc = nullptr;
    ASSERT_TRUE(hostdoc::OpenDocument(QLFile(std::string(QUILL_TEST_DIR) + "/fixtures/nonprinting.qdoc"),
                                      hostdoc::OpenMode::kNormal, &doc)
                    .ok());
    fDoc.reset(doc);
    fDB = doc->GetDocDataBase();
    fSpread.reset(static_cast<IPageItem*>(fDB->Instantiate(UID(10), kPageItemIID)));
  }
  void TearDown() override {
    ZIBTesting::Reset();
    fSpread = nullptr;
    fDoc = nullptr;
    hostdoc::CloseAllDocuments();
  }

  std::vector<uint32> Inspect(bool watch) {
    Reported r(watch);
    fSpread->Draw(QRMatrix(), &r, DrawFlags::kInspection);
    return r.uids;
  }

  // Records the spread through a helper with the option set, as the artwork drawing does; answers
  // whether the drawing completed.
  bool Record(bool withInterrupter) {
    Reported r(true);
    qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
    qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
    InterfacePtr<IDrawTargetPort> target(r.Helper(), kDrawTargetPortIID);
    target->SetTarget(qgm::ToHandle(capture.get()));
    Stop* stop = nullptr;
    if (withInterrupter) {
      stop = new Stop;
      stop->SetCheckInterval(1);
      r.Helper()->SetInterrupter(stop);
    }
    InterfacePtr<IDrawMgr> options(r.Helper(), kDrawManagerIID);
    InterfacePtr<IQRUnknown> view(r.Helper(), IID(5634));
    ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
    const bool ok = options->Draw(UIDRef(fDB, UID(10)), &context, DrawFlags::kDrawForOutput) != kFalse;
    if (stop) {
      r.Helper()->SetInterrupter(nullptr);
      stop->Release();
    }
    return ok;
  }

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  InterfacePtr<IPageItem> fSpread;
};

const std::vector<uint32> kAll{21, 22, 23};
const std::vector<uint32> kPrinting{21};

TEST_F(PreflightNonPrintDrwEvtHandlerTest, TheWatchLeavesNonPrintingItemsOutOnlyWhileTheDrawingAsks) {
  EXPECT_EQ(Inspect(true), kPrinting);
  EXPECT_EQ(Inspect(false), kAll) << "the watch is off for the next drawing";
  EXPECT_EQ(Inspect(true), kPrinting);
  // A drawing without a draw helper has no draw options: nothing is left out.
  struct Plain final : ICallback {
    void Callback(IQRUnknown* item, const QRMatrix&) override { uids.push_back(::GetUID(item).Get()); }
    std::vector<uint32> uids;
  } plain;
  fSpread->Draw(QRMatrix(), &plain, DrawFlags::kInspection);
  EXPECT_EQ(plain.uids, kAll);
}

TEST_F(PreflightNonPrintDrwEvtHandlerTest, AnInterruptedOrFailedDrawingLeavesTheWatchOff) {
  EXPECT_FALSE(Record(true));
  EXPECT_EQ(Dispatcher()->GetHandlerCount(kDrawItemQueryEvent), 0);
  EXPECT_EQ(Inspect(false), kAll);
  ASSERT_TRUE(ZIBTesting::FailProcedure("QGMCapture.AppendLeaf", 1));
  EXPECT_FALSE(Record(false));
  ZIBTesting::ClearFailures();
  EXPECT_EQ(Dispatcher()->GetHandlerCount(kDrawItemQueryEvent), 0);
  EXPECT_EQ(Inspect(false), kAll);
  EXPECT_TRUE(Record(false));
}

TEST_F(PreflightNonPrintDrwEvtHandlerTest, RegistrationStaysOnceOverManyDrawings) {
  for (int i = 0; i < 5; ++i) Inspect(i % 2 == 0);
  for (DrawEventID e : {kDrawBeginEvent, kDrawItemsBeginEvent, kDrawItemsEndEvent, kDrawEndEvent,
                        kNestedDrawBeginEvent, kNestedDrawEndEvent})
    EXPECT_EQ(Dispatcher()->GetHandlerCount(e), 1) << e.Get();
  EXPECT_EQ(Dispatcher()->GetHandlerCount(kDrawItemQueryEvent), 0);
}

TEST_F(PreflightNonPrintDrwEvtHandlerTest, ANestedDrawingHasAWatchOfItsOwn) {
  // The outer drawing does not watch; a drawing made inside it (while its first item is reported)
  // does, through the second watch.
  struct Outer final : ICallback {
    IPageItem* spread = nullptr;
    std::vector<uint32> uids, nested;
    void Callback(IQRUnknown* item, const QRMatrix&) override {
      uids.push_back(::GetUID(item).Get());
      if (nested.empty()) {
        Reported inner(true);
        spread->Draw(QRMatrix(), &inner, DrawFlags::kInspection);
        nested = inner.uids;
      }
    }
  } outer;
  outer.spread = fSpread.get();
  fSpread->Draw(QRMatrix(), &outer, DrawFlags::kInspection);
  EXPECT_EQ(outer.nested, kPrinting);
  EXPECT_EQ(outer.uids, kAll);
  EXPECT_EQ(Dispatcher()->GetHandlerCount(kNestedDrawItemQueryEvent), 0);
}

}  // namespace
