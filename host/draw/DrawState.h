// The state one draw helper's interfaces share: options in the order set, set-up, target port, page
// area, interrupter and the port's session flags. Host-internal.
#pragma once

#include <map>
#include <vector>

#include "graphics/Object.h"
#include "host/DrawInterrupter.h"
#include "host/IDrawMgr.h"
#include "host/InterfacePtr.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

class IDocument;

namespace hostdraw {

constexpr IID kDrawStateIID{70502};

struct DrawState {
  // Options.
  int32 initMode = 0, initReserved = 0;
  std::map<uint32, int32> options;
  std::vector<IDrawMgr::OptionSetting> log;
  // Set-up.
  IDocument* document = nullptr;
  InterfacePtr<IQRUnknown> prefs;
  int32 screenMode = 0, masters = 0, placedContent = 1;
  bool setUp = false;
  // Target.
  qgm::Ref<qgm::Object> target;
  // Page area.
  bool hasPage = false;
  QRRect pageArea;
  QRMatrix pageToSpread, deviceMatrix;
  // Interruption and the port's session.
  DrawInterrupter* interrupter = nullptr;  // counted
  bool prepared = false, auxPrepared = false, begun = false, interrupted = false;

  DrawState() = default;
  DrawState(const DrawState&) = delete;
  DrawState& operator=(const DrawState&) = delete;
  ~DrawState() {
    if (interrupter) interrupter->Release();
  }
  int32 Option(DrawOptionID id, int32 defaultValue) const {
    auto it = options.find(id.Get());
    return it == options.end() ? defaultValue : it->second;
  }
};

// The state of the draw helper whose boss `obj` is on; nil for anything else.
DrawState* StateOf(const IQRUnknown* obj);

// Implementation IDs of the drawing area.
constexpr ImplementationID kDrawStateImpl{70510}, kOffscreenPortImpl{70511}, kDrawMgrImpl{70512},
    kDrawSetupImpl{70513}, kDrawTargetPortImpl{70514}, kDrawPortImpl{70515}, kDrawAuxPortImpl{70516},
    kViewPortImpl{70517}, kDrwEvtDispatcherImpl{70518}, kPageTileUtilsImpl{70519}, kDrawingUtilsImpl{70520},
    kSelectionUtilsImpl{70521}, kShowItemUtilsImpl{70522};

}  // namespace hostdraw
