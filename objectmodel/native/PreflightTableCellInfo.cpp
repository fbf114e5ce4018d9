// Where the table area of a preflight object lies, decoded once from its identifier.
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Unpacks a table-area identifier into a database, a frame, a table and a cell area, which the
// getters then return without further look-ups. Until InitFromObjectID has run they return a null
// database, invalid UIDs and a bad area.
class PreflightTableCellInfo : public CQRUnknown<IPreflightTableCellInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  UIDRef GetTableRef() const override { return UIDRef(fDataBase, fTable); }
  GridArea GetCellArea() const override { return fArea; }
  UIDRef GetFrameRef() const override { return UIDRef(fDataBase, fFrame); }

  void InitFromObjectID() override {
    const PreflightObjectID id = nativeobjectmodel::ObjectIDOfBoss(this);
    fDataBase = nativeobjectmodel::DataBaseOfDocument(id.GetDocumentID());
    const std::optional<objectinstance::TableAreaBlock> block = objectinstance::ReadTableArea(id);
    // The database is already set at this point, so an identifier of another kind still gives
    // references with a database but an invalid UID.
    if (!block) return;
    fFrame = block->frame;
    fTable = block->table;
    fArea = GridArea{block->firstRow, block->firstColumn, block->endRow, block->endColumn};
  }

 private:
  IDataBase* fDataBase = nullptr;
  UID fFrame = kInvalidUID;
  UID fTable = kInvalidUID;
  GridArea fArea;  // four kBadCoord until decoded
};

const preflight::FactoryRecord<PreflightTableCellInfo> gPreflightTableCellInfoRecord{
    kPreflightTableCellInfoImpl};

}  // namespace
