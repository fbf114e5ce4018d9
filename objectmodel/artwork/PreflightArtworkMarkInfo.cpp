// A drawn mark: its path or text read once, its paint infos made once, its geometry, the matrices of
// its enclosing groups, and a rendering of it into pixels over its own bounds.
#include <array>
#include <cmath>
#include <optional>

#include "host/InterfacePtr.h"
#include "host/ZTProcs.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkImage.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using artwork::ArtworkTreeNode;
using artwork::MarkKind;
using artwork::PaintOperation;
using qgmclient::Call;
using qgmclient::GraphicsRef;

// Answers questions about one drawn mark and can draw that mark alone into a new raster. Read
// loads the node, path, kind and operation on the first question that needs them, and each paint
// info is made on its first request and kept. RenderToImage builds on these: it takes a render
// colour space from the colour paint, gets pixel bounds from GetBounds and PixelBounds, draws a
// copy of the mark and passes the pixels to an image info. ToQGM narrows the double matrices to
// the engine's floats for such calls.
QGMMatrix ToQGM(const QRMatrix& m) {
  return QGMMatrix{float(m.A()), float(m.B()), float(m.C()), float(m.D()), float(m.Tx()), float(m.Ty())};
}

// Device coordinates beyond this are not converted to pixels.
constexpr double kMaxPixelCoordinate = double(1 << 30);

// The pixel bounds of a device rectangle: left and top rounded down from half a pixel out, right
// and bottom from half a pixel in the other way, at least one pixel each way; nothing for a
// rectangle that is not finite or lies beyond the pixel range.
std::optional<std::array<int32, 4>> PixelBounds(const QRRect& r) {
  // A span from 10.2 to 20.7 becomes 9.7 to 21.2 and, after the floor, pixels 9 up to but not
  // including 21.
  const double l = r.Left() - 0.5, t = r.Top() - 0.5, rr = r.Right() + 0.5, b = r.Bottom() + 0.5;
  // Tested before the casts, because converting a non-finite or too large double to int32 is
  // undefined. The limit also leaves room for the + 1 below.
  for (double v : {l, t, rr, b})
    if (!std::isfinite(v) || std::abs(v) > kMaxPixelCoordinate) return std::nullopt;
  std::array<int32, 4> p{int32(std::floor(l)), int32(std::floor(t)), int32(std::floor(rr)),
                         int32(std::floor(b))};
  // Matters for an inverted rectangle: 5 to 3 gives 4 and 3, and the right edge becomes 5. A
  // rectangle of zero width already spans one pixel through its half-pixel margins.
  if (p[0] >= p[2]) p[2] = p[0] + 1;
  if (p[1] >= p[3]) p[3] = p[1] + 1;
  return p;
}

class PreflightArtworkMarkInfo : public CQRUnknown<IPreflightArtworkMarkInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  IPreflightArtworkPaintInfo* QueryColorPaint() override {
    Read();
    if (!fColorMade) {
      // Set before the attempt, so a mark without a colour paint is remembered as such and not
      // looked up again.
      fColorMade = true;
      QRMatrix m;
      GraphicsRef paint = fNode.tree ? fNode.tree->GetColorPaint(fNode.index, &m) : GraphicsRef();
      if (paint)
        fColor.reset(
            artwork::QueryMarkPaintInfo(*fNode.tree, paint, m, fNode.tree->IsOverprint(fNode.index)));
    }
    // Hands out a further counted reference, so the cached info outlives the caller's use of it.
    return fColor ? InterfacePtr<IPreflightArtworkPaintInfo>::Share(fColor.get()).forget() : nullptr;
  }

  IPreflightArtworkPaintInfo* QueryAlphaPaint() override {
    Read();
    if (!fAlphaMade) {
      fAlphaMade = true;
      QRMatrix m;
      GraphicsRef paint = fNode.tree ? fNode.tree->GetAlphaPaint(fNode.index, &m) : GraphicsRef();
      if (paint)
        fAlpha.reset(
            artwork::QueryMarkPaintInfo(*fNode.tree, paint, m, fNode.tree->IsOverprint(fNode.index)));
    }
    return fAlpha ? InterfacePtr<IPreflightArtworkPaintInfo>::Share(fAlpha.get()).forget() : nullptr;
  }

  IPreflightArtworkTextInfo* QueryTextDetail() override {
    Read();
    // Read has to come first, since fKind is kNone until then. The text info is asked for as
    // another interface of this same object.
    if (fKind != MarkKind::kText) return nullptr;
    return static_cast<IPreflightArtworkTextInfo*>(QueryInterface(kPreflightArtworkTextInfoIID));
  }

  void GetBounds(QRRect* out, const QRMatrix& m) override {
    if (!out) return;
    *out = QRRect();
    Read();
    if (fKind == MarkKind::kText && fText) {
      float box[4] = {0, 0, 0, 0}, placed[6] = {1, 0, 0, 1, 0, 0};
      // The engine returns a box and the matrix that places it. The placement is applied first and
      // the caller's matrix after it.
      Call(&ZTTextProcs::GetOrientedBBox, fText.get(), fTextMatrix, box, placed);
      const QRMatrix toDevice =
          QRMatrix(placed[0], placed[1], placed[2], placed[3], placed[4], placed[5]).Then(m);
      *out = toDevice.Transform(QRRect(box[0], box[1], box[2], box[3]));
      return;
    }
    if (fKind == MarkKind::kPath && fPath) {
      // Here the engine applies the matrix itself. The wide starting values stand if the call
      // leaves the box unwritten, so such a path counts as very large and not as empty.
      float box[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
      const QGMMatrix fm = ToQGM(m);
      Call(&QGMPathProcs::GetBoundingBox, fPath.get(), &fm, box);
      *out = QRRect(box[0], box[1], box[2], box[3]);
    }
  }

  bool IsOverprint() override {
    Read();
    return fNode.tree && fNode.tree->IsOverprint(fNode.index);
  }
  uint32 GetMarkKind() override {
    Read();
    return uint32(fKind);
  }
  uint32 GetPaintOperation() override {
    Read();
    return uint32(fOperation);
  }
  double GetLineWidth() override {
    Read();
    // Read stores a width for fills as well, but only a stroke is drawn with it, so a fill answers
    // 0.
    return fOperation == PaintOperation::kStroke ? double(fLineWidth) : 0.0;
  }

  // The count is returned even when out is null, so a caller can ask for the number alone. A given
  // list is emptied first and stays empty for text and for paths without points.
  uint32 GetPoints(std::vector<std::pair<double, double>>* out) override {
    Read();
    if (out) out->clear();
    if (fKind != MarkKind::kPath || !fPoints || fPointCount == 0) return 0;
    if (out) {
      out->reserve(fPointCount);
      // Coordinates lie in pairs: three points take six floats, x at 2 * i and y right after it.
      for (uint32 i = 0; i < fPointCount; ++i) out->emplace_back(fPoints[2 * i], fPoints[2 * i + 1]);
    }
    return fPointCount;
  }

  void GetEnclosingMatrix(QRMatrix* out) override {
    if (!out) return;
    *out = QRMatrix();
    // Asks for the node directly and not through Read, so the answer does not depend on what an
    // earlier Read stored.
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return;
    // Innermost first: a mark's coordinates pass through its parent group, then the group around it.
    for (uint32 i = node.tree->GetParent(node.index); i != 0;) {
      *out = out->Then(node.tree->GetMatrix(i));
      // A parent is expected to have a lower index than its child; stopping otherwise guarantees
      // that the walk ends. With parents 4, 1 and 0, the matrix of 4 is applied, then that of 1,
      // while index 0 ends the walk and adds no matrix.
      const uint32 up = node.tree->GetParent(i);
      i = up < i ? up : 0;
    }
  }

  void GetMarkMatrix(QRMatrix* out) override {
    if (!out) return;
    Read();
    *out = fNode.tree ? fNode.tree->GetMatrix(fNode.index) : QRMatrix();
  }

  bool ReservedQuery() override { return false; }

  IPreflightArtworkImage* RenderToImage(const QRMatrix& m, bool withAlpha) override {
    Read();
    // Read keeps a path only for a mark record, so any other record ends here.
    if (!fNode.tree || !fPath) return nullptr;
    InterfacePtr<IPreflightArtworkPaintInfo> color(QueryColorPaint());
    InterfacePtr<IPreflightArtworkPaintInfo> alpha(QueryAlphaPaint());
    if (!color) return nullptr;
    InterfacePtr<IPreflightArtworkCSInfo> cs(color->QueryColorSpaceInfo());
    if (!cs) return nullptr;
    InterfacePtr<IPreflightArtworkCSInfo> render(cs->QueryRenderColorSpace(withAlpha));
    if (!render) return nullptr;
    GraphicsRef renderSpace;
    render->GetColorSpace(&renderSpace);
    if (!renderSpace) return nullptr;

    QRMatrix markMatrix;
    fNode.tree->GetPath(fNode.index, &markMatrix);
    QRRect device;
    // The bounds must use the same chain as the drawing below, the mark's own matrix and then the
    // caller's, or the raster would not lie where the mark is drawn.
    GetBounds(&device, markMatrix.Then(m));
    // Only the part of the mark inside what was drawn (the spread, or its pages) is rendered.
    if (const std::optional<QRRect> drawn = fNode.tree->GetDrawnArea()) {
      device = device.Intersection(m.Transform(*drawn));
      if (device.IsEmpty()) return nullptr;
    }
    const std::optional<std::array<int32, 4>> pixels = PixelBounds(device);
    if (!pixels) return nullptr;
    const std::array<int32, 4>& p = *pixels;
    // Each side is limited as well as the area. The differences need 64 bits: with coordinates
    // near 2^30 on both sides of zero, a width reaches 2^31, which int32 cannot hold.
    if (int64(p[2]) - p[0] > artwork::kMaxRenderPixels || int64(p[3]) - p[1] > artwork::kMaxRenderPixels ||
        (int64(p[2]) - p[0]) * (int64(p[3]) - p[1]) > artwork::kMaxRenderPixels)
      return nullptr;

    InterfacePtr<IPreflightArtworkImage> image(artwork::CreateImageInfo());
    if (!image) return nullptr;
    image->SetColorSpaceInfo(render.get());
    GraphicsRef raster = qgmclient::New(&QGMNewImageProcs::NewAlloc, p.data(), renderSpace.get(), 8);
    GraphicsRef rasterPort = qgmclient::New(&QGMNewRasterPortProcs::NewImagePort, raster.get());
    // Done before any drawing, so pixels the mark does not cover hold the erased value and not
    // leftover memory.
    Call(&QGMRasterPortProcs::Erase, rasterPort.get());
    GraphicsRef port = qgmclient::New(&QGMNewGraphixRasterPortProcs::NewPort, rasterPort.get());

    QRMatrix colorMatrix, alphaMatrix, pathMatrix;
    GraphicsRef path = fNode.tree->GetPath(fNode.index, &pathMatrix);
    GraphicsRef colorPaint = fNode.tree->GetColorPaint(fNode.index, &colorMatrix);
    GraphicsRef alphaPaint = fNode.tree->GetAlphaPaint(fNode.index, &alphaMatrix);
    const QGMMatrix pm = ToQGM(pathMatrix), cm = ToQGM(colorMatrix), am = ToQGM(alphaMatrix);
    GraphicsRef leaf = qgmclient::New(&QGMNewGraphicProcs::NewLeaf, path.get(), &pm, colorPaint.get(), &cm,
                                      alphaPaint.get(), &am, float(fNode.tree->GetAlpha(fNode.index)),
                                      fNode.tree->IsOverprint(fNode.index) ? 1 : 0);
    // The copy carries the mark's own matrices; the port adds only the caller's.
    const QGMMatrix drawing = ToQGM(m);
    int32 started = 0;
    Call(&QGMGraphixPortProcs::StartDrawingArea, port.get(), p.data(), &drawing, &started);
    // EndDrawing is paired with a drawing that did start. If it did not, the image returned below
    // shows just the erased raster.
    if (started) {
      Call(&QGMGraphixPortProcs::DrawGraphic, port.get(), leaf.get());
      Call(&QGMGraphixPortProcs::EndDrawing, port.get());
    }
    ZIBRef buffer = nullptr;
    uint8* base = nullptr;
    uint64 size = 0;
    Call(&QGMImageProcs::GetSharedBuffer, raster.get(), &buffer, &base, &size);
    uint32 byteWidth = 0;
    Call(&QGMImageProcs::GetByteWidth, raster.get(), &byteWidth);
    image->SetBounds(p[0], p[1], p[2], p[3]);
    // Share takes a reference of its own on the buffer. The local raster is released on return,
    // and base must stay valid for the image's whole life.
    image->SetBuffer(GraphicsRef::Share(buffer), base, size);
    // Each sample takes one byte, so the component count is also the pixel stride that
    // GetSampleAddress multiplies by.
    image->SetBytesPerPixel(render->GetComponentCount());
    image->SetRowBytes(byteWidth);
    return image.forget();
  }

 private:
  void Read() {
    // Runs once, whatever it finds. The node must have its tree before the first question, or this
    // object goes on answering as a mark without kind, path and paints.
    if (fRead) return;
    fRead = true;
    fNode = artwork::NodeOf(this);
    if (!fNode.tree) return;
    QRMatrix unused;
    fPath = fNode.tree->GetPath(fNode.index, &unused);
    if (!fPath || fNode.tree->GetKind(fNode.index) != artwork::RecordKind::kMark) {
      // Dropping the path here makes a set fPath mean that the record is a mark, which
      // RenderToImage relies on.
      fPath = GraphicsRef();
      return;
    }
    int32 type = -1;
    Call(&QGMPathProcs::GetPathType, fPath.get(), &type);
    uint32 flags = 0;
    if (type == kQGMPathPlain) {
      fKind = MarkKind::kPath;
      Call(&QGMPathProcs::GetPathPoints, fPath.get(), &fPointCount, &fPoints, &fLineWidth, &flags);
      // Keeps count and pointer in step, so a count without coordinates is not reported as points.
      if (!fPoints) fPointCount = 0;
    } else if (type == kQGMPathText) {
      fKind = MarkKind::kText;
      ZIBRef text = nullptr;
      Call(&QGMPathProcs::GetPathText, fPath.get(), &text, &fTextMatrix, &fLineWidth, &flags);
      if (text) fText = qgmclient::New(&ZTNewTextProcs::New, text);
    } else {
      // Another path type keeps its fPath but has neither kind nor operation, so bounds and points
      // come back empty.
      return;
    }
    // The stroke flag alone decides: a path with other flags, or with none, counts as a fill.
    fOperation = (flags & kQGMPathStroke) ? PaintOperation::kStroke : PaintOperation::kFill;
  }

  bool fRead = false;
  ArtworkTreeNode fNode;
  MarkKind fKind = MarkKind::kNone;
  PaintOperation fOperation = PaintOperation::kNone;
  GraphicsRef fPath;
  float fLineWidth = 0;
  uint32 fPointCount = 0;
  // Borrowed from the path, like fTextMatrix, so fPath must be held for as long as either is read.
  const float* fPoints = nullptr;
  GraphicsRef fText;
  const float* fTextMatrix = nullptr;
  bool fColorMade = false, fAlphaMade = false;
  InterfacePtr<IPreflightArtworkPaintInfo> fColor, fAlpha;
};

const preflight::FactoryRecord<PreflightArtworkMarkInfo> gMarkInfoRecord{kPreflightArtworkMarkInfoImpl};

}  // namespace
