/*
 * Fetches the object of a visit and asks it for its artwork mark info, so that rules on drawn
 * marks can test one pointer for null.
 */
#include "rules/builtin/DrawnMarkHelpers.h"

#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/native/IPreflightObject.h"
#include "rules/IPreflightVisitInfo.h"

namespace preflight::builtin {

InterfacePtr<IPreflightArtworkMarkInfo> QueryVisitedMark(IPreflightVisitInfo* visit,
                                                         InterfacePtr<IPreflightObject>* objectOut) {
  if (!visit) return {};
  InterfacePtr<IPreflightObject> object(visit->QueryObject());
  if (!object) return {};
  InterfacePtr<IPreflightArtworkMarkInfo> mark(object.get(), kPreflightArtworkMarkInfoIID);
  // The object is handed out even when it has no mark info.
  if (objectOut) *objectOut = object;
  return mark;
}

}  // namespace preflight::builtin
