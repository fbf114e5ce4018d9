// Draws one spread offscreen for the artwork model, with the artwork options and the draw-event
// handlers' markers, and builds the artwork tree of the recording.
#pragma once

#include <string>
#include <vector>

#include "host/IDrawMgr.h"
#include "host/PreflightObjectID.h"
#include "objectmodel/artwork/ArtworkTree.h"

class IPreflightOptions;

namespace artwork {

enum class DrawOutcome {
  kComplete,
  // A key or mouse-button press stopped the drawing.
  kInterrupted,
  // The spread did not resolve, a draw call failed, or a graphics-manager procedure raised.
  kFailed,
};

struct SpreadDrawing {
  DrawOutcome outcome = DrawOutcome::kFailed;
  ArtworkTreeRef tree;  // set when complete
  std::string failure;  // what failed, for a diagnostic
};

// The draw options the artwork drawing sets, in their order (the scope option only for scopes 0-2;
// the non-printing option 1 when the process checks non-printing objects, else 0).
struct DrawOptionValue {
  DrawOptionID option;
  int32 value;
};
std::vector<DrawOptionValue> ArtworkDrawOptions(const IPreflightOptions* options);

SpreadDrawing DrawSpreadArtwork(const PreflightObjectID& spread, const IPreflightOptions* options);

}  // namespace artwork
