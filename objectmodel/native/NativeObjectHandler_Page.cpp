// The page handler.
#include "objectmodel/native/NativeObjectHandler_Page.h"

#include "host/IPageItem.h"
#include "host/InterfacePtr.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "plugin/IPreflightUtils.h"

// Builds the text in two steps: the pattern is translated first, then the page's name replaces ^1
// in the translated text.
void NativeObjectHandler_Page::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (!out) return;
  *out = QRString("kPreflightOD_Page ^1", QRString::TranslateDuringCall::kYes);
  // A null object gives a null page, which is handled like a missing name.
  InterfacePtr<IPageItem> page(object ? static_cast<IPageItem*>(object->GetUIDRef().Instantiate(kPageItemIID))
                                      : nullptr);
  InterfacePtr<IPreflightUtils> hub = nativeobjectmodel::QueryHub();
  // Without the hub or the page the parameter is an empty string, so the placeholder is still
  // replaced and does not reach the reader.
  QRString name = hub && page ? hub->GetPageName(page) : QRString("");
  // The page name is document data; marking it untranslatable keeps it from being looked up as a
  // string key.
  name.SetTranslatable(false);
  StringUtils::ReplaceStringParameters(out, name);
}

bool NativeObjectHandler_Page::CanShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kTest);
}

bool NativeObjectHandler_Page::ShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kPerform);
}
