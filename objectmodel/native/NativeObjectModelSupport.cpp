// The look-ups shared by the parts of the native object model.
#include "objectmodel/native/NativeObjectModelSupport.h"

#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "host/IDataBase.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/IStoryThread.h"
#include "host/ITextModel.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/IPreflightUtils.h"

namespace nativeobjectmodel {

// These look-ups take a caller from a document number, an object identifier or a stored text block
// to the live host object behind it. The document and object look-ups go through the hub, while
// the text look-ups work on a database the caller already has. For a text block, the parcel list
// is found first and then turned into the index that the block's offset is added to. A failed step
// ends the look-up with nil or an empty optional.
InterfacePtr<IPreflightUtils> QueryHub() {
  if (!GetExecutionContextSession()) return nullptr;
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

IDataBase* DataBaseOfDocument(uint32 documentID, bool16 flag) {
  // Zero stands for no document, so it is answered before the hub is asked.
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
  // Stays a default identifier when the boss does not carry the interface.
  PreflightObjectID id;
  InterfacePtr<IPreflightObject> object(boss, kPreflightObjectIID);
  if (object) object->GetObjectID(&id);
  return id;
}

InterfacePtr<IParcelList> QueryParcelListOfBlock(UID story, UID threadOwner, uint32 threadKey, UID holder,
                                                 IDataBase* db) {
  if (!db) return nullptr;
  // A valid holder decides alone: if it yields no list, the story and thread are not tried.
  if (holder != kInvalidUID) {
    InterfacePtr<IParcelListHolder> byHolder(static_cast<IParcelListHolder*>(db->Instantiate(holder, kParcelListHolderIID)));
    return InterfacePtr<IParcelList>(byHolder, kParcelListIID);
  }
  if (story == kInvalidUID) return nullptr;
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(db->Instantiate(story, kTextModelIID)));
  if (!model) return nullptr;
  const int32 start = model->FindStoryThreadStart(threadOwner, threadKey);
  // A negative start means the story has no such thread.
  if (start < 0) return nullptr;
  InterfacePtr<IStoryThread> thread(model->QueryStoryThread(start));
  if (!thread) return nullptr;
  InterfacePtr<IQRUnknown> found(thread->QueryParcelListHolder(kParcelListHolderIID));
  return InterfacePtr<IParcelList>(found, kParcelListIID);
}

std::optional<int32> ParcelBaseIndex(const IParcelList* list, ParcelKey key) {
  if (!list) return std::nullopt;
  // The result is added to the block's offset: a thread starting at 120 with offset 5 gives 125.
  if (!key.IsValid()) {
    int32 threadStart = 0;
    list->GetThreadSpan(&threadStart);
    return threadStart;
  }
  const int32 first = list->GetParcelFirstIndex(key);
  // Zero is a real first index, so only negative values count as a missing parcel.
  if (first < 0) return std::nullopt;
  return first;
}

}  // namespace nativeobjectmodel
