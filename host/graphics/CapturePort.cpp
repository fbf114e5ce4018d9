// Recording ports: graphics appended in drawing order under the innermost open group.
#include "graphics/CapturePort.h"

#include "graphics/ProcSite.h"

namespace qgm {
namespace {

// The host's own recording steps (the table procedures have sites of their own).
ProcSite gDrawLeaf("QGMCapture.AppendLeaf");
ProcSite gBeginGroup("QGMCapture.BeginGroup");
ProcSite gEndGroup("QGMCapture.EndGroup");
ProcSite gAddMetadata("QGMCapture.AddMetadata");

// Compares exactly, so a matrix that is off by rounding alone counts as a real transform and gets
// a wrapping group in DrawGraphic.
bool IsIdentity(const QGMMatrix& m) {
  return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0;
}

}  // namespace

Ref<CapturePort> CapturePort::Make(Ref<Graphic> root) {
  if (!root || root->Type() != kQGMGraphicGroup) return nullptr;
  Ref<CapturePort> p(new CapturePort);
  // The root becomes the bottom of the fOpen stack and EndGroup never pops it, so Root() and
  // Current() can use front() and back() without an empty check.
  p->fOpen.push_back(std::move(root));
  return p;
}

void CapturePort::GiveUpOwned(std::vector<const Object*>& out) {
  for (auto& g : fOpen) g.GiveTo(out);
}

void CapturePort::AppendLeaf(Ref<Graphic> leaf) {
  // The site is entered before anything changes, so a raised failure leaves the recording and
  // fMarks as they were.
  gDrawLeaf.EnterOrThrow();
  if (!leaf) return;
  if (leaf->Type() == kQGMGraphicLeaf) ++fMarks;
  Current()->Append(std::move(leaf));
}

Graphic* CapturePort::BeginGroup(Graphic::GroupParts parts) {
  gBeginGroup.EnterOrThrow();
  Ref<Graphic> g = Graphic::MakeGroup(std::move(parts));
  Graphic* raw = g.get();
  // The group joins its parent when it opens, which fixes its place in drawing order. Parent and
  // fOpen each get a reference, so EndGroup can drop the one in fOpen without losing the group.
  Current()->Append(g);
  fOpen.push_back(std::move(g));
  return raw;
}

bool CapturePort::EndGroup() {
  gEndGroup.EnterOrThrow();
  if (fOpen.size() <= 1) return false;
  fOpen.pop_back();
  return true;
}

void CapturePort::AddMetadata(int32 type, const std::string& name, Ref<Dictionary> dict) {
  gAddMetadata.EnterOrThrow();
  Ref<Graphic> g = Graphic::MakeMetadata(type, name, std::move(dict));
  if (g) Current()->Append(std::move(g));
}

ZIBErr CapturePort::StartDrawingArea(const QGMMatrix& m, int32* started) {
  fInArea = true;
  // A second start replaces the matrix; it is not combined with the earlier one.
  fAreaMatrix = m;
  if (started) *started = 1;
  return kZIBNoError;
}

ZIBErr CapturePort::DrawGraphic(Ref<Graphic> g) {
  if (!g) return kZIBErrNilArgument;
  // Inside a drawing area whose matrix is not the identity the graphic is recorded under it.
  if (fInArea && !IsIdentity(fAreaMatrix)) {
    // Each graphic gets a wrapper of its own, so the area's matrix never reaches what AppendLeaf
    // or BeginGroup record.
    Graphic::GroupParts parts;
    parts.matrix = fAreaMatrix;
    Ref<Graphic> wrap = Graphic::MakeGroup(std::move(parts));
    // The type has to be read before g is moved away. Only a bare leaf counts; a group adds
    // nothing to fMarks, whatever it holds.
    if (g->Type() == kQGMGraphicLeaf) ++fMarks;
    wrap->Append(std::move(g));
    Current()->Append(std::move(wrap));
    return kZIBNoError;
  }
  if (g->Type() == kQGMGraphicLeaf) ++fMarks;
  Current()->Append(std::move(g));
  return kZIBNoError;
}

ZIBErr CapturePort::EndDrawing() {
  fInArea = false;
  fAreaMatrix = QGMMatrix{};
  return kZIBNoError;
}

Ref<GStatePort> GStatePort::Make(Ref<Object> graphixPort) {
  if (!graphixPort) return nullptr;
  // A GState port is refused as the port below, which is why ResolveCapturePort needs to look down
  // one level only.
  if (graphixPort->GetKind() != Kind::kCapturePort && graphixPort->GetKind() != Kind::kGraphixRasterPort)
    return nullptr;
  Ref<GStatePort> p(new GStatePort);
  p->fPort = std::move(graphixPort);
  return p;
}

CapturePort* ResolveCapturePort(ZIBRef port) {
  if (auto* c = As<CapturePort>(port)) return c;
  if (auto* g = As<GStatePort>(port)) return As<CapturePort>(ToHandle(g->Graphix()));
  return nullptr;
}

}  // namespace qgm
