// The draw manager of a draw helper: the draw options of its drawings, kept in the order they were
// set, and the drawing of an item into the helper's target port.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/UID.h"

namespace drawids {
struct DrawOptionTag {};
}  // namespace drawids
using DrawOptionID = IDValue<drawids::DrawOptionTag>;

// The host's draw options. Every option is recorded; those marked "honoured" change what is drawn,
// the others are kept for whoever reads them back.
constexpr DrawOptionID kDrawResolutionOption{71937};        // pixels per inch of the port (72)
constexpr DrawOptionID kDrawPlacedContentOption{71938};     // 1: placed graphics draw their content
constexpr DrawOptionID kDrawGuidesOption{71939};            // screen guides (0)
constexpr DrawOptionID kDrawTextAsTextOption{71940};        // 1: text draws as glyph runs
constexpr DrawOptionID kDrawTransparencyOption{71941};      // 1: transparency as groups
constexpr DrawOptionID kDrawFrameEdgesOption{71942};        // screen frame edges (0)
constexpr DrawOptionID kDrawSimulateOverprintOption{71947};
constexpr DrawOptionID kDrawProofColorsOption{71948};
constexpr DrawOptionID kDrawGrayscaleOption{71949};
constexpr DrawOptionID kDrawHiddenCharactersOption{71950};
constexpr DrawOptionID kDrawPasteboardPreviewOption{71951};
constexpr DrawOptionID kDrawHighQualityOption{71952};
// Honoured: which document layers are drawn: 1 all, 2 visible, 3 visible and printing; unset, the
// draw flags decide.
constexpr DrawOptionID kDrawScopeDrawOption{2572};
// Read by the draw-event handlers of a plug-in: a non-zero value suppresses every preflight marker.
constexpr DrawOptionID kSuppressPreflightTagsDrawOption{26115};

class ShellGraphicsContext;

class QUILL_HOST_API IDrawMgr : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5635};

  struct OptionSetting {
    DrawOptionID option;
    int32 value = 0;
  };

  // Forgets every option and the log; `mode` and `reserved` are kept for the log (0 and 0).
  virtual void Init(int32 mode, int32 reserved) = 0;
  // Sets an option; every call is logged, also one that repeats a value.
  virtual void SetDrawOption(DrawOptionID option, int32 value) = 0;
  // The option's value, `defaultValue` when it was never set.
  virtual int32 GetDrawOption(DrawOptionID option, int32 defaultValue) const = 0;
  virtual bool16 HasDrawOption(DrawOptionID option) const = 0;
  // Every SetDrawOption since the last Init, in call order.
  virtual std::vector<OptionSetting> GetOptionLog() const = 0;

  // Draws `item` (a spread, a page, a spread layer or a page item) into the helper's target port with
  // the draw flags of IPageItem.h, through `context` (its view port must be this helper's). With a
  // page area set on the helper (IOffscreenPort::SetPageArea) only what touches that page is drawn,
  // clipped to it. False when the item cannot be drawn (nothing to draw into, an unknown item), when
  // a graphics procedure fails, or when the drawing is interrupted; the closing draw events are sent
  // in every case.
  virtual bool16 Draw(const UIDRef& item, ShellGraphicsContext* context, int32 flags) = 0;
};
constexpr IID kDrawManagerIID = IDrawMgr::kDefaultIID;
