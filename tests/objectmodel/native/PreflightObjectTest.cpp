// The preflight object: the identifier it keeps, its database (cached for UID objects, else the
// manager's for the document number) and its document.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "host/IDataBase.h"
#include "host/Session.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

InterfacePtr<IPreflightObject> NewObject(ClassID boss, const PreflightObjectID& id) {
  InterfacePtr<IPreflightObject> object(CreateObject2<IPreflightObject>(boss));
  if (object) object->SetObjectID(id);
  return object;
}

class PreflightObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fDoc = fSession.Open("scope.qdoc");
    ASSERT_NE(fDoc, nullptr) << fSession.problem();
  }
  nativetest::NativeModelTestSession fSession;
  IDocument* fDoc = nullptr;
};

TEST_F(PreflightObjectTest, DataBaseAndDocumentFollowTheDocumentNumber) {
  // Without a cached reference the database is the manager's for the number; an unknown number has none.
  InterfacePtr<IPreflightObject> known = NewObject(kPreflightUIDObjectBoss, fSession.ID(fDoc, kOTPage, 41));
  ASSERT_TRUE(known);
  EXPECT_EQ(known->GetDataBase(kFalse), fDoc->GetDocDataBase());
  InterfacePtr<IDocument> document(static_cast<IDocument*>(known->QueryDocument(kFalse)));
  EXPECT_EQ(document.get(), fDoc);
  EXPECT_EQ(known->GetUIDRef(), UIDRef(nullptr, kInvalidUID));

  InterfacePtr<IPreflightObject> unknown =
      NewObject(kPreflightUIDObjectBoss, objectinstance::MakeUIDObjectID(kOTPage, 42, UID(41)));
  EXPECT_EQ(unknown->GetDataBase(kTrue), nullptr);
  EXPECT_EQ(unknown->QueryDocument(kTrue), nullptr);
}

TEST_F(PreflightObjectTest, ACachedReferenceWins) {
  // A UID object answers the database it was given, whatever its document number says.
  InterfacePtr<IPreflightObject> object =
      NewObject(kPreflightUIDObjectBoss, objectinstance::MakeUIDObjectID(kOTPage, 42, UID(41)));
  object->SetUIDRef(UIDRef(fDoc->GetDocDataBase(), UID(41)));
  EXPECT_EQ(object->GetDataBase(kFalse), fDoc->GetDocDataBase());
  EXPECT_EQ(object->GetUIDRef(), UIDRef(fDoc->GetDocDataBase(), UID(41)));
  PreflightObjectID kept;
  object->GetObjectID(&kept);
  EXPECT_EQ(kept, objectinstance::MakeUIDObjectID(kOTPage, 42, UID(41)));
}

}  // namespace
