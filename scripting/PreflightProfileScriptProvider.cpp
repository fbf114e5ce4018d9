// The profiles of the application (the session's list) or of a document as elements of that parent.
// The profiles' own properties and methods come with profile scripting proper.
#include "host/IDocument.h"
#include "host/IScriptProvider.h"
#include "host/IScriptUtils.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

using namespace preflightscript;

// The parent's profile list: the document's when the parent belongs to one, else the session's.
InterfacePtr<IPreflightProfileManager> ProfilesOf(IScript* parent, const ScriptInfo& context) {
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  InterfacePtr<IDocument> document(utils ? utils->QueryDocument(parent, context) : nullptr);
  InterfacePtr<IPreflightManager> manager = Manager();
  return InterfacePtr<IPreflightProfileManager>(manager ? manager->QueryProfileManager(document) : nullptr);
}

InterfacePtr<IScript> ProfileObject(IPreflightProfileManager* profiles, int32 index) {
  InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(index));
  return ScriptObjectOf(profile);
}

class PreflightProfileScriptProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;

  int32 GetNumObjects(const IScriptRequestData* data, IScript* parent) override {
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    return profiles ? profiles->GetProfileCount() : 0;
  }

  ErrorCode AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                            ScriptObjectList* objects) override {
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    if (!profiles || n < 0 || n >= profiles->GetProfileCount()) return kScriptObjectNotFoundError;
    InterfacePtr<IScript> object = ProfileObject(profiles, n);
    if (!object) return kScriptObjectNotFoundError;
    objects->push_back(std::move(object));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override {
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    if (!profiles) return kScriptObjectNotFoundError;
    const size_t before = objects->size();
    const int32 count = profiles->GetProfileCount();
    for (int32 i = 0; i < count; ++i) {
      if (InterfacePtr<IScript> object = ProfileObject(profiles, i)) objects->push_back(std::move(object));
    }
    return objects->size() - before == size_t(count) ? kSuccess : kScriptObjectNotFoundError;
  }

  // By the stored name, exactly as stored (the default profile by its key).
  ErrorCode GetObjectByName(IScriptRequestData* data, IScript* parent) override {
    ScriptData requested;
    if (ErrorCode e = data->GetRequestedName(&requested); e != kSuccess) return e;
    QRString name;
    if (ErrorCode e = requested.GetQRString(&name); e != kSuccess) return e;
    InterfacePtr<IPreflightProfileManager> profiles = ProfilesOf(parent, data->GetRequestContext());
    const int32 index = profiles ? profiles->FindProfileByName(name) : -1;
    if (index < 0) return kScriptObjectNotFoundError;
    InterfacePtr<IScript> object = ProfileObject(profiles, index);
    if (!object) return kScriptObjectNotFoundError;
    data->AppendReturnData(parent, data->GetDesiredType(), ScriptData::Object(object.get()));
    return kSuccess;
  }
};

const preflight::FactoryRecord<PreflightProfileScriptProvider> gPreflightProfileScriptProviderRecord{
    kPreflightProfileScriptProviderImpl};

}  // namespace
