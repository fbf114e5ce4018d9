// The procedure tables of graphics (leaves, groups, markers), their walk, the recording and
// rendering ports and display lists, registered with the binder at load.
#include "graphics/CapturePort.h"
#include "graphics/Graphic.h"
#include "graphics/RasterPort.h"
#include "graphics/TableSupport.h"
#include "host/QGMClient.h"
#include "host/QGMProcs.h"

namespace qgm::tables {
namespace {

// ---- groups -----------------------------------------------------------------------------------------

ProcSite sNewGroup("QGMNewGraphicGroup.NewGroup");
// The pattern of the table procedures starts here: Enter runs first, and any error code it gives
// ends the call before an argument is looked at. The new group goes to the caller through Hand,
// which takes the Ref, while the getters below pass raw pointers through ToHandle.
ZIBErr NewGroup(ZIBRef* out) {
  if (auto e = sNewGroup.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Graphic::MakeGroup());
  return kZIBNoError;
}
// The table is filled by position, so its entries must stand in the order of the struct's fields.
const QGMNewGraphicGroupProcs kNewGraphicGroup{&NewGroup};

// There is one site for each procedure, named table.procedure and passed to the wrapper that
// enters it.
ProcSite sIterate("QGMGraphicGroup.IterateGraphics"), sGroupGraphic("QGMGraphicGroup.GetGroupGraphic"),
    sGroupMatrix("QGMGraphicGroup.GetGroupMatrix"), sGroupSpace("QGMGraphicGroup.GetGroupColorSpace"),
    sGroupAlpha("QGMGraphicGroup.GetGroupAlpha"), sGroupBlend("QGMGraphicGroup.GetGroupBlendingMode"),
    sKnockout("QGMGraphicGroup.IsKnockout"), sIsolated("QGMGraphicGroup.IsIsolated"),
    sCount("QGMGraphicGroup.CountGraphics"), sNth("QGMGraphicGroup.GetNthGraphic");

// Enters the site, resolves the handle and checks for a group before f runs, so f may use the
// group's parts and children directly. Because f makes the null check of the output, a leaf passed
// together with a null output answers kZIBErrWrongType, not kZIBErrNilArgument.
template <class F>
ZIBErr WithGroup(ProcSite& site, ZIBRef h, F&& f) {
  if (auto e = site.Enter()) return e;
  Graphic* g = nullptr;
  if (auto e = Resolve(h, &g)) return e;
  if (g->Type() != kQGMGraphicGroup) return kZIBErrWrongType;
  return f(*g);
}

// The group is checked before the iterator, and a bad iterator handle ends the call before the
// callback has run. The iterator is optional, so the walk must cope with a nil one.
ZIBErr Iterate(ZIBRef group, ZIBRef iterator, QGMIterateProc callback, void* client) {
  return WithGroup(sIterate, group, [&](Graphic& g) {
    Iterator* it = nullptr;
    if (auto e = ResolveOptional(iterator, &it)) return e;
    return IterateGraphics(&g, it, callback, client);
  });
}
// The comma expression stores the handle and then yields kZIBNoError; the other getters of this
// table use the same form. A group without a clip still answers kZIBNoError, since a nil clip is a
// valid state and not a failure.
ZIBErr GroupGraphic(ZIBRef h, ZIBRef* out) {
  return WithGroup(sGroupGraphic, h,
                   [&](Graphic& g) { return out ? (*out = ToHandle(g.Group().clip.get()), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr GroupMatrix(ZIBRef h, QGMMatrix* m) {
  return WithGroup(sGroupMatrix, h, [&](Graphic& g) { return m ? (*m = g.Group().matrix, kZIBNoError) : kZIBErrNilArgument; });
}
// A nil blending space is likewise passed on with kZIBNoError, so success alone does not tell the
// caller that the group has one.
ZIBErr GroupSpace(ZIBRef h, ZIBRef* out) {
  return WithGroup(sGroupSpace, h, [&](Graphic& g) {
    return out ? (*out = ToHandle(g.Group().blendSpace.get()), kZIBNoError) : kZIBErrNilArgument;
  });
}
ZIBErr GroupAlpha(ZIBRef h, float* a) {
  return WithGroup(sGroupAlpha, h, [&](Graphic& g) { return a ? (*a = g.Group().alpha, kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr GroupBlend(ZIBRef h, int32* m) {
  return WithGroup(sGroupBlend, h, [&](Graphic& g) { return m ? (*m = g.Group().blendMode, kZIBNoError) : kZIBErrNilArgument; });
}
// The flag leaves as exactly 1 or 0, whatever nonzero value was given to BeginGroup: a knockout of
// 5 is stored as true and read back as 1.
ZIBErr Knockout(ZIBRef h, int32* v) {
  return WithGroup(sKnockout, h,
                   [&](Graphic& g) { return v ? (*v = g.Group().knockout ? 1 : 0, kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr Isolated(ZIBRef h, int32* v) {
  return WithGroup(sIsolated, h,
                   [&](Graphic& g) { return v ? (*v = g.Group().isolated ? 1 : 0, kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr Count(ZIBRef h, uint32* n) {
  return WithGroup(sCount, h,
                   [&](Graphic& g) { return n ? (*n = uint32(g.Children().size()), kZIBNoError) : kZIBErrNilArgument; });
}
// The index counts from zero. In a group of three, 0 to 2 are answered and 3 gives kZIBErrRange;
// an empty group refuses every index. The output is left unwritten on failure.
ZIBErr Nth(ZIBRef h, uint32 n, ZIBRef* out) {
  return WithGroup(sNth, h, [&](Graphic& g) {
    if (!out) return kZIBErrNilArgument;
    if (n >= g.Children().size()) return kZIBErrRange;
    *out = ToHandle(g.Children()[n].get());
    return kZIBNoError;
  });
}
// Several entries share a signature, for example GroupBlend, Knockout, Isolated. Swapping two of
// them would still compile and quietly answer the wrong property, so keep the order of the struct.
const QGMGraphicGroupProcs kGraphicGroup{&Iterate,    &GroupGraphic, &GroupMatrix, &GroupSpace, &GroupAlpha,
                                         &GroupBlend, &Knockout,     &Isolated,    &Count,      &Nth};

ProcSite sNewIterator("QGMNewGraphicIterator.NewIterator"), sDepth("QGMGraphicIterator.GetDepth");
// A new iterator has depth 0 and is tied to no group; it meets one when it is passed to Iterate.
ZIBErr NewIterator(ZIBRef* out) {
  if (auto e = sNewIterator.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Make<Iterator>());
  return kZIBNoError;
}
// Answers what SetDepth last stored in the iterator, or 0 if nothing has been stored.
ZIBErr Depth(ZIBRef h, int32* d) {
  if (auto e = sDepth.Enter()) return e;
  Iterator* it = nullptr;
  if (auto e = Resolve(h, &it)) return e;
  if (!d) return kZIBErrNilArgument;
  *d = it->Depth();
  return kZIBNoError;
}
const QGMNewGraphicIteratorProcs kNewIterator{&NewIterator};
const QGMGraphicIteratorProcs kIterator{&Depth};

// ---- graphics ---------------------------------------------------------------------------------------

ProcSite sType("QGMGraphic.GetType"), sPath("QGMGraphic.GetPath"), sColor("QGMGraphic.GetColorServer"),
    sAlphaServer("QGMGraphic.GetAlphaServer"), sAlpha("QGMGraphic.GetAlpha"), sOver("QGMGraphic.GetOverPrint"),
    sOverMode("QGMGraphic.GetOverPrintMode"), sBlend("QGMGraphic.GetBlendingMode"),
    sIntent("QGMGraphic.GetRenderIntent"), sMetaType("QGMGraphic.GetMetadataType"),
    sMetaDict("QGMGraphic.GetMetadataDict");

// Accepts a graphic of any type. Procedures that serve a single type must test it themselves, as
// WithLeaf, EditLeaf and the metadata getters do.
template <class F>
ZIBErr WithGraphic(ProcSite& site, ZIBRef h, F&& f) {
  if (auto e = site.Enter()) return e;
  Graphic* g = nullptr;
  if (auto e = Resolve(h, &g)) return e;
  return f(*g);
}
// Settles the type before f sees the parts, so a group or marker answers kZIBErrWrongType even
// when the output pointer is null as well.
template <class F>
ZIBErr WithLeaf(ProcSite& site, ZIBRef h, F&& f) {
  return WithGraphic(site, h, [&](Graphic& g) { return g.Type() == kQGMGraphicLeaf ? f(g.Leaf()) : kZIBErrWrongType; });
}

ZIBErr Type(ZIBRef h, int32* t) {
  return WithGraphic(sType, h, [&](Graphic& g) { return t ? (*t = g.Type(), kZIBNoError) : kZIBErrNilArgument; });
}
// Both outputs are required and are tested before either is written, so a failed call never leaves
// a path without its matrix. The path itself may be nil, because NewLeaf accepts a leaf without
// one.
ZIBErr GetPath(ZIBRef h, ZIBRef* path, QGMMatrix* m) {
  return WithLeaf(sPath, h, [&](const Graphic::LeafParts& l) {
    if (!path || !m) return kZIBErrNilArgument;
    *path = ToHandle(l.path.get());
    *m = l.pathMatrix;
    return kZIBNoError;
  });
}
ZIBErr GetColor(ZIBRef h, ZIBRef* paint, QGMMatrix* m) {
  return WithLeaf(sColor, h, [&](const Graphic::LeafParts& l) {
    if (!paint || !m) return kZIBErrNilArgument;
    *paint = ToHandle(l.colorPaint.get());
    *m = l.colorMatrix;
    return kZIBNoError;
  });
}
// This is the paint that supplies alpha, with its own matrix; the single alpha number of the leaf
// is read by GetAlpha instead.
ZIBErr GetAlphaServer(ZIBRef h, ZIBRef* paint, QGMMatrix* m) {
  return WithLeaf(sAlphaServer, h, [&](const Graphic::LeafParts& l) {
    if (!paint || !m) return kZIBErrNilArgument;
    *paint = ToHandle(l.alphaPaint.get());
    *m = l.alphaMatrix;
    return kZIBNoError;
  });
}
// An unset alpha leaves *a as it was and still answers kZIBNoError, so the caller must store its
// default first. With *a at 0.25, a leaf whose hasAlpha is false leaves 0.25, while one holding
// 0.5 overwrites it. Leaves made by NewLeaf have the flag set.
ZIBErr GetAlpha(ZIBRef h, float* a) {
  return WithLeaf(sAlpha, h, [&](const Graphic::LeafParts& l) {
    if (!a) return kZIBErrNilArgument;
    if (l.hasAlpha) *a = l.alpha;
    return kZIBNoError;
  });
}
// Overprint has no "has" flag, so unlike the mode below it is written on every successful call.
ZIBErr GetOverPrint(ZIBRef h, int32* v) {
  return WithLeaf(sOver, h, [&](const Graphic::LeafParts& l) { return v ? (*v = l.overprint ? 1 : 0, kZIBNoError) : kZIBErrNilArgument; });
}
// Follows the rule of GetAlpha: *v is written only once a mode has been set, so it has to hold the
// caller's default beforehand.
ZIBErr GetOverPrintMode(ZIBRef h, int32* v) {
  return WithLeaf(sOverMode, h, [&](const Graphic::LeafParts& l) {
    if (!v) return kZIBErrNilArgument;
    if (l.hasOverprintMode) *v = l.overprintMode;
    return kZIBNoError;
  });
}
ZIBErr GetBlend(ZIBRef h, int32* v) {
  return WithLeaf(sBlend, h, [&](const Graphic::LeafParts& l) {
    if (!v) return kZIBErrNilArgument;
    if (l.hasBlendMode) *v = l.blendMode;
    return kZIBNoError;
  });
}
// An intent of 0 that was set is written, while an unset one is not; the flag is what tells the
// two apart.
ZIBErr GetIntent(ZIBRef h, uint32* v) {
  return WithLeaf(sIntent, h, [&](const Graphic::LeafParts& l) {
    if (!v) return kZIBErrNilArgument;
    if (l.hasIntent) *v = l.intent;
    return kZIBNoError;
  });
}
// The null test comes before the type test here, the reverse of the leaf getters: a leaf with a
// null output answers kZIBErrNilArgument.
ZIBErr GetMetaType(ZIBRef h, int32* t) {
  return WithGraphic(sMetaType, h, [&](Graphic& g) {
    if (!t) return kZIBErrNilArgument;
    if (g.Type() != kQGMGraphicMetadata) return kZIBErrWrongType;
    *t = g.MetadataType();
    return kZIBNoError;
  });
}
// The name is not copied. The pointer leads into the string held by the graphic, so it must not be
// used after the graphic is gone. The dictionary is optional and may be nil in a successful
// answer.
ZIBErr GetMetaDict(ZIBRef h, const char** name, ZIBRef* dict) {
  return WithGraphic(sMetaDict, h, [&](Graphic& g) {
    if (!name || !dict) return kZIBErrNilArgument;
    if (g.Type() != kQGMGraphicMetadata) return kZIBErrWrongType;
    *name = g.MetadataName().c_str();
    *dict = ToHandle(g.MetadataDict());
    return kZIBNoError;
  });
}
const QGMGraphicProcs kGraphic{&Type,      &GetPath,          &GetColor, &GetAlphaServer, &GetAlpha,   &GetOverPrint,
                               &GetOverPrintMode, &GetBlend, &GetIntent, &GetMetaType,    &GetMetaDict};

ProcSite sNewLeaf("QGMNewGraphic.NewLeaf"), sSetOverMode("QGMNewGraphic.SetOverPrintMode"),
    sSetBlend("QGMNewGraphic.SetBlendingMode"), sSetIntent("QGMNewGraphic.SetRenderIntent"),
    sNewMeta("QGMNewGraphic.NewMetadata");
// Path, colour paint and alpha paint are each optional, and a null matrix becomes a default
// QGMMatrix. All handles are resolved before the parts are built, so a bad one yields no leaf.
// Overprint mode, blending mode and intent stay unset until their setters run.
ZIBErr NewLeaf(ZIBRef path, const QGMMatrix* pm, ZIBRef color, const QGMMatrix* cm, ZIBRef alpha,
               const QGMMatrix* am, float a, int32 overprint, ZIBRef* out) {
  if (auto e = sNewLeaf.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  Path* p = nullptr;
  Paint *c = nullptr, *al = nullptr;
  if (auto e = ResolveOptional(path, &p)) return e;
  if (auto e = ResolveOptional(color, &c)) return e;
  if (auto e = ResolveOptional(alpha, &al)) return e;
  Graphic::LeafParts parts;
  parts.path = Ref<Path>::Share(p);
  parts.pathMatrix = pm ? *pm : QGMMatrix{};
  parts.colorPaint = Ref<Paint>::Share(c);
  parts.colorMatrix = cm ? *cm : QGMMatrix{};
  parts.alphaPaint = Ref<Paint>::Share(al);
  parts.alphaMatrix = am ? *am : QGMMatrix{};
  // Marks the alpha as given even when it equals the field's default of 1, so GetAlpha will write
  // it rather than keep the caller's value.
  parts.hasAlpha = true;
  parts.alpha = a;
  parts.overprint = overprint != 0;
  *out = Hand(Graphic::MakeLeaf(std::move(parts)));
  return kZIBNoError;
}
// Changes the leaf in place. Whoever shares this graphic, such as a group that already has it
// among its children, sees the new setting too. Groups and markers are refused before f runs.
template <class F>
ZIBErr EditLeaf(ProcSite& site, ZIBRef h, F&& f) {
  return WithGraphic(site, h, [&](Graphic& g) {
    if (g.Type() != kQGMGraphicLeaf) return kZIBErrWrongType;
    f(g.EditLeaf());
    return kZIBNoError;
  });
}
// Flag and value must be set together: without the flag GetOverPrintMode would go on leaving the
// caller's default in place. The two setters below do the same.
ZIBErr SetOverMode(ZIBRef h, int32 mode) {
  return EditLeaf(sSetOverMode, h, [&](Graphic::LeafParts& l) { l.hasOverprintMode = true, l.overprintMode = mode; });
}
ZIBErr SetBlend(ZIBRef h, int32 mode) {
  return EditLeaf(sSetBlend, h, [&](Graphic::LeafParts& l) { l.hasBlendMode = true, l.blendMode = mode; });
}
ZIBErr SetIntent(ZIBRef h, uint32 intent) {
  return EditLeaf(sSetIntent, h, [&](Graphic::LeafParts& l) { l.hasIntent = true, l.intent = intent; });
}
// The null test has to come before the name is turned into a std::string, which may not be built
// from a null pointer. An empty name passes that test, but MakeMetadata answers nil for it, and
// this becomes kZIBErrRange.
ZIBErr NewMeta(int32 type, const char* name, ZIBRef dict, ZIBRef* out) {
  if (auto e = sNewMeta.Enter()) return e;
  if (!name || !out) return kZIBErrNilArgument;
  Dictionary* d = nullptr;
  if (auto e = ResolveOptional(dict, &d)) return e;
  Ref<Graphic> g = Graphic::MakeMetadata(type, name, Ref<Dictionary>::Share(d));
  if (!g) return kZIBErrRange;
  *out = Hand(std::move(g));
  return kZIBNoError;
}
// SetOverMode and SetBlend have the same signature, so the compiler would not notice if they
// changed places.
const QGMNewGraphicProcs kNewGraphic{&NewLeaf, &SetOverMode, &SetBlend, &SetIntent, &NewMeta};

// ---- ports ------------------------------------------------------------------------------------------

ProcSite sNewCapture("QGMNewGraphixCapturePort.NewCapturePort"), sNewGState("QGMNewGStateToGraphixPort.NewGStatePort"),
    sNewImagePort("QGMNewRasterPort.NewImagePort"), sErase("QGMRasterPort.Erase"), sRasterImage("QGMRasterPort.GetImage"),
    sNewGraphixRaster("QGMNewGraphixRasterPort.NewPort"), sStart("QGMGraphixPort.StartDrawingArea"),
    sDraw("QGMGraphixPort.DrawGraphic"), sEnd("QGMGraphixPort.EndDrawing"), sBeginGroup("QGMGraphixPort.BeginGroup"),
    sEndGroup("QGMGraphixPort.EndGroup"), sAddMeta("QGMGraphixPort.AddMetadata");

// Resolve only establishes that the handle is a graphic. Whether it can be recorded into is
// decided by CapturePort::Make, whose nil is reported as kZIBErrWrongType.
ZIBErr NewCapture(ZIBRef group, ZIBRef* out) {
  if (auto e = sNewCapture.Enter()) return e;
  Graphic* g = nullptr;
  if (auto e = Resolve(group, &g)) return e;
  if (!out) return kZIBErrNilArgument;
  Ref<CapturePort> p = CapturePort::Make(Ref<Graphic>::Share(g));
  if (!p) return kZIBErrWrongType;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
// The port is taken as a plain Object because more than one kind may lie underneath. FromHandle
// makes no check of the kind here, so GStatePort::Make decides, and its nil becomes
// kZIBErrWrongType.
ZIBErr NewGState(ZIBRef port, ZIBRef* out) {
  if (auto e = sNewGState.Enter()) return e;
  if (!port || !out) return kZIBErrNilArgument;
  Ref<GStatePort> p = GStatePort::Make(Ref<Object>::Share(FromHandle(port)));
  if (!p) return kZIBErrWrongType;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
// The image handle must resolve first; an image that RasterPort::Make then turns down is reported
// as kZIBErrWrongType.
ZIBErr NewImagePort(ZIBRef image, ZIBRef* out) {
  if (auto e = sNewImagePort.Enter()) return e;
  Image* img = nullptr;
  if (auto e = Resolve(image, &img)) return e;
  if (!out) return kZIBErrNilArgument;
  Ref<RasterPort> p = RasterPort::Make(Ref<Image>::Share(img));
  if (!p) return kZIBErrWrongType;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
ZIBErr Erase(ZIBRef port) {
  if (auto e = sErase.Enter()) return e;
  RasterPort* p = nullptr;
  if (auto e = Resolve(port, &p)) return e;
  p->Erase();
  return kZIBNoError;
}
ZIBErr RasterImage(ZIBRef port, ZIBRef* image) {
  if (auto e = sRasterImage.Enter()) return e;
  RasterPort* p = nullptr;
  if (auto e = Resolve(port, &p)) return e;
  if (!image) return kZIBErrNilArgument;
  *image = ToHandle(p->GetImage());
  return kZIBNoError;
}
ZIBErr NewGraphixRaster(ZIBRef raster, ZIBRef* out) {
  if (auto e = sNewGraphixRaster.Enter()) return e;
  RasterPort* r = nullptr;
  if (auto e = Resolve(raster, &r)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(GraphixRasterPort::Make(Ref<RasterPort>::Share(r)));
  return kZIBNoError;
}

// A graphix port behind a handle: a capture port, a graphix raster port, or either under a GState port.
Object* GraphixOf(ZIBRef h) {
  // Nil stands both for a null handle and for an object of another kind, so callers test the
  // handle itself to choose between kZIBErrNilArgument and kZIBErrWrongType. Only one GState port
  // is looked through. A non-nil result is one of exactly two kinds, which is what lets callers
  // test for one and cast to the other.
  Object* o = FromHandle(h);
  if (!o) return nullptr;
  if (o->GetKind() == Kind::kGStatePort) o = static_cast<GStatePort*>(o)->Graphix();
  return o && (o->GetKind() == Kind::kCapturePort || o->GetKind() == Kind::kGraphixRasterPort) ? o : nullptr;
}

// The bounds matter only to a graphix raster port; a capture port is started with the matrix
// alone. The started pointer is handed on to the port as it came.
ZIBErr Start(ZIBRef port, const int32 bounds[4], const QGMMatrix* m, int32* started) {
  if (auto e = sStart.Enter()) return e;
  Object* o = GraphixOf(port);
  if (!port) return kZIBErrNilArgument;
  if (!o) return kZIBErrWrongType;
  const QGMMatrix mm = m ? *m : QGMMatrix{};
  if (o->GetKind() == Kind::kCapturePort) return static_cast<CapturePort*>(o)->StartDrawingArea(mm, started);
  return static_cast<GraphixRasterPort*>(o)->StartDrawingArea(bounds, mm, started);
}
// Errors of the port take precedence over those of the graphic. The capture port receives a Ref,
// so it can keep the graphic in its recording, while the raster port gets a plain pointer for the
// drawing call.
ZIBErr Draw(ZIBRef port, ZIBRef graphic) {
  if (auto e = sDraw.Enter()) return e;
  Object* o = GraphixOf(port);
  Graphic* g = nullptr;
  if (!port) return kZIBErrNilArgument;
  if (!o) return kZIBErrWrongType;
  if (auto e = Resolve(graphic, &g)) return e;
  if (o->GetKind() == Kind::kCapturePort) return static_cast<CapturePort*>(o)->DrawGraphic(Ref<Graphic>::Share(g));
  return static_cast<GraphixRasterPort*>(o)->DrawGraphic(g);
}
ZIBErr End(ZIBRef port) {
  if (auto e = sEnd.Enter()) return e;
  Object* o = GraphixOf(port);
  if (!port) return kZIBErrNilArgument;
  if (!o) return kZIBErrWrongType;
  if (o->GetKind() == Kind::kCapturePort) return static_cast<CapturePort*>(o)->EndDrawing();
  return static_cast<GraphixRasterPort*>(o)->EndDrawing();
}

// Group and marker operations record; they are for capture ports only. Failures the host's own
// recording steps raise are answered as their codes.
template <class F>
ZIBErr Recording(ProcSite& site, ZIBRef port, F&& f) {
  // The port is settled before f runs, so f can rely on a capture port. Only ZIBError is turned
  // into a code; any other exception leaves this function.
  if (auto e = site.Enter()) return e;
  if (!port) return kZIBErrNilArgument;
  CapturePort* c = ResolveCapturePort(port);
  if (!c) return kZIBErrWrongType;
  try {
    return f(*c);
  } catch (const ZIBError& e) {
    return e.Code();
  }
}
// Everything is resolved and checked before the port is told of the group, so a bad clip or
// blending space leaves the recording as it was. The clip must be a leaf, because it is the leaf's
// path that clips.
ZIBErr BeginGroup(ZIBRef port, ZIBRef clip, const QGMMatrix* m, ZIBRef blendSpace, float alpha, int32 blendMode,
                  int32 knockout, int32 isolated) {
  return Recording(sBeginGroup, port, [&](CapturePort& c) {
    Graphic* cl = nullptr;
    ColorSpace* bs = nullptr;
    if (auto e = ResolveOptional(clip, &cl)) return e;
    if (auto e = ResolveOptional(blendSpace, &bs)) return e;
    if (cl && cl->Type() != kQGMGraphicLeaf) return kZIBErrWrongType;
    Graphic::GroupParts parts;
    parts.clip = Ref<Graphic>::Share(cl);
    parts.matrix = m ? *m : QGMMatrix{};
    parts.blendSpace = Ref<ColorSpace>::Share(bs);
    parts.alpha = alpha;
    parts.blendMode = blendMode;
    parts.knockout = knockout != 0;
    parts.isolated = isolated != 0;
    c.BeginGroup(std::move(parts));
    return kZIBNoError;
  });
}
// The port's EndGroup gives no code to pass on; a failure it raises as ZIBError is answered by
// Recording.
ZIBErr EndGroup(ZIBRef port) {
  return Recording(sEndGroup, port, [&](CapturePort& c) {
    c.EndGroup();
    return kZIBNoError;
  });
}
// An empty name counts as a missing one here and answers kZIBErrNilArgument, whereas NewMeta
// answers kZIBErrRange for it.
ZIBErr AddMeta(ZIBRef port, int32 type, const char* name, ZIBRef dict) {
  return Recording(sAddMeta, port, [&](CapturePort& c) {
    if (!name || !*name) return kZIBErrNilArgument;
    Dictionary* d = nullptr;
    if (auto e = ResolveOptional(dict, &d)) return e;
    c.AddMetadata(type, name, Ref<Dictionary>::Share(d));
    return kZIBNoError;
  });
}

const QGMNewGraphixCapturePortProcs kNewCapture{&NewCapture};
const QGMNewGStateToGraphixPortProcs kNewGStatePort{&NewGState};
const QGMNewRasterPortProcs kNewRasterPort{&NewImagePort};
const QGMRasterPortProcs kRasterPort{&Erase, &RasterImage};
const QGMNewGraphixRasterPortProcs kNewGraphixRaster{&NewGraphixRaster};
// End and EndGroup have the same signature, so their positions in this table are not checked by
// the compiler.
const QGMGraphixPortProcs kGraphixPort{&Start, &Draw, &End, &BeginGroup, &EndGroup, &AddMeta};

// ---- display lists ----------------------------------------------------------------------------------

ProcSite sNewList("QGMDisplayList.NewDisplayList"), sPlay("QGMDisplayList.PlayDisplayList");
// Any graphic handle resolves, and DisplayList::Make decides whether it will do; its nil is
// answered as kZIBErrWrongType.
ZIBErr NewList(ZIBRef group, ZIBRef* out) {
  if (auto e = sNewList.Enter()) return e;
  Graphic* g = nullptr;
  if (auto e = Resolve(group, &g)) return e;
  if (!out) return kZIBErrNilArgument;
  Ref<DisplayList> d = DisplayList::Make(Ref<Graphic>::Share(g));
  if (!d) return kZIBErrWrongType;
  *out = Hand(std::move(d));
  return kZIBNoError;
}
// Handles are judged in the order list, progress, port, and nothing is drawn until all have
// passed. Starting and ending the drawing area is left to the caller.
ZIBErr Play(ZIBRef list, ZIBRef port, ZIBRef progress) {
  if (auto e = sPlay.Enter()) return e;
  DisplayList* d = nullptr;
  if (auto e = Resolve(list, &d)) return e;
  Progress* pr = nullptr;
  if (auto e = ResolveOptional(progress, &pr)) return e;
  Object* o = GraphixOf(port);
  if (!port) return kZIBErrNilArgument;
  if (!o) return kZIBErrWrongType;
  // Only the direct children are sent, in order; a nested group goes to the port as one graphic.
  // The matrix, clip and alpha of the list's own group are not passed on. The first error stops
  // the loop without undoing anything: if the second of three children fails, the first stays
  // drawn and the third is never tried.
  for (const Ref<Graphic>& g : d->Group()->Children()) {
    const ZIBErr e = o->GetKind() == Kind::kCapturePort ? static_cast<CapturePort*>(o)->DrawGraphic(g)
                                                        : static_cast<GraphixRasterPort*>(o)->DrawGraphic(g.get());
    if (e) return e;
  }
  return kZIBNoError;
}
const QGMDisplayListProcs kDisplayList{&NewList, &Play};

// Must stay last: objects in one source file are initialised in order of definition, so the sites
// exist before their procedures can be reached through the binder. The chain stops at the first
// Register that answers false, leaving the later tables unregistered.
[[maybe_unused]] const bool gRegistered =
    Register(kNewGraphicGroup) && Register(kGraphicGroup) && Register(kNewIterator) && Register(kIterator) &&
    Register(kGraphic) && Register(kNewGraphic) && Register(kNewCapture) && Register(kNewGStatePort) &&
    Register(kNewRasterPort) && Register(kRasterPort) && Register(kNewGraphixRaster) && Register(kGraphixPort) &&
    Register(kDisplayList);

}  // namespace
}  // namespace qgm::tables
