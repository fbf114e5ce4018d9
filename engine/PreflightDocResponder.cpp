// The document responder: what preflight does when the host makes, opens, renumbers, saves and closes
// a document.
#include "engine/PreflightDocResponder.h"

#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "engine/PreflightContentObserver.h"
#include "host/CResponder.h"
#include "host/CmdUtils.h"
#include "host/DocumentIDs.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocCreationData.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentSignalData.h"
#include "host/IObserver.h"
#include "host/ISignalMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/PreflightRuleIDs.h"

namespace {

// Settles a document's preflight options as the document is made or opened, and keeps its
// observers attached until it closes. Respond takes the document from the signal and picks a
// handler by signal; the handlers keep no state of their own, and work on the options stored in
// the document and, for new and opened documents, on the session's options, which the hub returns
// for a null database. On the new and open signals the options are settled first and the observers
// attached afterwards. Saves are passed to the preflight manager, and a page range signal only
// refreshes the stored page list text.
void AttachDocumentObservers(IDocument* document, bool attach) {
  if (!document) return;
  for (IID iid : {kPreflightContentObserverIID, kPreflightSettingsObserverIID, kPreflightDocObserverIID}) {
    InterfacePtr<IObserver> observer(document, iid);
    // A document that lacks one of the observers still gets the others attached or detached.
    if (!observer) continue;
    if (attach)
      observer->AutoAttach();
    else
      observer->AutoDetach();
  }
}

class PreflightDocResponder : public CResponder {
 public:
  using CResponder::CResponder;

  void Respond(ISignalMgr* signalMgr) override {
    if (!signalMgr) return;
    InterfacePtr<IDocumentSignalData> data(signalMgr, kDocSignalDataIID);
    InterfacePtr<IDocument> document(data ? data->QueryDocument() : nullptr);
    // Without a document or a hub nothing below runs, the detaching on close included. Signals not
    // named in the chain are ignored.
    if (!document) return;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    if (!hub) return;
    const ServiceID signal = signalMgr->GetSignal();
    if (signal == kNewDocumentSignal) {
      // The new-document signal also arrives for a document created from a file. That one is
      // handled as opened, so its stored options are adjusted field by field rather than replaced
      // as a whole, and no profile is embedded in it.
      InterfacePtr<IDocCreationData> creation(signalMgr, kDocCreationDataIID);
      if (creation && creation->IsCreatedFromFile())
        HandleOpened(hub, document);
      else
        HandleNew(hub, document);
      // Runs even when the handler above returned early, so a document whose options could not be
      // reached still gets its observers.
      AttachDocumentObservers(document, true);
    } else if (signal == kOpenDocumentSignal) {
      HandleOpened(hub, document);
      AttachDocumentObservers(document, true);
    } else if (signal == kDocPageRangeSignal) {
      HandlePageRange(hub, document);
    } else if (signal == kDocSavedSignal || signal == kDocSavedAsSignal) {
      InterfacePtr<IPreflightManager> manager(hub->QueryPreflightManager());
      if (!manager) return;
      if (signal == kDocSavedSignal)
        manager->HandleDocumentSaved(document);
      else
        manager->HandleDocumentSavedAs(document);
    } else if (signal == kCloseDocumentSignal) {
      AttachDocumentObservers(document, false);
    }
  }

 private:
  // A new document starts from the session's options and, when the session asks for it, carries the
  // working profile with it.
  static void HandleNew(IPreflightUtils* hub, IDocument* document) {
    IDataBase* db = ::GetDataBase(document);
    InterfacePtr<IPreflightOptions> stored(hub->QueryPreflightOptions(db));
    InterfacePtr<IPreflightOptions> session(hub->QueryPreflightOptions(nullptr));
    if (!stored || !session) return;
    // Copied before the embedding test, so the document has the session's options whether or not a
    // profile goes with it. The steps below only add to them.
    stored->CopyFrom(session);
    if (!session->GetOptionEm()) return;
    InterfacePtr<IPreflightProfileManager> profiles(hub->QueryProfileManager(nullptr));
    if (!profiles) return;
    InterfacePtr<IPreflightProfile> profile(
        profiles->QueryNthProfile(profiles->FindProfileByName(session->GetProfileName())));
    // The default profile is everyone's: a document that carried it would gain nothing.
    if (!profile || profile->GetName() == preflight::DefaultProfileNameKey()) return;
    if (EmbedProfile(db, profile) != kSuccess) return;
    // Reached only once the embedding succeeded: the flag is set when the session's policy, held
    // as a plain integer, is the embedded profile, and a failed embedding leaves it as copied.
    if (PreflightProfilePolicy(session->GetOptionInt()) == PreflightProfilePolicy::kEmbeddedProfile)
      stored->SetTransientFlag(kTrue);
  }

  // What the facade's embedding does: the embed command with a copy of the profile.
  static ErrorCode EmbedProfile(IDataBase* db, IPreflightProfile* profile) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kEmbedPreflightProfileCmdBoss));
    InterfacePtr<IEmbedPreflightProfileCmdData> data(cmd, kEmbedPreflightProfileCmdDataIID);
    // One test covers both pointers: a command that could not be created yields no data interface
    // either, and nothing is processed.
    if (!cmd || !data) return kFailure;
    data->SetDataBase(db);
    data->SetProfile(profile);
    return CmdUtils::ProcessCommand(cmd);
  }

  // An opened document follows the session's layer, pasteboard and non-printing choices, and its
  // profile policy.
  static void HandleOpened(IPreflightUtils* hub, IDocument* document) {
    IDataBase* db = ::GetDataBase(document);
    InterfacePtr<IPreflightOptions> stored(hub->QueryPreflightOptions(db));
    InterfacePtr<IPreflightOptions> session(hub->QueryPreflightOptions(nullptr));
    if (!stored || !session) return;
    // A live process must learn of the change, so it goes through the options command then.
    InterfacePtr<IPreflightOptions> copy;
    if (HasLiveProcess(hub, db)) {
      copy.reset(hub->CreateOptionsCopy(stored));
      // Without a copy the whole update is dropped, because writing the stored options directly
      // would bypass the running process.
      if (!copy) return;
    }
    // From here on the same setters serve both cases: they fill the copy when a live process
    // exists and the stored options otherwise.
    IPreflightOptions* target = copy ? copy.get() : stored.get();
    target->SetPreflightOff(session->IsPreflightOff());
    target->SetScope(session->GetScope());
    target->SetOptionPB(session->GetOptionPB());
    target->SetOptionNp(session->GetOptionNp());
    if (PreflightProfilePolicy(session->GetOptionInt()) != PreflightProfilePolicy::kEmbeddedProfile) {
      target->SetProfileName(session->GetProfileName());
    } else {
      // Under the embedded policy the document's own profile at index 0 wins. With two embedded
      // profiles the first one's name is taken and the flag set; with none, the session's profile
      // name is used and the flag stays as it was.
      InterfacePtr<IPreflightProfileManager> own(hub->QueryProfileManager(db));
      InterfacePtr<IPreflightProfile> first(own && own->GetProfileCount() > 0 ? own->QueryNthProfile(0)
                                                                              : nullptr);
      if (first) {
        target->SetProfileName(first->GetName());
        target->SetTransientFlag(kTrue);
      } else {
        target->SetProfileName(session->GetProfileName());
      }
    }
    // Only a copy has to be handed over; without one the setters have already changed the stored
    // options.
    if (copy) (void)hub->SetDocumentOptions(db, copy);
  }

  // A process counts as live when the search for this document's id under the live class gives an
  // index of 0 or more. A missing manager or process manager counts as no live process.
  static bool HasLiveProcess(IPreflightUtils* hub, IDataBase* db) {
    InterfacePtr<IPreflightManager> manager(hub->QueryPreflightManager());
    InterfacePtr<IPreflightProcessManager> processes(hub->QueryProcessManager());
    return manager && processes &&
           processes->FindProcessIndexByTarget(kLiveDocPreflightBoss, manager->GetDocumentID(db)) >= 0;
  }

  // The page range of "all pages" is the name of every page, so a range choice starts from it.
  static void HandlePageRange(IPreflightUtils* hub, IDocument* document) {
    IDataBase* db = ::GetDataBase(document);
    InterfacePtr<IPreflightOptions> stored(hub->QueryPreflightOptions(db));
    InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
    if (!stored || !pages || !db) return;
    const UIDList all = pages->GetPages();
    UIDList valid(db);
    // Ids that are invalid or unknown to the database are left out before the name is made, with
    // the order kept: of pages 5, invalid and 9, only 5 and 9 are named.
    for (int32 i = 0; i < all.Length(); ++i)
      if (all[i] != kInvalidUID && db->IsValidUID(all[i])) valid.Append(all[i]);
    QRString name;
    pages->GetPageListName(valid, &name);
    stored->SetTransientText(name);
  }
};

const preflight::FactoryRecord<PreflightDocResponder> gPreflightDocResponderRecord{
    kPreflightDocResponderImpl};

}  // namespace
