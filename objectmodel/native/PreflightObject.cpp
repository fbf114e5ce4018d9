// The preflight object: keeps an identifier and, for objects located by a UID, the resolved reference.
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightObject : public CQRUnknown<IPreflightObject> {
 public:
  using CQRUnknown::CQRUnknown;

  void SetObjectID(const PreflightObjectID& object) override { fObject = object; }
  void GetObjectID(PreflightObjectID* out) const override {
    if (out) *out = fObject;
  }

  // Not cached: a document that closes must stop answering at once.
  IDataBase* GetDataBase(bool16 flag) const override {
    if (fDataBase) return fDataBase;
    return nativeobjectmodel::DataBaseOfDocument(fObject.GetDocumentID(), flag);
  }

  IQRUnknown* QueryDocument(bool16 flag) const override {
    IDataBase* db = GetDataBase(flag);
    return db ? db->Instantiate(db->GetRootUID(), kDocumentIID) : nullptr;
  }

  void SetUIDRef(const UIDRef& ref) override {
    fDataBase = ref.GetDataBase();
    fUID = ref.GetUID();
  }
  UIDRef GetUIDRef() const override { return UIDRef(fDataBase, fUID); }

 private:
  PreflightObjectID fObject;
  IDataBase* fDataBase = nullptr;
  UID fUID = kInvalidUID;
};

const preflight::FactoryRecord<PreflightObject> gPreflightObjectRecord{kPreflightObjectImpl};

}  // namespace
