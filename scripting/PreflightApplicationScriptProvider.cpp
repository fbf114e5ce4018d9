// Application scripting: what preflight knows, as three read-only lists on the application object —
// the available rule IDs ("PFAR"), the names of the object types rules can visit ("PFAO") and the
// rule categories ("PFAC").
#include <vector>

#include "engine/IPreflightObjectModel.h"
#include "host/IScriptProvider.h"
#include "host/IScriptUtils.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleManager.h"
#include "scripting/PreflightScriptCodes.h"
#include "scripting/PreflightScriptSupport.h"

namespace {

namespace codes = PreflightScriptCodes;
using namespace preflightscript;

// AccessProperty answers the three list codes itself and leaves the rest to the base class. Each
// helper fills a list and reports no error, so when the hub or a manager cannot be reached the
// script reads an empty list.
class PreflightApplicationScriptProvider final : public CScriptProvider {
 public:
  using CScriptProvider::CScriptProvider;

  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (code != codes::kAvailableRules && code != codes::kObjectTypeNames && code != codes::kRuleCategories)
      return CScriptProvider::AccessProperty(code, data, target);
    // A set is refused before any list is built, for all three codes alike.
    if (data->IsPropertySet()) return ReadOnly(data, code);
    ScriptData::List items;
    // The guard at the top lets three codes through, so exactly one of these tests holds and fills
    // the list.
    if (code == codes::kAvailableRules) AvailableRules(&items);
    if (code == codes::kObjectTypeNames) ObjectTypeNames(&items);
    if (code == codes::kRuleCategories) RuleCategories(data->GetRequestContext(), &items);
    data->AppendReturnData(target, code, ScriptData::ListOf(std::move(items)));
    return kSuccess;
  }

 private:
  static void AvailableRules(ScriptData::List* items) {
    InterfacePtr<IPreflightUtils> hub = Hub();
    // The hub may be null, so it is tested before the manager is asked for; a null manager then
    // leaves the list empty.
    InterfacePtr<IPreflightRuleManager> rules(hub ? hub->QueryRuleManager() : nullptr);
    if (!rules) return;
    std::vector<WideString> ids;
    rules->GetRuleIDs(ids);
    for (const WideString& id : ids) items->push_back(ScriptData::String(QRString(id)));
  }

  static void ObjectTypeNames(ScriptData::List* items) {
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
    if (!model) return;
    std::vector<ClassID> types;
    model->GetObjectTypes(&types);
    for (ClassID type : types) {
      // Declared inside the loop, so that a type starts with a fresh name and cannot inherit the
      // one before it.
      WideString name;
      model->GetObjectTypeName(&name, type);
      items->push_back(ScriptData::String(QRString(name)));
    }
  }

  // Translated, except for a request that reads keys as they are stored (an interchange file).
  static void RuleCategories(const ScriptInfo& context, ScriptData::List* items) {
    InterfacePtr<Facade::IPreflightFacade> facade = FacadeOf();
    if (!facade) return;
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    // Without the script utilities this is false, and the categories are translated as for an
    // ordinary script.
    const bool asStored = utils && utils->IsInterchangeContext(context);
    ZorpVector<QRString> categories;
    facade->GetRuleCategories(categories);
    for (const QRString& category : categories) {
      // Translate changes the string in place, so it works on a copy; the list's own element is
      // const.
      QRString name = category;
      if (!asStored) name.Translate();
      items->push_back(ScriptData::String(name));
    }
  }
};

const preflight::FactoryRecord<PreflightApplicationScriptProvider> gPreflightApplicationScriptProviderRecord{
    kPreflightApplicationScriptProviderImpl};

}  // namespace
