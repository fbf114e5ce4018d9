// The composed run of a preflight object, decoded once from its identifier.
#include "objectmodel/native/IPreflightWaxInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightWaxInfo : public CQRUnknown<IPreflightWaxInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  uint32 GetRunValue() const override { return fBlock.runValue; }

  // The host composes no text into runs yet, so no identifier finds its run again (the builders of
  // run identifiers answer nil for the same reason).
  IQRUnknown* QueryWaxRun() override { return nullptr; }

  void InitFromObjectID() override {
    const PreflightObjectID id = nativeobjectmodel::ObjectIDOfBoss(this);
    fDataBase = nativeobjectmodel::DataBaseOfDocument(id.GetDocumentID());
    if (const std::optional<objectinstance::WaxRunBlock> block = objectinstance::ReadWaxRun(id))
      fBlock = *block;
  }

 private:
  objectinstance::WaxRunBlock fBlock;  // fresh
  // Where the run's story lies, for finding the run once the host composes text.
  IDataBase* fDataBase = nullptr;
};

const preflight::FactoryRecord<PreflightWaxInfo> gPreflightWaxInfoRecord{kPreflightWaxInfoImpl};

}  // namespace
