// The draw events of a drawing: their order around the drawing and each item, the closing events on
// every path (complete, interrupted, failed), nested drawings, handlers declared by services and
// registered at every drawing, and interruption by input after k checks.
#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "graphics/Dictionary.h"
#include "host/IPageItem.h"
#include "host/IServiceRegistry.h"
#include "host/QGMClient.h"

namespace drawtest {
namespace {

// Draws items of the fixture document through recording helpers and compares the numbers heard by
// listeners on the session's dispatcher with exact lists. Listeners are registered before Draw and
// stay with the dispatcher until they are unregistered, which EventLog does in its destructor, so
// a log scoped to one loop pass hears only that pass. The interruption and failure tests also
// count recorded marks, 16 being the whole of spread 10. The service test stands apart from this
// fixture: it needs a session whose startup is still open, to add its own classes.
class DrawEventsTest : public DrawTest {};

TEST_F(DrawEventsTest, ADrawingAndEachItemAreAnnouncedInOrder) {
  EventLog log;
  log.ListenToAll();
  Recording r;
  ASSERT_TRUE(r.Draw(Ref(101), 0));
  EXPECT_EQ(log.heard, (std::vector<std::string>{"10500", "10567", "10518:101", "10519:101", "10571:101",
                                                 "10572:101", "10573:101", "10574:101", "10520:101", "10568",
                                                 "10502"}));
  // A drawing for output begins with 10501.
  log.heard.clear();
  // The same helper draws again into the same group, so the recording now holds both drawings;
  // only the log was emptied.
  ASSERT_TRUE(r.Draw(Ref(102), DrawFlags::kDrawForOutput));
  EXPECT_EQ(log.heard.front(), "10501");
  EXPECT_EQ(log.heard.back(), "10502");
}

TEST_F(DrawEventsTest, APlacedGraphicDrawnAsItsProxyIsAnnouncedAroundTheProxy) {
  // The image draws its pixels; the PDF and the EPS, whose files are not beside the fixture, draw
  // proxies of their stated sizes, each between the proxy events inside its own item's events.
  EventLog log;
  log.Listen({10519, 10520, 10575, 10576});
  Recording r;
  ASSERT_TRUE(r.Draw(Ref(10), 0));
  std::vector<std::string> placed;
  for (const std::string& h : log.heard) {
    // An event heard without an item has no colon: find gives npos, adding 1 wraps to 0, and the
    // whole number is taken, which matches none of the three UIDs.
    const std::string item = h.substr(h.find(':') + 1);
    if (item == "110" || item == "112" || item == "114") placed.push_back(h);
  }
  EXPECT_EQ(placed, (std::vector<std::string>{"10519:110", "10520:110", "10519:112", "10575:112", "10576:112",
                                              "10520:112", "10519:114", "10575:114", "10576:114", "10520:114"}));
}

// Checks for input at every check: the kind scripted, after the number of checks scripted.
class Interrupter final : public DrawInterrupter {
 public:
  // Returning 0 lets the drawing go on. When input is waiting, the decision is left to the
  // interrupt context, so the test exercises the host's own rule on which input stops a drawing.
  // The queried context is a counted reference and is released on the path that uses it.
  int32 CheckForUserInput() override {
    // Counted before the early returns, so checks that find no input count too.
    ++checks;
    const UserInput input = PeekUserInput();
    if (input == UserInput::kNone) return 0;
    IDrawInterruptContext* context = QueryInterruptContext();
    if (!context) return 0;
    const int32 decision = context->InterruptDecision(int32(input));
    context->Release();
    return decision;
  }
  int checks = 0;
};

// The last two events heard, or fewer if the log is shorter. The minimum keeps the start iterator
// inside the vector, so an empty log gives an empty list and a failed comparison.
std::vector<std::string> Closing(const EventLog& log) {
  return std::vector<std::string>(log.heard.end() - std::min<ptrdiff_t>(2, ptrdiff_t(log.heard.size())), log.heard.end());
}

TEST_F(DrawEventsTest, AKeyPressAfterKChecksStopsTheDrawingAndTheClosingEventsStillGo) {
  // Checked every 2 marks; the key comes at the third check. Control alone never stops.
  const struct {
    UserInput input;
    bool interrupted;
  } cases[] = {{UserInput::kKey, true}, {UserInput::kMouseButton, true}, {UserInput::kControlKey, false}};
  for (const auto& c : cases) {
    EventLog log;
    log.Listen({10502, 10519, 10520, 10568});
    Recording r;
    auto* interrupter = new Interrupter;
    interrupter->SetCheckInterval(2);
    r.helper->SetInterrupter(interrupter);
    // Two checks find nothing and the third sees the input, which is where the 3 expected below
    // comes from.
    HostInputTesting::ScriptUserInput(c.input, 2);
    InterfacePtr<IDrawPort> port(r.helper.get(), kDrawPortIID);
    port->Begin();
    const bool ok = r.Draw(Ref(10), 0);
    r.helper->EndDrawing();
    EXPECT_EQ(ok, !c.interrupted) << int(c.input);
    EXPECT_EQ(r.helper->WasInterrupted() != kFalse, c.interrupted);
    EXPECT_EQ(Closing(log), (std::vector<std::string>{"10568", "10502"}));
    // Every item begun was ended, also the one the key stopped.
    EXPECT_EQ(std::count_if(log.heard.begin(), log.heard.end(), [](auto& h) { return h.rfind("10519", 0) == 0; }),
              std::count_if(log.heard.begin(), log.heard.end(), [](auto& h) { return h.rfind("10520", 0) == 0; }));
    if (c.interrupted) {
      // Exactly 3 also shows that no further check was made once the drawing had been told to
      // stop.
      EXPECT_EQ(interrupter->checks, 3);
      EXPECT_LT(r.capture->MarkCount(), 16u);
    } else {
      EXPECT_EQ(r.capture->MarkCount(), 16u);
    }
    // The helper lets go of the interrupter before the test releases its own reference, as r lives
    // on to the end of the loop pass.
    r.helper->SetInterrupter(nullptr);
    interrupter->Release();
    HostInputTesting::Reset();
  }
}

TEST_F(DrawEventsTest, AFailingRecordingStepFailsTheDrawingWithItsClosingEvents) {
  for (const char* step : {"QGMCapture.AppendLeaf", "QGMCapture.BeginGroup", "QGMCapture.AddMetadata"}) {
    EventLog log;
    log.Listen({10502, 10519, 10520, 10568});
    // With these two set, the log opens a group with a dictionary at 10519 and closes it at 10520,
    // so group recording takes place around the items. Both numbers are needed to keep the groups
    // paired.
    log.markerEvents = {10519, 10520};
    Recording r;
    ASSERT_TRUE(ZIBTesting::FailProcedure(step, 3)) << step;
    EXPECT_FALSE(r.Draw(Ref(10), 0)) << step;
    EXPECT_EQ(Closing(log), (std::vector<std::string>{"10568", "10502"})) << step;
    // Cleared before the second drawing so that the failure set for this step cannot reach it.
    ZIBTesting::ClearFailures();
    // The next drawing is whole again.
    Recording again;
    EXPECT_TRUE(again.Draw(Ref(10), 0));
    // A new Recording has its own group, so marks left by the failed drawing are not counted. The
    // log still writes its groups here, yet the count is the same 16 as without them: groups are
    // not marks.
    EXPECT_EQ(again.capture->MarkCount(), 16u);
  }
}

TEST_F(DrawEventsTest, ADrawingStartedInsideAnotherIsNestedWithItsOwnEvents) {
  // A handler of the outer drawing's first item draws item 102 through a second helper.
  struct Inner final : IDrwEvtHandler {
    IQRUnknown* QueryInterface(IID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
    void RegisterHandler(IDrwEvtDispatcher*) override {}
    void UnregisterHandler(IDrwEvtDispatcher*) override {}
    bool16 HandleDrawEvent(DrawEventID, DrawEventData*) override {
      if (done || !draw) return kFalse;
      // Set before the nested drawing starts, because that drawing sends 10519 for item 102 and so
      // calls this handler again. Set afterwards, each call would start another drawing without
      // end.
      done = true;
      Recording nested;
      nestedOk = nested.Draw(UIDRef(db, UID(102)), 0);
      return kFalse;
    }
    IDataBase* db = nullptr;
    bool draw = true, done = false, nestedOk = false;
  } inner;
  // A local struct cannot reach the fixture's members, so the database is handed over.
  inner.db = fDB;
  Dispatcher()->RegisterHandler(DrawEventID(10519), &inner, 9);
  EventLog log;
  // Priority 1 puts the log ahead of the inner handler at 9. It therefore notes 10519:101 before
  // the nested drawing adds its events; the other way round, 10519:101 would come after 10541.
  log.ListenToAll(1);
  Recording r;
  ASSERT_TRUE(r.Draw(Ref(101), 0));
  Dispatcher()->UnregisterHandler(DrawEventID(10519), &inner);
  EXPECT_TRUE(inner.nestedOk);
  EXPECT_EQ(log.heard, (std::vector<std::string>{"10500", "10567", "10518:101", "10519:101", "10540", "10548:102",
                                                 "10519:102", "10571:102", "10572:102", "10520:102", "10541",
                                                 "10571:101", "10572:101", "10573:101", "10574:101", "10520:101",
                                                 "10568", "10502"}));
}

// A draw-event handler declared by a service, as a plug-in declares one.
constexpr ClassID kTestHandlerBoss{81950};
constexpr ImplementationID kTestHandlerImpl{81951}, kTestHandlerServiceImpl{81952};

class ServiceHandler : public CQRUnknown<IDrwEvtHandler> {
 public:
  using CQRUnknown::CQRUnknown;
  void RegisterHandler(IDrwEvtDispatcher* d) override {
    ++registrations;
    // Runs at each drawing with the same handler and event, and UnregisterHandler below does
    // nothing, so later drawings meet an entry that is already there.
    d->RegisterHandler(kDrawBeginEvent, this, 1);
  }
  void UnregisterHandler(IDrwEvtDispatcher*) override {}
  bool16 HandleDrawEvent(DrawEventID, DrawEventData*) override {
    ++begins;
    return kFalse;
  }
  // Static because the host creates the handler from its class definition and the test holds no
  // pointer to it.
  static inline int registrations = 0, begins = 0;
};

class ServiceHandlerProvider : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* n) override { *n = QRString("TestDrawEventService"); }
  // The ID goes out both as the result and through the pointer, which may be null.
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kDrawEventHandlerService;
    return kDrawEventHandlerService;
  }
};

TEST(DrawEventServicesTest, HandlersOfTheServiceAreRegisteredAtEveryDrawingOnce) {
  hostkernel::ScopedSession session(hostkernel::ScopedSession::Startup::kLeaveOpen);
  ASSERT_TRUE(session.status().ok());
  hostkernel::DefinitionSet set;
  set.source = "draw event services test";
  set.implementations.push_back(hostkernel::MakeHostImplementation<ServiceHandler>(kTestHandlerImpl, "handler"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ServiceHandlerProvider>(kTestHandlerServiceImpl, "provider"));
  // One class carries both interfaces: the provider names the service it belongs to, and the
  // handler beside it does the work.
  set.classes.push_back({kTestHandlerBoss,
                         "kTestHandlerBoss",
                         {},
                         {{IZorpServiceProvider::kDefaultIID, kTestHandlerServiceImpl}, {kDrwEvtHandlerIID, kTestHandlerImpl}}});
  // The definitions go in before startup is finished, which is why the session was left open.
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  IDocument* doc = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(Fixture("drawing.qdoc")), hostdoc::OpenMode::kNormal, &doc).ok());
  // The counters outlive a test run, so they start from zero just before the drawings that are
  // counted.
  ServiceHandler::registrations = ServiceHandler::begins = 0;
  for (int i = 0; i < 3; ++i) {
    Recording r;
    r.Draw(UIDRef(doc->GetDocDataBase(), UID(101)), 0);
  }
  EXPECT_EQ(ServiceHandler::registrations, 3);
  // If each registration added an entry, the three drawings would call the handler 1 + 2 + 3 = 6
  // times.
  EXPECT_EQ(ServiceHandler::begins, 3) << "registered once, called once per drawing";
  EXPECT_EQ(Dispatcher()->GetHandlerCount(kDrawBeginEvent), 1);
  // The reference from OpenDocument is given up before the documents are closed, the same order as
  // in the fixture's TearDown.
  doc->Release();
  hostdoc::CloseAllDocuments();
}

}  // namespace
}  // namespace drawtest
