// The look-ups shared by the parts of the native object model.
#include "objectmodel/native/NativeObjectModelSupport.h"

#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/IPreflightUtils.h"

namespace nativeobjectmodel {

InterfacePtr<IPreflightUtils> QueryHub() {
  if (!GetExecutionContextSession()) return nullptr;
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

IDataBase* DataBaseOfDocument(uint32 documentID, bool16 flag) {
  if (documentID == 0) return nullptr;
  InterfacePtr<IPreflightUtils> hub = QueryHub();
  if (!hub) return nullptr;
  InterfacePtr<IPreflightManager> manager(hub->QueryPreflightManager());
  return manager ? manager->GetDataBase(documentID, flag) : nullptr;
}

InterfacePtr<IPreflightObject> CreateObjectThroughModel(const PreflightObjectID& object) {
  InterfacePtr<IPreflightUtils> hub = QueryHub();
  if (!hub) return nullptr;
  InterfacePtr<IPreflightObjectModel> model(hub->QueryObjectModel());
  if (!model) return nullptr;
  return InterfacePtr<IPreflightObject>(model->CreatePreflightObject(object));
}

PreflightObjectID ObjectIDOfBoss(const IQRUnknown* boss) {
  PreflightObjectID id;
  InterfacePtr<IPreflightObject> object(boss, kPreflightObjectIID);
  if (object) object->GetObjectID(&id);
  return id;
}

}  // namespace nativeobjectmodel
