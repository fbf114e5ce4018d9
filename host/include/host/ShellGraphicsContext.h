// The graphics context a drawing is made through: the view port of the draw helper it draws with and
// the matrix of the view. Draw-event handlers reach the drawing's port, options and dispatcher from it.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"

class IDrawMgr;
class IDrawPort;
class IDrwEvtDispatcher;

class QUILL_HOST_API ShellGraphicsContext {
 public:
  // No regions and no device context exist in this host; they are taken for the call's form and must
  // be nil. `viewPort` is the draw helper's (not counted; the helper outlives the context).
  ShellGraphicsContext(const void* regions, const void* deviceContext, IQRUnknown* viewPort,
                       const QRMatrix& viewMatrix, const void* controlView);

  IQRUnknown* GetViewPort() const { return fViewPort; }
  const QRMatrix& GetViewMatrix() const { return fMatrix; }
  // The drawing's port and draw options (the view port's boss asked for them), with a reference; nil
  // without a view port.
  IDrawPort* QueryDrawPort() const;
  IDrawMgr* QueryDrawManager() const;
  // The session's draw-event dispatcher (not counted); nil without a session.
  IDrwEvtDispatcher* GetDispatcher() const;

 private:
  IQRUnknown* fViewPort;
  QRMatrix fMatrix;
};
