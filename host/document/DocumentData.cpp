// Streaming of the document model's persistent fields.
#include "document/DocumentData.h"

#include "document/DocumentFile.h"

namespace hostdoc {

// Turns the model's field structs into a stream and back with one set of routines for both
// directions: the stream's mode decides whether a value is written from the field or read into it.
// DataImpl passes its stream to a struct's ReadWrite, which hands its members in a fixed order to
// the Xfer overloads. No names or tags go along, so the order of the calls is the format. Texts
// and lists carry a count first, which is checked on reading before memory is taken for it.
void Xfer(IQRStream* s, std::string& v) {
  uint32 n = uint32(v.size());
  s->XferInt32(n);
  if (s->IsReading()) {
    // A length beyond what is left cannot be right; the stream marks itself bad on the short read.
    if (!s->IsOk() || n > (1u << 28)) {
      // On a refused count the text keeps its former value, since nothing has been assigned yet.
      s->SetFailure(StreamState::kCorrupt, "a text of a sensible length");
      return;
    }
    // Sized before the transfer, because the bytes are read straight into the string's own buffer.
    v.assign(n, '\0');
  }
  if (n) s->XferBytes(v.data(), n);
}
void Xfer(IQRStream* s, double& v) { s->XferReal(v); }
void Xfer(IQRStream* s, int32& v) { s->XferInt32(v); }
void Xfer(IQRStream* s, bool& v) { s->XferBool(v); }
void Xfer(IQRStream* s, UID& v) { s->XferReference(v); }

template <class T>
void XferVector(IQRStream* s, std::vector<T>& v) {
  uint32 n = uint32(v.size());
  s->XferInt32(n);
  if (s->IsReading()) {
    // The limit counts elements, not bytes: 1 << 24 is 16,777,216 of them.
    if (!s->IsOk() || n > (1u << 24)) {
      s->SetFailure(StreamState::kCorrupt, "a list of a sensible length");
      return;
    }
    v.assign(n, T{});
  }
  // Elements go through their own overload, so a list of texts has a count for the list and
  // another for each text.
  for (auto& e : v) Xfer(s, e);
}
void Xfer(IQRStream* s, std::vector<UID>& v) { XferVector(s, v); }
void Xfer(IQRStream* s, SparseUIDs& v) {
  // Streamed as the plain list it stands for.
  std::vector<UID> list = v.ToVector();
  XferVector(s, list);
  // Assigning an empty list drops the allocation, which keeps the unused case at one null pointer.
  if (s->IsReading()) v = std::move(list);
}
void Xfer(IQRStream* s, std::vector<std::string>& v) { XferVector(s, v); }
static void Xfer(IQRStream* s, std::vector<double>& v) { XferVector(s, v); }

void Xfer(IQRStream* s, QRRect& r) {
  double l = r.Left(), t = r.Top(), rt = r.Right(), b = r.Bottom();
  s->XferReal(l), s->XferReal(t), s->XferReal(rt), s->XferReal(b);
  r = QRRect(l, t, rt, b);
}
void Xfer(IQRStream* s, QRMatrix& m) {
  double v[6] = {m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty()};
  for (double& d : v) s->XferReal(d);
  m = QRMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void DocFields::ReadWrite(IQRStream* s) {
  Xfer(s, name), Xfer(s, workspace);
  Xfer(s, spreads), Xfer(s, masters), Xfer(s, layers), Xfer(s, stories);
  Xfer(s, linkUIDs), Xfer(s, linkIds);
}

void WorkspaceFields::ReadWrite(IQRStream* s) {
  Xfer(s, pageWidth), Xfer(s, pageHeight), Xfer(s, orientation), Xfer(s, facingPages);
  // Fixed arrays go without a count, so changing their length changes the layout.
  for (double& d : bleed) Xfer(s, d);
  for (double& d : slug) Xfer(s, d);
  Xfer(s, pageNaming), Xfer(s, unitH), Xfer(s, unitV), Xfer(s, unitText), Xfer(s, unitStroke), Xfer(s, swatches), Xfer(s, inks);
  Xfer(s, blendingSpace), Xfer(s, spotColorMode);
}

void SpreadFields::ReadWrite(IQRStream* s) {
  Xfer(s, pages), Xfer(s, layers), Xfer(s, masterName), Xfer(s, masterPrefix), Xfer(s, basedOn);
}

void PageFields::ReadWrite(IQRStream* s) {
  Xfer(s, spread), Xfer(s, bounds), Xfer(s, toSpread), Xfer(s, ownSize), Xfer(s, master);
  Xfer(s, startsSection), Xfer(s, sectionPrefix), Xfer(s, sectionStart), Xfer(s, sectionStyle);
}

void SpreadLayerFields::ReadWrite(IQRStream* s) { Xfer(s, spread), Xfer(s, docLayer), Xfer(s, items); }

void LayerFields::ReadWrite(IQRStream* s) {
  Xfer(s, name), Xfer(s, visible), Xfer(s, printable), Xfer(s, locked);
}

// This order is independent of the order in which ItemFields declares its members for packing:
// kind goes first here, overprintGap last. Rearranging the struct leaves the stream as it is;
// rearranging these calls does not.
void ItemFields::ReadWrite(IQRStream* s) {
  Xfer(s, kind), Xfer(s, name), Xfer(s, parent), Xfer(s, children), Xfer(s, bounds), Xfer(s, transform);
  Xfer(s, fill), Xfer(s, stroke), Xfer(s, fillTint), Xfer(s, strokeTint), Xfer(s, strokeWeight);
  Xfer(s, overprintFill), Xfer(s, overprintStroke), Xfer(s, opacity), Xfer(s, blendMode);
  Xfer(s, nonPrinting), Xfer(s, hidden), Xfer(s, story), Xfer(s, inks), Xfer(s, knockout);
  Xfer(s, interactive), Xfer(s, mediaKind), Xfer(s, overprintGap);
}

void SwatchFields::ReadWrite(IQRStream* s) {
  Xfer(s, name), Xfer(s, model), Xfer(s, values), Xfer(s, spot), Xfer(s, ink);
  Xfer(s, kind), Xfer(s, mixedInks), Xfer(s, mixedTints), Xfer(s, gradientType), Xfer(s, stopSwatches);
  Xfer(s, stopPositions), Xfer(s, stopTints);
}
void InkFields::ReadWrite(IQRStream* s) { Xfer(s, name), Xfer(s, kind); }

ClassID ClassOfItemKind(int32 kind) {
  switch (qdoc::ItemKind(kind)) {
    case qdoc::ItemKind::kGroup:
      return kGroupItemBoss;
    case qdoc::ItemKind::kTextFrame:
      return kTextFrameBoss;
    case qdoc::ItemKind::kImage:
      return kImageItemBoss;
    case qdoc::ItemKind::kPDF:
      return kPDFItemBoss;
    case qdoc::ItemKind::kEPS:
      return kEPSItemBoss;
    // Kinds without a case of their own, graphic frames among them, share the spline class.
    default:
      return kSplineItemBoss;
  }
}

// Names the same three kinds as IsPlaced in the file reader; the two must change together.
bool IsPlacedKind(int32 kind) {
  auto k = qdoc::ItemKind(kind);
  return k == qdoc::ItemKind::kImage || k == qdoc::ItemKind::kPDF || k == qdoc::ItemKind::kEPS;
}

}  // namespace hostdoc
