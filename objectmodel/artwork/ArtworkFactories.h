// The classes of artwork objects and infos, and the factories that make them on the host's object
// model: paint, colour-space and image infos, and artwork objects of a tree node.
#pragma once

#include <optional>

#include "host/IDs.h"
#include "host/QGMClient.h"
#include "host/QRMatrix.h"
#include "objectmodel/artwork/ArtworkTree.h"

class IPreflightArtworkCSInfo;
class IPreflightArtworkImage;
class IPreflightArtworkPaintInfo;
class IPreflightObject;
class IQRUnknown;
class PreflightObjectID;

constexpr ClassID kPreflightArtworkMarkObjectBoss{80464};
constexpr ClassID kPreflightArtworkGroupObjectBoss{80465};
constexpr ClassID kPreflightArtworkContextObjectBoss{80466};
constexpr ClassID kPreflightArtworkPaintInfoBoss{80467};
constexpr ClassID kPreflightArtworkCSInfoBoss{80468};
constexpr ClassID kPreflightArtworkImageBoss{80469};

namespace artwork {

// Each answers a new object with one reference for the caller; nil when it cannot be made.
IPreflightArtworkCSInfo* CreateCSInfo(const qgmclient::GraphicsRef& space);
IPreflightArtworkImage* CreateImageInfo();
IPreflightArtworkPaintInfo* CreatePaintInfo(const qgmclient::GraphicsRef& paint, const QRMatrix& matrix,
                                            bool overprint);
// The paint info of a mark of `tree` drawn with `paint`: the one the tree's previous mark had when
// paint, matrix and overprint are the same, else a new one, which the tree then keeps.
IPreflightArtworkPaintInfo* QueryMarkPaintInfo(const ArtworkTree& tree, const qgmclient::GraphicsRef& paint,
                                               const QRMatrix& matrix, bool overprint);
// The object of the node's kind: a mark, a group, or (any other kind) a context.
IPreflightObject* CreateArtworkObject(const ArtworkTreeNode& node);
IPreflightObject* CreateArtworkObjectOfClass(ClassID cls, const ArtworkTreeNode& node);

// Whether the artwork context `object` is an OPI context, asked of the session's artwork model without
// making the object: nothing when the model keeps no tree for it (the object, when one can be made,
// answers then).
std::optional<bool> IsOPIContextNode(const PreflightObjectID& object);

// The tree node of an artwork object (any interface of its boss); nil tree when it has none.
ArtworkTreeNode NodeOf(const IQRUnknown* object);

}  // namespace artwork
