// Ties an artwork object to its record: the artwork tree (counted) and the node index. On every
// artwork object boss; every other artwork info finds its node through it.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "objectmodel/artwork/ArtworkTree.h"

class IPreflightArtworkNodeInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80477};
  // Takes a reference to the new tree and releases the old one.
  virtual void SetTreeNode(const artwork::ArtworkTreeNode& node) = 0;
  // Nil tree and index 0 until set; valid while the info lives.
  virtual const artwork::ArtworkTreeNode& GetTreeNode() const = 0;
};
constexpr IID kPreflightArtworkNodeInfoIID = IPreflightArtworkNodeInfo::kDefaultIID;
