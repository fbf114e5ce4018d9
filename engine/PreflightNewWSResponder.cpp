// The new-workspace responder: a new workspace starts with the default profile at the head of its
// profile list.
#include "engine/PreflightNewWSResponder.h"

#include "host/CResponder.h"
#include "host/IDataBase.h"
#include "host/INewWorkspaceSignalData.h"
#include "host/ISignalMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileUtils.h"

namespace {

class PreflightNewWSResponder : public CResponder {
 public:
  using CResponder::CResponder;

  // The workspace is new and nothing can be undone in it yet, so no command is used.
  void Respond(ISignalMgr* signalMgr) override {
    InterfacePtr<INewWorkspaceSignalData> data(signalMgr, kNewWorkspaceSignalDataIID);
    if (!data) return;
    const UIDRef workspace = data->GetWorkspace();
    IDataBase* db = workspace.GetDataBase();
    if (!db) return;
    InterfacePtr<IPreflightProfileManager> profiles(static_cast<IPreflightProfileManager*>(
        db->Instantiate(workspace.GetUID(), kPreflightProfileManagerIID)));
    InterfacePtr<IPreflightProfileUtils> utils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
    if (!profiles || !utils) return;
    InterfacePtr<IPreflightProfile> profile(utils->CreateProfile(db));
    if (!profile) return;
    profile->SetName(preflight::DefaultProfileNameKey());
    profile->SetDescription(preflight::DefaultProfileDescriptionKey());
    profiles->AddProfile(profile, 0);
  }
};

const preflight::FactoryRecord<PreflightNewWSResponder> gPreflightNewWSResponderRecord{
    kPreflightNewWSResponderImpl};

}  // namespace
