// The node info of every artwork object, and the group info that marks a group object.
#include "objectmodel/artwork/IPreflightArtworkGroupInfo.h"
#include "objectmodel/artwork/IPreflightArtworkNodeInfo.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Ties an artwork object to its place in the artwork tree by keeping a copy of the node given to
// SetTreeNode; before that call the node is a default one.
class PreflightArtworkNodeInfo : public CQRUnknown<IPreflightArtworkNodeInfo> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetTreeNode(const artwork::ArtworkTreeNode& node) override { fNode = node; }
  const artwork::ArtworkTreeNode& GetTreeNode() const override { return fNode; }

 private:
  artwork::ArtworkTreeNode fNode;
};

// Adds no methods of its own: that an object has this interface is the whole answer.
class PreflightArtworkGroupInfo : public CQRUnknown<IPreflightArtworkGroupInfo> {
 public:
  using CQRUnknown::CQRUnknown;
};

const preflight::FactoryRecord<PreflightArtworkNodeInfo> gNodeInfoRecord{kPreflightArtworkNodeInfoImpl};
const preflight::FactoryRecord<PreflightArtworkGroupInfo> gGroupInfoRecord{kPreflightArtworkGroupInfoImpl};

}  // namespace
