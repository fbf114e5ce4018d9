#include "rules/builtin/DrawnMarkHelpers.h"

#include "host/UID.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "rules/IPreflightVisitInfo.h"

namespace preflight::builtin {

InterfacePtr<IPreflightArtworkMarkInfo> QueryVisitedMark(IPreflightVisitInfo* visit,
                                                         InterfacePtr<IPreflightObject>* objectOut) {
  if (!visit) return {};
  InterfacePtr<IPreflightObject> object(visit->QueryObject());
  if (!object) return {};
  InterfacePtr<IPreflightArtworkMarkInfo> mark(object.get(), kPreflightArtworkMarkInfoIID);
  if (objectOut) *objectOut = object;
  return mark;
}

namespace {

InterfacePtr<IPreflightArtworkTextContext> FirstTextContext(const IPreflightObject* mark) {
  if (!mark) return {};
  InterfacePtr<IPreflightArtworkContext> contexts(mark, kPreflightArtworkContextIID);
  if (!contexts) return {};
  return InterfacePtr<IPreflightArtworkTextContext>(contexts->QueryNthTextRunContext(0));
}

}  // namespace

InterfacePtr<ITextRunAttributes> QueryRunAttributesOfMark(const IPreflightObject* mark, ClassID* adornment) {
  if (adornment) *adornment = kInvalidClass;
  InterfacePtr<IPreflightArtworkTextContext> text = FirstTextContext(mark);
  if (!text) return {};
  if (adornment) text->GetAdornmentClass(adornment);
  UIDRef story;
  text->GetStoryRef(&story);
  if (!story.GetDataBase() || !story.GetUID().IsValid()) return {};
  preflight::objectmodel::WaxRunLookup lookup;
  lookup.database = story.GetDataBase();
  lookup.story = story.GetUID();
  lookup.index = int32(text->GetTextIndex());
  InterfacePtr<IQRUnknown> run(preflight::objectmodel::QueryWaxRunAt(lookup));
  if (!run) return {};
  return InterfacePtr<ITextRunAttributes>(run.get(), kTextRunAttributesIID);
}

}  // namespace preflight::builtin
