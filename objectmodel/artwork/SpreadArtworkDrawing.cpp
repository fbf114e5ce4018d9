// The artwork model's drawing of a spread: a capture port over a new graphic group, the plug-in's
// draw helper with the artwork options, the spread drawn whole or page by page, an interrupter that
// stops at user input, and the tree built from what was recorded.
#include "objectmodel/artwork/SpreadArtworkDrawing.h"

#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "host/DrawInterrupter.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDrawAuxPort.h"
#include "host/IDrawPort.h"
#include "host/IDrawSetup.h"
#include "host/IDrawTargetPort.h"
#include "host/IInkList.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/IPageTileUtils.h"
#include "host/ISpread.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "plugin/IPreflightUtils.h"

namespace artwork {
namespace {

// Records one spread into an in-memory graphic group and builds the artwork tree from that
// recording. DrawSpreadArtwork finds the spread, points the draw helper at a chain of ports ending
// in the group, sets the options from ArtworkDrawOptions and draws, either in one go or once for
// each page area. The options and target are in place before the port begins, and the drawing is
// ended before its interruption is asked about. Small guard structs undo the port session and the
// interrupter on every way out. A result holds a tree only if the drawing completed; otherwise it
// holds the reason as text.
constexpr int32 kArtworkDrawFlags = 0x200;
constexpr int32 kCheckInterval = 60;
constexpr IID kViewPortIID{5634};

// Stops the drawing at a pending key (Control alone aside) or mouse-button press, as the drawing's
// interrupt context decides.
class MyRedrawInterrupter final : public DrawInterrupter {
 public:
  // Returns 0, which lets the drawing go on, when no input is pending or no interrupt context
  // exists. The context comes with a reference, so it is released once it has decided.
  int32 CheckForUserInput() override {
    const UserInput input = PeekUserInput();
    if (input == UserInput::kNone) return 0;
    IDrawInterruptContext* context = QueryInterruptContext();
    if (!context) return 0;
    const int32 decision = context->InterruptDecision(int32(input));
    context->Release();
    return decision;
  }
};

// Detaches the interrupter from the port before giving up its own reference, so the port is not
// left pointing at it. The port stays null until the interrupter is installed, and then nothing is
// detached.
struct InterrupterHolder {
  MyRedrawInterrupter* interrupter = new MyRedrawInterrupter;
  IOffscreenPort* port = nullptr;
  ~InterrupterHolder() {
    if (port) port->SetInterrupter(nullptr);
    interrupter->Release();
  }
};

struct DrawPortSession {
  IDrawPort* port;
  ~DrawPortSession() {
    if (port) port->End();
  }
};

}  // namespace

std::vector<DrawOptionValue> ArtworkDrawOptions(const IPreflightOptions* options) {
  std::vector<DrawOptionValue> v = {
      {kDrawResolutionOption, 72},       {kDrawPlacedContentOption, 1},        {kDrawGuidesOption, 0},
      {kDrawTextAsTextOption, 1},        {kDrawTransparencyOption, 1},         {kDrawFrameEdgesOption, 0},
      {kDrawHiddenCharactersOption, 0},  {kDrawPasteboardPreviewOption, 0},    {kDrawHighQualityOption, 1},
      {kDrawSimulateOverprintOption, 0}, {kDrawProofColorsOption, 0},          {kDrawGrayscaleOption, 0},
      {kArtworkDrawOption, 1},           {kArtworkContextEventsDrawOption, 1},
  };
  // Scopes 0, 1 and 2 become option values 1, 2 and 3; for another scope the option is not set at
  // all. Null options count as scope 0 and so give 1.
  const int32 scope = options ? options->GetScope() : 0;
  if (scope >= 0 && scope <= 2) v.push_back({kDrawScopeDrawOption, scope + 1});
  // The condition groups as (options && GetOptionNp()) ? 0 : 1. Non-printing items are therefore
  // left out by default, also with null options, and stay in only when GetOptionNp is set.
  v.push_back({kArtworkNonPrintDrawOption, options && options->GetOptionNp() ? 0 : 1});
  return v;
}

SpreadDrawing DrawSpreadArtwork(const PreflightObjectID& spreadID, const IPreflightOptions* options) {
  SpreadDrawing result;
  try {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
    InterfacePtr<IPreflightObject> object(model ? model->CreatePreflightObject(spreadID) : nullptr);
    const UIDRef spreadRef = object ? object->GetUIDRef() : UIDRef(nullptr, kInvalidUID);
    InterfacePtr<ISpread> spread(static_cast<ISpread*>(spreadRef.Instantiate(kSpreadIID)));
    if (!spread) {
      result.failure = "the spread could not be found";
      return result;
    }
    // The ports are stacked: what is drawn into gstate goes on to capture, which records it into
    // group. The group is kept by name because the tree is built from it at the end.
    qgmclient::GraphicsRef group = qgmclient::New(&QGMNewGraphicGroupProcs::NewGroup);
    qgmclient::GraphicsRef capture =
        qgmclient::New(&QGMNewGraphixCapturePortProcs::NewCapturePort, group.get());
    qgmclient::GraphicsRef gstate =
        qgmclient::New(&QGMNewGStateToGraphixPortProcs::NewGStatePort, capture.get());

    InterfacePtr<IOffscreenPort> helper(
        static_cast<IOffscreenPort*>(CreateObject(kPreflightDrawHelperBoss, kOffscreenPortIID)));
    // These are interfaces of the one helper object, so options, target and drawing calls act on
    // the same state.
    InterfacePtr<IDrawMgr> drawMgr(helper.get(), kDrawManagerIID);
    InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
    InterfacePtr<IDrawPort> drawPort(helper.get(), kDrawPortIID);
    if (!helper || !drawMgr || !target || !drawPort) {
      result.failure = "the draw helper could not be made";
      return result;
    }
    drawMgr->Init(0, 0);
    // Set before drawing starts, because the draw-event handlers read these options at the begin
    // events.
    for (const DrawOptionValue& o : ArtworkDrawOptions(options)) drawMgr->SetDrawOption(o.option, o.value);

    IDataBase* db = spreadRef.GetDataBase();
    InterfacePtr<IDocument> document(
        static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    if (InterfacePtr<IDrawSetup> setup(helper.get(), kDrawSetupIID); setup) {
      InterfacePtr<IQRUnknown> prefs(document ? db->Instantiate(db->GetRootUID(), kDocumentDrawPrefsIID)
                                              : nullptr);
      setup->SetDocument(document.get());
      setup->SetDrawPrefs(prefs.get());
      setup->SetSettings(0, 1, 1);
    }
    target->SetTarget(gstate.get());
    drawPort->Prepare();
    if (InterfacePtr<IDrawAuxPort> aux(helper.get(), kDrawAuxPortIID); aux) aux->Prepare();
    drawPort->Begin();
    // Declared only after Begin, so End is called just for a port that was begun, whether the
    // function returns early or throws.
    DrawPortSession session{drawPort.get()};
    InterfacePtr<IQRUnknown> view(helper.get(), kViewPortIID);
    ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);

    // The two vectors run in parallel: matrices[i] takes areas[i] into the spread's coordinates.
    std::vector<QRRect> areas;
    std::vector<QRMatrix> matrices;
    preflight::objectmodel::GetPageAreasOfSpread(options, spread.get(), true, &areas, &matrices);

    InterrupterHolder interrupter;
    interrupter.interrupter->SetCheckInterval(kCheckInterval);
    helper->SetInterrupter(interrupter.interrupter);
    // Filled in only now that the interrupter is installed. The holder was declared after helper,
    // so it is destroyed first and the pointer is still good in its destructor.
    interrupter.port = helper.get();

    bool drawn = true;
    std::optional<QRRect> drawnArea;
    if (areas.empty()) {
      drawn = drawMgr->Draw(spreadRef, &context, kArtworkDrawFlags) != kFalse;
    } else {
      if (areas.size() > 1)
        if (InterfacePtr<IPageTileUtils> tiles(UtilsBoss::QueryUtils<IPageTileUtils>()); tiles)
          tiles->SetTileTarget(target->GetTarget());
      const QRMatrix none(0, 0, 0, 0, 0, 0);
      // The first page that fails or is interrupted ends the loop, since a partial recording is
      // thrown away below.
      for (size_t i = 0; i < areas.size() && drawn; ++i) {
        helper->SetPageArea(&areas[i], &matrices[i], &none);
        drawn = drawMgr->Draw(spreadRef, &context, kArtworkDrawFlags) != kFalse;
        // The page area is cleared after a failed draw as well, so the helper does not keep
        // pointers into the vectors.
        helper->SetPageArea(nullptr, nullptr, nullptr);
        const QRRect onSpread = matrices[i].Transform(areas[i]);
        drawnArea = drawnArea ? drawnArea->Union(onSpread) : onSpread;
      }
    }
    helper->EndDrawing();
    const bool interrupted = helper->WasInterrupted() != kFalse;
    if (!drawn || interrupted) {
      // Interruption wins over failure, as an interrupted draw may also report that it did not
      // finish. The distinction matters to ExpandSpread, which retries interruptions without limit
      // but gives up at the third failure.
      result.outcome = interrupted ? DrawOutcome::kInterrupted : DrawOutcome::kFailed;
      result.failure = interrupted ? "the drawing was interrupted" : "the spread could not be drawn";
      return result;
    }
    ArtworkTreeRef tree = MakeArtworkTree(spreadRef);
    // A page-by-page drawing is tiled in the pages' coordinates; only a single page area is known in
    // the spread's coordinates the marks are recorded in.
    if (drawnArea && areas.size() == 1) tree->SetDrawnArea(*drawnArea);
    BuildArtworkTree(*tree, group.get());
    // Handed over only after the build has succeeded, so a tree that was half built when an
    // exception came never reaches the caller.
    result.tree = std::move(tree);
    result.outcome = DrawOutcome::kComplete;
  } catch (const ZIBError& e) {
    // Starts from a fresh result, so nothing set before the exception remains beside the failure
    // text. Exceptions of other types pass on to the caller.
    result = SpreadDrawing();
    result.failure = e.what();
  } catch (const std::bad_alloc&) {
    result = SpreadDrawing();
    result.failure = "out of memory";
  }
  return result;
}

}  // namespace artwork
