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

constexpr IID kDrawStateIID{70402};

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
constexpr ImplementationID kDrawStateImpl{70410}, kOffscreenPortImpl{70411}, kDrawMgrImpl{70412},
    kDrawSetupImpl{70413}, kDrawTargetPortImpl{70414}, kDrawPortImpl{70415}, kDrawAuxPortImpl{70416},
    kViewPortImpl{70417}, kDrwEvtDispatcherImpl{70418}, kPageTileUtilsImpl{70419}, kDrawingUtilsImpl{70420},
    kSelectionUtilsImpl{70421}, kShowItemUtilsImpl{70422};

}  // namespace hostdraw
