// The plug-in's numbers of its drawings for inspection: the draw helper class and the draw options
// its drawings set, which its draw-event handlers read back.
#pragma once

#include "host/IDrawMgr.h"
#include "host/IDs.h"

// The draw helper: the host's offscreen port with the plug-in's own dynamic-documents context.
constexpr ClassID kPreflightDrawHelperBoss{80433};

// The drawing is the artwork model's.
constexpr DrawOptionID kArtworkDrawOption{80385};
// Items, fills and strokes are announced with context events while the drawing lasts.
constexpr DrawOptionID kArtworkContextEventsDrawOption{80386};
// The non-printing handler watches the drawing's items and leaves non-printing ones out.
constexpr DrawOptionID kArtworkNonPrintDrawOption{80387};
// The drawing expands a spread layer of the native model.
constexpr DrawOptionID kSpreadLayerDrawOption{80388};

// The service boss of the non-printing draw-event handler.
constexpr ClassID kPreflightNonPrintDrwEvtServiceBoss{80672};
