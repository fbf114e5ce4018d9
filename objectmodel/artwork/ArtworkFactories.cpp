// Artwork object and info factories.
#include "objectmodel/artwork/ArtworkFactories.h"

#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkImage.h"
#include "objectmodel/artwork/IPreflightArtworkNodeInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/native/IPreflightObject.h"

namespace artwork {

IPreflightArtworkCSInfo* CreateCSInfo(const qgmclient::GraphicsRef& space) {
  auto* info = static_cast<IPreflightArtworkCSInfo*>(
      CreateObject(kPreflightArtworkCSInfoBoss, kPreflightArtworkCSInfoIID));
  // The object is created empty and filled in a second step; a failed creation skips that step and
  // returns null.
  if (info) info->ReadColorSpace(space);
  return info;
}

IPreflightArtworkImage* CreateImageInfo() {
  return static_cast<IPreflightArtworkImage*>(
      CreateObject(kPreflightArtworkImageBoss, kPreflightArtworkImageIID));
}

IPreflightArtworkPaintInfo* CreatePaintInfo(const qgmclient::GraphicsRef& paint, const QRMatrix& matrix,
                                            bool overprint) {
  auto* info = static_cast<IPreflightArtworkPaintInfo*>(
      CreateObject(kPreflightArtworkPaintInfoBoss, kPreflightArtworkPaintInfoIID));
  if (info) info->InitPaint(paint, matrix, overprint);
  return info;
}

namespace {
// Compares all six entries exactly, without a tolerance, so a reused paint info never stands for a
// slightly different matrix.
bool SameMatrix(const QRMatrix& a, const QRMatrix& b) {
  return a.A() == b.A() && a.B() == b.B() && a.C() == b.C() && a.D() == b.D() && a.Tx() == b.Tx() &&
         a.Ty() == b.Ty();
}
}  // namespace

IPreflightArtworkPaintInfo* QueryMarkPaintInfo(const ArtworkTree& tree, const qgmclient::GraphicsRef& paint,
                                               const QRMatrix& matrix, bool overprint) {
  // A mark can lack a paint; it gets no info, and the kept one stays for the next mark.
  if (!paint) return nullptr;
  // The tree keeps a single info, that of the last paint asked for. Marks painted A, A, B, A
  // create three infos: only the second call finds a match.
  ArtworkTree::KeptPaintInfo& kept = tree.GetKeptPaintInfo();
  if (kept.info && kept.paint == paint.get() && kept.overprint == overprint &&
      SameMatrix(kept.matrix, matrix))
    return InterfacePtr<IPreflightArtworkPaintInfo>::Share(kept.info.get()).forget();
  // A failed creation returns before the kept entry is touched, so its info and its key fields
  // still belong together.
  IPreflightArtworkPaintInfo* made = CreatePaintInfo(paint, matrix, overprint);
  if (!made) return nullptr;
  // The tree takes a reference of its own, and the one from creation goes to the caller.
  kept.info = InterfacePtr<IPreflightArtworkPaintInfo>::Share(made);
  kept.paint = paint.get();
  kept.matrix = matrix;
  kept.overprint = overprint;
  return made;
}

IPreflightObject* CreateArtworkObject(const ArtworkTreeNode& node) {
  if (!node.tree) return nullptr;
  const RecordKind kind = node.tree->GetKind(node.index);
  // Chosen by the kind stored in the tree. An index that holds no record reads as kNone and so
  // gets the context class.
  const ClassID cls = kind == RecordKind::kMark    ? kPreflightArtworkMarkObjectBoss
                      : kind == RecordKind::kGroup ? kPreflightArtworkGroupObjectBoss
                                                   : kPreflightArtworkContextObjectBoss;
  return CreateArtworkObjectOfClass(cls, node);
}

IPreflightObject* CreateArtworkObjectOfClass(ClassID cls, const ArtworkTreeNode& node) {
  auto* object = static_cast<IPreflightObject*>(CreateObject(cls, kPreflightObjectIID));
  if (!object) return nullptr;
  // The node is attached through a second interface of the same object. An object without that
  // interface is still returned, but NodeOf then answers an empty node for it.
  InterfacePtr<IPreflightArtworkNodeInfo> info(object, kPreflightArtworkNodeInfoIID);
  if (info) info->SetTreeNode(node);
  return object;
}

ArtworkTreeNode NodeOf(const IQRUnknown* object) {
  InterfacePtr<IPreflightArtworkNodeInfo> info(object, kPreflightArtworkNodeInfoIID);
  if (!info) return {};
  return info->GetTreeNode();
}

}  // namespace artwork
