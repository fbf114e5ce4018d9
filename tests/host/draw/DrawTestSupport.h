// Test helpers of the host's drawing: a session with the drawing fixture open, draw helpers that
// record into a new group, and a draw-event handler that logs the events it hears and writes the
// markers an artwork handler would (a "PreflightShape" group around each item, fill and stroke).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentModel.h"
#include "graphics/CapturePort.h"
#include "graphics/Dictionary.h"
#include "graphics/Object.h"
#include "graphics/RecordingOutline.h"
#include "host/Binder.h"
#include "host/DrawInterrupter.h"
#include "host/IDocument.h"
#include "host/IDrawMgr.h"
#include "host/IDrawPort.h"
#include "host/IDrawTargetPort.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/IOffscreenPort.h"
#include "host/ISpreadList.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "kernel/Kernel.h"

namespace drawtest {

inline std::string Fixture(const std::string& name) { return std::string(QUILL_TEST_DIR) + "/fixtures/" + name; }

inline IDrwEvtDispatcher* Dispatcher() {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IDrwEvtDispatcher> d(session, kDrawEventDispatcherIID);
  return d.get();
}

// Logs events as their numbers ("10519:101" with the item's UID) and, when asked, writes shape
// markers on the drawing's port. A stack object: counting does nothing.
class EventLog final : public IDrwEvtHandler {
 public:
  EventLog() = default;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  // The dispatcher must not keep a handler that is gone.
  ~EventLog() {
    if (IDrwEvtDispatcher* d = Dispatcher())
      for (auto [e, _] : fRegistered) d->UnregisterHandler(DrawEventID(e), this);
  }
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  void RegisterHandler(IDrwEvtDispatcher*) override {}
  void UnregisterHandler(IDrwEvtDispatcher*) override {}

  void Listen(std::vector<uint32> events, int32 priority = 5) {
    for (uint32 e : events) {
      Dispatcher()->RegisterHandler(DrawEventID(e), this, priority);
      fRegistered.insert({e, priority});
    }
  }
  // Every draw event of a drawing and its items.
  void ListenToAll(int32 priority = 5) {
    Listen({10500, 10501, 10502, 10518, 10519, 10520, 10540, 10541, 10548, 10567, 10568, 10571, 10572, 10573, 10574},
           priority);
  }

  bool16 HandleDrawEvent(DrawEventID e, DrawEventData* data) override {
    const UID item = data ? ::GetUID(data->GetItem()) : kInvalidUID;
    heard.push_back(std::to_string(e.Get()) + (item.IsValid() ? ":" + std::to_string(item.Get()) : ""));
    if (!markerEvents.empty() && data && data->GetGraphicsContext()) {
      const uint32 v = e.Get();
      const bool begin = markerEvents.count(v) && (v == 10519 || v == 10571 || v == 10573);
      const bool end = markerEvents.count(v) && (v == 10520 || v == 10572 || v == 10574);
      if (begin || end) {
        InterfacePtr<IDrawPort> port(data->GetGraphicsContext()->QueryDrawPort());
        if (port && begin) {
          qgm::Ref<qgm::Dictionary> dict = qgm::Dictionary::Make();
          dict->SetObject("shape_info", qgm::Atom::Make(std::to_string(item.Get()) + "/" + std::to_string(v)).get());
          port->OpenGroup("PreflightShape", qgm::ToHandle(dict.get()));
        }
        if (port && end) port->CloseGroup("PreflightShape");
      }
    }
    return skip.count(item.Get()) ? kTrue : kFalse;
  }

  // Events heard, "event" or "event:item".
  std::vector<std::string> heard;
  // The begin and end events around which a "PreflightShape" marker pair is written.
  std::set<uint32> markerEvents;
  std::set<uint32> skip;  // items answered true to the per-item question

 private:
  std::set<std::pair<uint32, int32>> fRegistered;
};

// A draw helper recording into a fresh group.
struct Recording {
  qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
  InterfacePtr<IOffscreenPort> helper{static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID))};
  InterfacePtr<IDrawMgr> options{helper.get(), kDrawManagerIID};

  Recording() {
    InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
    target->SetTarget(qgm::ToHandle(capture.get()));
  }
  // Draws `item` (spread, page, layer or page item); the outcome of IDrawMgr::Draw.
  bool Draw(const UIDRef& item, int32 flags) {
    InterfacePtr<IQRUnknown> view(helper.get(), IID(5634));
    ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
    return options->Draw(item, &context, flags) != kFalse;
  }
  std::vector<std::string> Outline(bool keys = false) const {
    qgm::OutlineOptions o;
    o.markerKeys = keys;
    return qgm::Outline(*group, o);
  }
};

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    ZIBTesting::Reset();
    HostInputTesting::Reset();
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(Fixture("drawing.qdoc")), hostdoc::OpenMode::kNormal, &doc);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(doc);
    fDB = doc->GetDocDataBase();
    fLive = qgm::LiveObjectCount();
  }
  void TearDown() override {
    ZIBTesting::Reset();
    HostInputTesting::Reset();
    fDoc = nullptr;
    hostdoc::CloseAllDocuments();
  }
  UIDRef Ref(uint32 uid) const { return UIDRef(fDB, UID(uid)); }

  hostkernel::ScopedSession fSession;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  int64 fLive = 0;
};

}  // namespace drawtest
