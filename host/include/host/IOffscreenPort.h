// A draw helper: the offscreen port a drawing for inspection is made with. Its boss (class
// kOffscreenPortBoss, or a plug-in class based on it) also carries the draw manager (5635), the draw
// setup (31774), the target port (5672), the draw port (5637), the aux port (5638) and the view port
// (5634).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

class DrawInterrupter;

constexpr ClassID kOffscreenPortBoss{5649};

class QUILL_HOST_API IOffscreenPort : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5660};

  // The page area of the next drawings: the page's rectangle in its own coordinates, the page's
  // transform (page to spread) and a device matrix (six zeros: none, the drawing stays in spread
  // coordinates). Drawings then leave out what does not touch the area and clip the rest to it.
  // Three nils clear the area; any nil clears it.
  virtual void SetPageArea(const QRRect* area, const QRMatrix* pageToSpread, const QRMatrix* deviceMatrix) = 0;
  // False when no area is set.
  virtual bool16 GetPageArea(QRRect* area, QRMatrix* pageToSpread, QRMatrix* deviceMatrix) const = 0;

  // The interrupter polled during the helper's drawings (a reference is kept; nil removes it).
  virtual void SetInterrupter(DrawInterrupter* interrupter) = 0;
  virtual DrawInterrupter* GetInterrupter() const = 0;
  // Ends the helper's drawing session; WasInterrupted then tells whether any drawing since the draw
  // port began stopped for user input.
  virtual void EndDrawing() = 0;
  virtual bool16 WasInterrupted() const = 0;
};
constexpr IID kOffscreenPortIID = IOffscreenPort::kDefaultIID;
