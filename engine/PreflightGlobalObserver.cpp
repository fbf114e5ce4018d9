// The session's global observer: document creation, opening and closing on the application's
// document list, book-content changes and settings changes, each handed to the preflight manager.
#include "engine/PreflightGlobalObserver.h"

#include "engine/IPreflightManager.h"
#include "host/BookIDs.h"
#include "host/CObserver.h"
#include "host/DocumentIDs.h"
#include "host/IBookContent.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Passes application-wide events on to the preflight manager. AutoAttach subscribes to the
// document list, settings and book protocols on their subjects, and AutoDetach walks the same list
// to undo it. Update then branches on the protocol first and the message second, because the
// protocol decides what the changedBy pointer is: a command for documents and books, a change
// record for settings. Apart from the attached flag the observer keeps no state, and looks the
// manager up afresh on every notification.
class PreflightGlobalObserver : public CObserver {
 public:
  explicit PreflightGlobalObserver(IQRBoss* boss) : CObserver(boss, kPreflightGlobalObserverIID) {}

  void AutoAttach() override {
    // Makes repeated calls harmless: a second attach without a detach between them would otherwise
    // subscribe to the same subjects again.
    if (fAttached) return;
    ForEachAttachment([this](ISubject* subject, PMIID protocol) { AttachTo(subject, protocol); });
    fAttached = true;
  }

  void AutoDetach() override {
    if (!fAttached) return;
    // Uses the same enumeration as AutoAttach, so a subject or protocol added there is covered in
    // both directions.
    ForEachAttachment([this](ISubject* subject, PMIID protocol) { DetachFrom(subject, protocol); });
    fAttached = false;
  }

  void Update(ChangeID theChange, ISubject*, PMIID protocol, void* changedBy) override {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
    if (!manager) return;
    if (protocol == kDocumentListProtocol) {
      InterfacePtr<IDocument> document = DocumentOf(static_cast<ICommand*>(changedBy));
      // A command that is null or names no database gives no document, and the message is dropped.
      if (!document) return;
      if (theChange == kDocumentCreatedMessage)
        manager->HandleDocumentCreated(document);
      else if (theChange == kDocumentOpenedMessage)
        manager->HandleDocumentOpened(document);
      else if (theChange == kDocumentClosedMessage)
        manager->HandleDocumentClosed(document);
      else if (theChange == kDocumentOpenedInteractiveMessage)
        manager->HandleDocumentOpenedInteractive(document);
      return;
    }
    if (protocol == kBookContentProtocol) {
      if (theChange != kBookContentChangedMessage || !changedBy) return;
      const ICommand* cmd = static_cast<const ICommand*>(changedBy);
      const UIDList* items = cmd->GetItemList();
      // The item list must name a database, since the book is instantiated from it. Only the first
      // item is used: a list of three items still leads to one call, for the item at index 0.
      if (!items || items->IsEmpty() || !items->GetDataBase()) return;
      InterfacePtr<IBookContent> book(
          static_cast<IBookContent*>(items->GetDataBase()->Instantiate((*items)[0], kBookContentIID)));
      if (book) manager->HandleDocumentListChange(book);
      return;
    }
    if (protocol == kPreflightSettingsProtocol) {
      // Undone and redone changes are forwarded just like new ones. The pointer here is the change
      // record itself, so the casts to a command used in the branches above must not be applied to
      // it.
      if (theChange == kPreflightSettingsChangedMessage || theChange == kPreflightSettingsUndoneMessage ||
          theChange == kPreflightSettingsRedoneMessage)
        manager->ForwardDocumentEvent(static_cast<IPreflightSettingsChangeInfo*>(changedBy));
    }
  }

 private:
  // The document is the root of the database the lifecycle command names.
  static InterfacePtr<IDocument> DocumentOf(const ICommand* cmd) {
    // Goes from the command to its item list's database and from there to the root object, so the
    // items in the list play no part in the choice.
    if (!cmd) return InterfacePtr<IDocument>();
    IDataBase* db = cmd->GetItemListReference().GetDataBase();
    if (!db) return InterfacePtr<IDocument>();
    return InterfacePtr<IDocument>(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  }

  // The one place that pairs subjects with protocols, and it has to agree with the branches in
  // Update: a protocol attached here without a branch there would be ignored. Each subject is
  // tested separately, so a missing one does not keep the others from being attached.
  template <class F>
  void ForEachAttachment(F&& attach) {
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    InterfacePtr<IQRUnknown> application(session->QueryApplication());
    InterfacePtr<IDocumentList> documents(application, kDocumentListIID);
    InterfacePtr<ISubject> documentList(documents, kSubjectIID);
    InterfacePtr<ISubject> applicationSubject(application, kSubjectIID);
    InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
    InterfacePtr<ISubject> workspaceSubject(workspace, kSubjectIID);
    InterfacePtr<ISubject> sessionSubject(session, kSubjectIID);
    // The document list lives on the application's boss in this host, so the first two are one
    // subject and one attachment.
    if (documentList) attach(documentList.get(), kDocumentListProtocol);
    if (applicationSubject) attach(applicationSubject.get(), kDocumentListProtocol);
    if (workspaceSubject) attach(workspaceSubject.get(), kPreflightSettingsProtocol);
    if (sessionSubject) attach(sessionSubject.get(), kBookContentProtocol);
  }

  // True between AutoAttach and AutoDetach; each of them does nothing when the flag shows its work
  // is already done.
  bool fAttached = false;
};

const preflight::FactoryRecord<PreflightGlobalObserver> gPreflightGlobalObserverRecord{
    kPreflightGlobalObserverImpl};

}  // namespace
